/*
 * Checks the exchange between image voxels under a mask and matrix rows, in both directions, on
 * small collection trees built in memory. The main fixture nests two groups, so the expected rows
 * follow the tree walk: first the ten in-mask voxels of P1, then those of P2. Reading turns images
 * into a matrix; writing puts a matrix back into images, which are added where the name is absent.
 * The failure tests look at the collection after the exception, so they pass only if all checks
 * come before the first write.
 */
#include "collectiontesthelpers.h"
#include "vexocollectionwalkcheck.h"
#include "vexodcutilities.h"
#include "vexoexception.h"

#include <gtest/gtest.h>
#include <quolog.h>

#include <numeric>

using vexo::DCUtilities;
using vexotest::MakeCollection;
using vexotest::MakeItkImage;
using vexotest::MakeToolkitImage;
using vexotest::Sub;

namespace
{
  const itk::Size<3> Size = {{4, 3, 1}};

  /** Mask of 12 voxels of which the 10 given ones (buffer positions) are inside, with values 1, 2
   *  and 255 among them. */
  std::vector<unsigned char> MaskValues()
  {
    // The buffer runs along x first, so in the 4x3x1 image position 4 is voxel (0,1,0) and
    // position 8 is voxel (0,2,0).
    return {1, 2, 255, 1, 0, 1, 1, 1, 0, 1, 1, 1};
  }

  /** Root with sub-collections P1 and P2, each holding data group D with a mask (10 in-mask voxels)
   *  and the toolkit feature images f (voxel i: base + i) and g (base + 100 + i). */
  vexo::DataCollection::Pointer TwoSubCollections()
  {
    // Each feature value tells its group, feature and position: 1105 can only be g of P2 at
    // position 5, so a swapped row or column shows up in the number.
    auto group = [](double base) {
      std::vector<double> f(12), g(12);
      std::iota(f.begin(), f.end(), base);
      std::iota(g.begin(), g.end(), base + 100);
      return MakeCollection({{"mask", MakeToolkitImage<unsigned char>(Size, MaskValues()).GetPointer()},
                             {"f", MakeToolkitImage<double>(Size, f).GetPointer()},
                             {"g", MakeToolkitImage<double>(Size, g).GetPointer()}});
    };
    auto p1 = MakeCollection({{"D", group(0).GetPointer()}});
    auto p2 = MakeCollection({{"D", group(1000).GetPointer()}});
    return MakeCollection({{"P1", p1.GetPointer()}, {"P2", p2.GetPointer()}});
  }

  vexo::DataCollection *Group(vexo::DataCollection *root, const char *sub) { return Sub(Sub(root, sub), "D"); }
} // namespace

TEST(DCUtilities, TwoSubCollectionsGiveTwentyRowsInWalkOrder)
{
  auto root = TwoSubCollections();
  EXPECT_EQ(DCUtilities::VoxelInMask(root, "mask"), 20);
  const Eigen::MatrixXd matrix = DCUtilities::DC3dDToMatrixXd(root, std::vector<std::string>{"f", "g"}, "mask");
  ASSERT_EQ(matrix.rows(), 20);
  ASSERT_EQ(matrix.cols(), 2);
  // Buffer positions 4 and 8 are outside the mask (value 0); 1, 2 and 255 all select.
  const std::vector<int> inside = {0, 1, 2, 3, 5, 6, 7, 9, 10, 11};
  // Row 14 is the fifth in-mask voxel of P2: inside[14 % 10] is 5, so f must be 1005 and g 1105.
  for (int r = 0; r < 20; ++r)
  {
    const double expected = (r < 10 ? 0 : 1000) + inside[r % 10];
    EXPECT_EQ(matrix(r, 0), expected) << r;
    EXPECT_EQ(matrix(r, 1), expected + 100) << r;
  }
  // The walk left the ITK form of every visited item in the collection.
  EXPECT_NE((dynamic_cast<itk::Image<double, 3> *>(Group(root, "P2")->GetData("f").GetPointer())), nullptr);
  EXPECT_NE((dynamic_cast<itk::Image<unsigned char, 3> *>(Group(root, "P1")->GetData("mask").GetPointer())), nullptr);

  // The mask alone sets the number of rows, even when no feature is named.
  const Eigen::MatrixXd none = DCUtilities::DC3dDToMatrixXd(root, std::vector<std::string>{}, "mask");
  EXPECT_EQ(none.rows(), 20);
  EXPECT_EQ(none.cols(), 0);
  // A mask name found nowhere in the tree gives an empty matrix, not an exception.
  EXPECT_EQ(DCUtilities::DC3dDToMatrixXd(root, "f", "no such mask").rows(), 0);
}

TEST(DCUtilities, LabelsRoundTripThroughTheirLowEightBits)
{
  // The mask is stored as an ITK image and the label as a toolkit image, so one walk has to cope
  // with both forms.
  auto root = MakeCollection({{"mask", MakeItkImage<unsigned char>({{4, 1, 1}}, {1, 1, 0, 1}).GetPointer()},
                              {"label", MakeToolkitImage<unsigned char>({{4, 1, 1}}, {3, 0, 9, 255}).GetPointer()}});
  const Eigen::MatrixXi labels = DCUtilities::DC3dDToMatrixXi(root, "label", "mask");
  // The 9 lies outside the mask and takes no row; 255 must come back as 255 and not as -1.
  EXPECT_EQ(labels, (Eigen::MatrixXi(3, 1) << 3, 0, 255).finished());

  Eigen::MatrixXi written(3, 1);
  // The three rows belong to positions 0, 1 and 3. 256 is 0x100, which leaves 0, and -1 has all
  // bits set, which leaves 255.
  written << 256, -1, 7;
  DCUtilities::MatrixToDC3d(written, root, std::string("label"), "mask");
  // 256 and -1 keep their low eight bits; the voxel outside the mask keeps its 9.
  EXPECT_EQ(vexotest::VoxelsOf<unsigned char>(root, "label"), (std::vector<unsigned char>{0, 255, 9, 7}));
}

TEST(DCUtilities, MatrixToDC3dAddsZeroFilledImagesBesideEveryMaskAndKeepsExistingOnes)
{
  auto root = TwoSubCollections();
  Eigen::MatrixXd matrix(20, 2);
  for (int r = 0; r < 20; ++r)
  {
    // Column 0 goes to "new" and column 1 to "f". The fixture holds no halves and no negative
    // values, so from row 1 on a written voxel cannot be mistaken for an old one.
    matrix(r, 0) = r + 0.5;
    matrix(r, 1) = -r;
  }
  quolog::ScopedCapture log;
  DCUtilities::MatrixToDC3d(matrix, root, std::vector<std::string>{"new", "f"}, "mask");

  std::vector<std::string> texts;
  for (const auto &message : log.Messages())
    texts.push_back(message.text);
  // One message for each group that lacked "new"; "f" exists in both groups and causes none.
  EXPECT_EQ(texts, (std::vector<std::string>{"New double image necessary", "New double image necessary"}));
  EXPECT_EQ(log.Messages()[0].function, "vexo::DCUtilities::EnsureDoubleImageInDC");

  for (const char *sub : {"P1", "P2"})
  {
    SCOPED_TRACE(sub);
    vexo::DataCollection *group = Group(root, sub);
    // The fixture puts mask, f and g into the group, so the added image is the fourth item, at
    // index 3.
    ASSERT_EQ(group->Size(), 4u);
    EXPECT_EQ(group->IndexToName(3), "new");
    EXPECT_EQ(group->GetDataFilePath(3), "");
    const std::vector<double> created = vexotest::VoxelsOf<double>(group, "new");
    const std::vector<double> existing = vexotest::VoxelsOf<double>(group, "f");
    // P1 takes rows 0 to 9 and P2 rows 10 to 19. Position 11 is the tenth in-mask voxel, so in P2
    // it gets row 19: 19.5 in "new" and -19 in "f".
    const double first = sub[1] == '1' ? 0 : 10;
    const double base = sub[1] == '1' ? 0 : 1000;
    // Outside the mask (positions 4 and 8) the new image is 0 and the existing one keeps its value.
    EXPECT_EQ(created[4], 0.0);
    EXPECT_EQ(created[8], 0.0);
    EXPECT_EQ(existing[4], base + 4);
    EXPECT_EQ(created[0], first + 0.5);
    EXPECT_EQ(created[11], first + 9.5);
    EXPECT_EQ(existing[11], -(first + 9));
  }
}

TEST(DCUtilities, EnsureAddsBesideToolkitMasksAndLeavesItemsOfTheNameAlone)
{
  auto root = TwoSubCollections();
  // Only P2 has a "u" beforehand, and with another pixel type: the call must add one in P1 and may
  // not replace the float image in P2.
  Group(root, "P2")->AddData(MakeItkImage<float>(Size).GetPointer(), "u", "");
  DCUtilities::EnsureUCharImageInDC(root, "u", "mask");
  EXPECT_NE((dynamic_cast<itk::Image<unsigned char, 3> *>(Group(root, "P1")->GetData("u").GetPointer())), nullptr);
  EXPECT_NE((dynamic_cast<itk::Image<float, 3> *>(Group(root, "P2")->GetData("u").GetPointer())), nullptr);
  EXPECT_EQ(vexotest::VoxelsOf<unsigned char>(Group(root, "P1"), "u"), std::vector<unsigned char>(12, 0));
}

TEST(DCUtilities, OutOfStepCollectionsOrSmallMatricesFailWithNothingWritten)
{
  auto root = TwoSubCollections();
  // P2's feature g has another size than its mask.
  Group(root, "P2")->SetData(MakeItkImage<double>({{2, 2, 1}}).GetPointer(), "g");
  const std::string start = vexo::CollectionWalkMismatchText;
  try
  {
    // P1 fits throughout and the mismatch sits in the second group, so it has to be found there
    // too.
    DCUtilities::DC3dDToMatrixXd(root, std::vector<std::string>{"f", "g"}, "mask");
    ADD_FAILURE() << "no exception";
  }
  catch (const vexo::Exception &e)
  {
    EXPECT_EQ(std::string(e.what()), start + "P2/D/g has size 2x2x1, P2/D/mask 4x3x1");
  }

  const Eigen::MatrixXd matrix = Eigen::MatrixXd::Constant(20, 3, 5.0);
  // P1 and the names "new" and "f" come before the image that does not fit, so writing without a
  // prior check of the whole tree would already have changed P1.
  EXPECT_THROW(DCUtilities::MatrixToDC3d(matrix, root, std::vector<std::string>{"new", "f", "g"}, "mask"), vexo::Exception);
  EXPECT_FALSE(Group(root, "P1")->HasElement("new"));
  EXPECT_EQ(vexotest::VoxelsOf<double>(Group(root, "P1"), "f")[0], 0.0);

  // A matrix needs the in-mask rows and a column per name.
  auto fresh = TwoSubCollections();
  // Each matrix falls short in one dimension: 19 rows for 20 voxels, then 1 column for 2 names.
  // Eigen leaves their values unset, which does not matter because the size alone must lead to
  // refusal.
  for (const Eigen::MatrixXd &small : {Eigen::MatrixXd(19, 2), Eigen::MatrixXd(20, 1)})
  {
    try
    {
      DCUtilities::MatrixToDC3d(small, fresh, std::vector<std::string>{"new", "f"}, "mask");
      ADD_FAILURE() << "no exception";
    }
    catch (const vexo::Exception &e)
    {
      // Searching backwards from position 0 can match only at the very start, so this tests the
      // beginning of the message and leaves the rest open.
      EXPECT_EQ(std::string(e.what()).rfind(vexo::DCUtilitiesMatrixSizeText, 0), 0u) << e.what();
    }
    // Both passes use the same tree, which works only because the first refusal leaves it
    // unchanged.
    EXPECT_FALSE(Group(fresh, "P1")->HasElement("new"));
    EXPECT_EQ(vexotest::VoxelsOf<double>(Group(fresh, "P1"), "f")[0], 0.0);
  }
}
