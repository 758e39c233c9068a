/*
 * Exercises depth-first walks over nested data collections, voxel by voxel and image by image,
 * plus the check that decides whether walks under two names can run side by side. Small trees are
 * built in memory with distinct voxel values, so that a wrong order, a skipped image or a write to
 * the wrong place shows up as a wrong number. A walk changes the tree it visits, because a toolkit
 * image it reaches is replaced by a converted one. Tests that compare pointers or types therefore
 * look at the tree only after the walk has been there.
 */
#include "collectiontesthelpers.h"
#include "vexocollectionimageiterator.h"
#include "vexocollectionvoxeliterator.h"
#include "vexocollectionwalkcheck.h"
#include "vexoexception.h"

#include <gtest/gtest.h>

using vexotest::Items;
using vexotest::MakeCollection;
using vexotest::MakeItkImage;
using vexotest::MakeToolkitImage;

namespace
{
  const itk::Size<3> Two = {{2, 1, 1}};

  /** Root R with its own GTV {1,2}; sub-collection P1 with data group T1 holding GTV {3,4}; an
   *  empty sub-collection P2 without GTV; P3 holding GTV {5,6} directly. */
  vexo::DataCollection::Pointer Tree()
  {
    // This is the one image of the tree stored as a toolkit image, and with short voxels. A double
    // walk can only deliver 3 and 4 by converting it.
    auto t1 = MakeCollection({{"GTV", MakeToolkitImage<short>(Two, {3, 4}).GetPointer()}});
    // The item "other" comes before T1, so the walk has to go past an image of another name to
    // reach the nested group.
    auto p1 = MakeCollection({{"other", MakeItkImage<double>(Two).GetPointer()}, {"T1", t1.GetPointer()}});
    auto p2 = MakeCollection({{"CT", MakeItkImage<double>(Two).GetPointer()}});
    auto p3 = MakeCollection({{"GTV", MakeItkImage<double>(Two, {5, 6}).GetPointer()}});
    return MakeCollection({{"GTV", MakeItkImage<double>(Two, {1, 2}).GetPointer()},
                           {"P1", p1.GetPointer()},
                           {"P2", p2.GetPointer()},
                           {"P3", p3.GetPointer()}});
  }

  struct Visit
  {
    double value;
    std::size_t imageIndex;
    std::string imageName;
  };

  // Comparing two vectors of Visit with EXPECT_EQ needs this operator, found through the namespace
  // of Visit.
  bool operator==(const Visit &a, const Visit &b)
  {
    return a.value == b.value && a.imageIndex == b.imageIndex && a.imageName == b.imageName;
  }

  // Lets a failed comparison print readable visits: value 3 in image 1 appears as "3@1:P1/T1/GTV".
  std::ostream &operator<<(std::ostream &os, const Visit &v) { return os << v.value << "@" << v.imageIndex << ":" << v.imageName; }
} // namespace

TEST(CollectionVoxelIterator, WalksOwnImageFirstThenSubCollectionsDepthFirst)
{
  auto tree = Tree();
  std::vector<Visit> visits;
  for (vexo::CollectionVoxelIterator<double, 3> it(tree, "GTV"); !it.IsAtEnd(); ++it)
    visits.push_back({it.Get(), it.GetImageIndex(), it.GetImageName()});
  // The names are the item names on the way down; P2 has no GTV and is skipped.
  const std::vector<Visit> expected = {{1, 0, "GTV"},       {2, 0, "GTV"},       {3, 1, "P1/T1/GTV"},
                                       {4, 1, "P1/T1/GTV"}, {5, 2, "P3/GTV"},    {6, 2, "P3/GTV"}};
  // The image index counts the images visited, not the sub-collections. P2 contributes none, so
  // P3/GTV gets index 2 directly after P1/T1/GTV with 1.
  EXPECT_EQ(visits, expected);

  // The walk converted the toolkit image it reached.
  auto *t1 = vexotest::Sub(vexotest::Sub(tree, "P1"), "T1");
  // The inner parentheses keep the comma of the template arguments from splitting the macro's
  // arguments.
  EXPECT_NE((dynamic_cast<itk::Image<double, 3> *>(t1->GetData("GTV").GetPointer())), nullptr);
  // An unsigned char walk now finds no image of that name anywhere.
  EXPECT_TRUE((vexo::CollectionVoxelIterator<unsigned char, 3>(tree, "GTV").IsAtEnd()));
  EXPECT_TRUE((vexo::CollectionVoxelIterator<double, 3>(tree, "missing").IsAtEnd()));
}

TEST(CollectionVoxelIterator, SetWritesIntoTheStoredImagesAndGoToBeginRestarts)
{
  auto tree = Tree();
  vexo::CollectionVoxelIterator<double, 3> it(tree, "GTV");
  // Six voxels receive 10 to 15 in walk order: the root's image 10 and 11, T1's 12 and 13, P3's 14
  // and 15. The first and last pair are read back below through the collections, not through the
  // iterator.
  for (double value = 10; !it.IsAtEnd(); ++it, ++value)
    it.Set(value);
  EXPECT_EQ(vexotest::VoxelsOf<double>(tree, "GTV"), (std::vector<double>{10, 11}));
  EXPECT_EQ(vexotest::VoxelsOf<double>(vexotest::Sub(tree, "P3"), "GTV"), (std::vector<double>{14, 15}));
  // The iterator stands at its end here, so this also shows that a finished walk can be started
  // again.
  it.GoToBegin();
  EXPECT_FALSE(it.IsAtEnd());
  EXPECT_EQ(it.Get(), 10);
  EXPECT_EQ(it.GetImageIndex(), 0u);
}

TEST(CollectionVoxelIterator, TwoWalksOfEqualImagesStayOnCorrespondingVoxels)
{
  // The two groups differ in shape, 3x1x1 here and 1x2x1 in b, so the index runs along x in one
  // and along y in the other. Each label is its mask value plus 10, which makes any loss of step
  // visible.
  auto a = MakeCollection({{"mask", MakeItkImage<unsigned char>({{3, 1, 1}}, {1, 2, 3}).GetPointer()},
                           {"label", MakeItkImage<unsigned char>({{3, 1, 1}}, {11, 12, 13}).GetPointer()}});
  auto b = MakeCollection({{"mask", MakeItkImage<unsigned char>({{1, 2, 1}}, {4, 5}).GetPointer()},
                           {"label", MakeItkImage<unsigned char>({{1, 2, 1}}, {14, 15}).GetPointer()}});
  auto root = MakeCollection({{"a", a.GetPointer()}, {"b", b.GetPointer()}});
  vexo::CollectionVoxelIterator<unsigned char, 3> mask(root, "mask");
  vexo::CollectionVoxelIterator<unsigned char, 3> label(root, "label");
  int steps = 0;
  // Only the mask walk ends the loop. The label walk has to reach its end in the same step, which
  // is checked afterwards, with 3 + 2 = 5 steps in total.
  for (; !mask.IsAtEnd(); ++mask, ++label, ++steps)
  {
    EXPECT_EQ(label.Get(), mask.Get() + 10);
    EXPECT_EQ(label.GetImageIndex(), mask.GetImageIndex());
    EXPECT_EQ(label.GetIndex(), mask.GetIndex());
  }
  EXPECT_EQ(steps, 5);
  EXPECT_TRUE(label.IsAtEnd());
}

TEST(CollectionVoxelIterator, AnImageWithoutVoxelsIsPassedOver)
{
  // An extent of 0 along x leaves the image without voxels although the item itself exists under
  // the right name.
  auto empty = MakeCollection({{"GTV", MakeItkImage<double>({{0, 1, 1}}).GetPointer()}});
  auto root = MakeCollection({{"first", empty.GetPointer()}, {"second", MakeCollection({{"GTV", MakeItkImage<double>(Two, {7, 8}).GetPointer()}}).GetPointer()}});
  vexo::CollectionVoxelIterator<double, 3> it(root, "GTV");
  ASSERT_FALSE(it.IsAtEnd());
  EXPECT_EQ(it.GetImageName(), "second/GTV");
  // The image without voxels uses up no index, so the first image that yields a voxel is number 0.
  EXPECT_EQ(it.GetImageIndex(), 0u);
  // If the only image of that name has no voxels, the walk is at its end from the start.
  EXPECT_TRUE((vexo::CollectionVoxelIterator<double, 3>(empty, "GTV").IsAtEnd()));
}

TEST(CollectionImageIterator, YieldsWholeImagesOfAThreeLevelTree)
{
  auto groupA = MakeCollection({{"mask", MakeToolkitImage<unsigned char>(Two, {1, 0}).GetPointer()}});
  auto groupB = MakeCollection({{"mask", MakeItkImage<unsigned char>(Two, {0, 1}).GetPointer()}});
  auto sub = MakeCollection({{"A", groupA.GetPointer()}, {"B", groupB.GetPointer()}});
  auto root = MakeCollection({{"S", sub.GetPointer()}});

  vexo::CollectionImageIterator<unsigned char, 3> it(root.GetPointer(), "mask");
  ASSERT_FALSE(it.IsAtEnd());
  // GetImage returns the stored object itself. GetData is asked after the iterator has reached the
  // image, so it yields the converted image and not the toolkit image put in above.
  EXPECT_EQ(it.GetImage(), groupA->GetData("mask").GetPointer());
  EXPECT_EQ(it.GetImageName(), "S/A/mask");
  // The collection reported is the one directly holding the image, not the root the walk started
  // from.
  EXPECT_EQ(it.GetImageCollection(), groupA.GetPointer());
  ++it;
  EXPECT_EQ(it.GetImage(), groupB->GetData("mask").GetPointer());
  EXPECT_EQ(it.GetImageIndex(), 1u);
  ++it;
  EXPECT_TRUE(it.IsAtEnd());
  EXPECT_EQ(it.GetImage(), nullptr);
  // A double walk on the converted name finds nothing.
  EXPECT_TRUE((vexo::CollectionImageIterator<double, 3>(root.GetPointer(), "mask").IsAtEnd()));
}

namespace
{
  /** Two data groups, each with a mask and a feature of the given sizes (0: no feature). */
  vexo::DataCollection::Pointer Groups(unsigned int featureA, unsigned int featureB)
  {
    // The mask keeps two voxels while the feature gets featureSize voxels along x, so any size but
    // 2 makes the pair disagree.
    auto group = [](unsigned int featureSize) {
      Items items = {{"mask", MakeItkImage<unsigned char>(Two, {1}).GetPointer()}};
      if (featureSize > 0)
        items.push_back({"feature", MakeItkImage<double>({{featureSize, 1, 1}}).GetPointer()});
      return MakeCollection(items);
    };
    return MakeCollection({{"A", group(featureA).GetPointer()}, {"B", group(featureB).GetPointer()}});
  }

  // Returns the text of the refusal, or an empty string if the check accepts the collection.
  // Exceptions of another type pass through and fail the test.
  std::string CheckMessage(vexo::DataCollection *collection, bool created)
  {
    try
    {
      // The mask walk leads and the feature walk has to follow it. The flag created tells the
      // check that the caller will add missing feature images.
      vexo::CollectionWalkCheck::Leading<unsigned char>(collection, "mask").With<double>("feature", created).Run();
    }
    catch (const vexo::Exception &e)
    {
      return e.what();
    }
    return "";
  }
} // namespace

TEST(CollectionWalkCheck, RefusesWalksThatWouldPart)
{
  const std::string start = vexo::CollectionWalkMismatchText;
  EXPECT_EQ(CheckMessage(Groups(2, 2), false), "");
  EXPECT_EQ(CheckMessage(Groups(2, 3), false), start + "B/feature has size 3x1x1, B/mask 2x1x1");
  EXPECT_EQ(CheckMessage(Groups(0, 2), false), start + "no image \"feature\" beside A/mask");
  EXPECT_EQ(CheckMessage(Groups(2, 0), false), start + "no image \"feature\" beside B/mask");
  // A missing item is accepted where the caller will create it, but not an item of another type.
  EXPECT_EQ(CheckMessage(Groups(0, 2), true), "");
  auto wrongType = Groups(2, 2);
  // Replaces the double feature of group A by a float image of the right size, so that only the
  // voxel type is wrong.
  vexotest::Sub(wrongType, "A")->SetData(MakeItkImage<float>(Two).GetPointer(), "feature");
  EXPECT_EQ(CheckMessage(wrongType, true), start + "no image \"feature\" beside A/mask");

  // A feature image where no mask is would shift the feature walk against the mask walk.
  auto extra = Groups(2, 2);
  auto lonely = MakeCollection({{"feature", MakeItkImage<double>(Two).GetPointer()}});
  // X comes before G, so a feature walk would begin in X/feature while the mask walk begins in
  // G/A/mask. The refusal names that first mask image.
  auto root = MakeCollection({{"X", lonely.GetPointer()}, {"G", extra.GetPointer()}});
  EXPECT_EQ(CheckMessage(root, false), start + "no image \"feature\" beside G/A/mask");
  // After the last mask image, further feature images do no harm.
  auto trailing = MakeCollection({{"G", Groups(2, 2).GetPointer()}, {"X", lonely.GetPointer()}});
  // Both walks pass G/A and G/B together. The mask walk ends there, so X/feature is never paired
  // with a mask.
  EXPECT_EQ(CheckMessage(trailing, false), "");
}
