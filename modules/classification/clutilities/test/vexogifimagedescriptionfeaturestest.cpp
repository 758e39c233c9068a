/*
 * Checks the 22 diagnostic values of an image and its mask: size, spacing, mean and extremes of
 * the image, then size, bounding box, spacing, voxel count, mean and extremes for the mask. Small
 * pictures worked out by hand become images through MakeImage or MakeSpacedImage and go into
 * CalculateFeatures; ExpectValues then compares the list by position, while ByName gives access by
 * name. Further tests cover NaN voxels, the limits of the pixel types, refused inputs and the
 * parameter switch. PictureMask is shared by several tests, so changing it alters expected numbers
 * in more than one place.
 */
#include "vexogifimagedescriptionfeatures.h"

#include <gtest/gtest.h>

#include "featuretesthelpers.h"

#include <quolog.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "usany.h"
#include "vexoexception.h"
#include "vexoimagebridgeinstances.h"
#include "vexomasksize.h"

namespace
{
  using featuretest::ByName;
  using featuretest::MakeImage;
  using vexo::FeatureValueList;
  using vexo::GIFImageDescriptionFeatures;

  // Serves both as a voxel value and as the mark for an expected NaN, which ExpectValues tests
  // with std::isnan.
  const double NaN = std::numeric_limits<double>::quiet_NaN();

  // Takes the spacing as an argument, so that an image and its mask can be given different ones.
  template <typename T, unsigned int D>
  vexo::Image::Pointer MakeSpacedImage(const std::array<unsigned int, D> &size, const std::vector<T> &values,
                                       const std::array<double, D> &spacing)
  {
    vexo::Image::Pointer result;
    vexo::ItkImageToVexoImage(featuretest::MakeItkImage<T, D>(size, values, spacing).GetPointer(), result);
    return result;
  }

  /** The 22 values in their order, NaN equal to NaN. */
  void ExpectValues(const FeatureValueList &list, const std::vector<double> &expected, const std::string &prefix = "Diagnostic::")
  {
    // `expected` is indexed by list position and needs an entry for each value. A failed ASSERT
    // leaves only this helper; the calling test goes on.
    ASSERT_EQ(list.size(), vexo::NumberOfImageDescriptionValues);
    for (std::size_t i = 0; i < list.size(); ++i)
    {
      EXPECT_EQ(list[i].first, prefix + vexo::ImageDescriptionNames[i]);
      if (std::isnan(expected[i]))
        EXPECT_TRUE(std::isnan(list[i].second)) << list[i].first << " = " << list[i].second;
      else
        EXPECT_DOUBLE_EQ(list[i].second, expected[i]) << list[i].first;
    }
  }

  // 4x3, x fastest:  1  2  3   4      mask  0 0   0 0
  //                  5  6  7   8            0 2 255 0
  //                  9 10 11 -12            0 1   0 0
  // Image: sum 54 over 12 voxels, minimum -12, maximum 11. Inside (any value not 0): 6, 7, 10, at x 1..2 and y 1..2.
  const std::vector<int> Picture = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -12};
  // Three voxels are set, at indices 5, 6 and 9, with three different labels, so a test for one
  // particular label would miss some of them.
  const std::vector<unsigned char> PictureMask = {0, 0, 0, 0, 0, 2, 255, 0, 0, 1, 0, 0};

  TEST(GIFImageDescriptionFeatures, TwoDimensionalPictureByHand)
  {
    auto feature = GIFImageDescriptionFeatures::New();
    // Image and mask have different spacings, so mixing up the two would show. The image mean is
    // 54 / 12 = 4.5, the region's (6 + 7 + 10) / 3 = 23 / 3.
    const auto list = feature->CalculateFeatures(MakeSpacedImage<short, 2>({4, 3}, {Picture.begin(), Picture.end()}, {0.5, 2}),
                                                 MakeSpacedImage<unsigned char, 2>({4, 3}, PictureMask, {1.5, 3}));
    // A 2-D image has size, spacing and bounding box 1 along z; the mask keeps its own spacing.
    ExpectValues(list, {4, 3, 1, 0.5, 2, 1, 4.5, -12, 11, 4, 3, 1, 2, 2, 1, 1.5, 3, 1, 3, 23.0 / 3, 6, 10});
  }

  // A mask of one voxel in a 3-D image: bounding box 1 x 1 x 1, its value as mean, minimum and maximum.
  TEST(GIFImageDescriptionFeatures, OneVoxelOfAVolume)
  {
    std::vector<double> values(24);
    // Quarters are exact in binary and give fractional intensities: the values run from 0 to 23 /
    // 4 = 5.75 with mean 11.5 / 4 = 23 / 8.
    for (std::size_t i = 0; i < values.size(); ++i)
      values[i] = static_cast<double>(i) / 4;
    std::vector<unsigned char> mask(24, 0);
    // Rows are 3 voxels long and slices 3 * 4 = 12, so the index is 2 + 3 + 12 = 17.
    mask[2 + 3 * 1 + 12 * 1] = 1; // (2, 1, 1): value 17 / 4
    const auto list = GIFImageDescriptionFeatures::New()->CalculateFeatures(MakeImage<double, 3>({3, 4, 2}, values),
                                                                           MakeImage<unsigned char, 3>({3, 4, 2}, mask));
    ExpectValues(list, {3, 4, 2, 1, 1, 1, 23.0 / 8, 0, 5.75, 3, 4, 2, 1, 1, 1, 1, 1, 1, 1, 4.25, 4.25, 4.25});
  }

  // An empty mask describes no region: count 0, NaN for its mean, extremes and bounding box.
  TEST(GIFImageDescriptionFeatures, EmptyMaskGivesNaNForTheRegion)
  {
    const auto list = GIFImageDescriptionFeatures::New()->CalculateFeatures(
      MakeImage<int, 3>({2, 2, 2}, std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}),
      MakeImage<unsigned char, 3>({2, 2, 2}, std::vector<unsigned char>(8, 0)));
    // The image's own values are unaffected, with mean 36 / 8 = 4.5, and the mask still reports
    // its size and spacing; just the values taken from masked voxels become NaN or, for the count,
    // 0.
    ExpectValues(list, {2, 2, 2, 1, 1, 1, 4.5, 1, 8, 2, 2, 2, NaN, NaN, NaN, 1, 1, 1, 0, NaN, NaN, NaN});
  }

  // A NaN voxel makes the means NaN but is never an extreme; a region of NaN voxels alone has no extremes.
  TEST(GIFImageDescriptionFeatures, NaNVoxelsAreNoExtremes)
  {
    const auto image = MakeImage<float, 2>({4, 1}, std::vector<double>{NaN, 2, -1, NaN});
    auto feature = GIFImageDescriptionFeatures::New();
    auto list = feature->CalculateFeatures(image, MakeImage<unsigned char, 2>({4, 1}, std::vector<unsigned char>{1, 1, 0, 0}));
    // The region holds NaN and 2: the NaN voxel counts towards the 2 voxels and the bounding box
    // and spoils the mean, yet minimum and maximum are both 2. The image extremes -1 and 2
    // likewise pass over the NaN at either end.
    ExpectValues(list, {4, 1, 1, 1, 1, 1, NaN, -1, 2, 4, 1, 1, 2, 1, 1, 1, 1, 1, 2, NaN, 2, 2});

    list = feature->CalculateFeatures(image, MakeImage<unsigned char, 2>({4, 1}, std::vector<unsigned char>{0, 0, 0, 1}));
    // One masked voxel, itself NaN: the count and the bounding box are 1, while no number is left
    // for mean, minimum or maximum.
    ExpectValues(list, {4, 1, 1, 1, 1, 1, NaN, -1, 2, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, NaN, NaN, NaN});
  }

  // Intensities keep their true values: unsigned ones above the signed range, negative chars.
  TEST(GIFImageDescriptionFeatures, ExtremeIntensitiesOfTheType)
  {
    const auto mask = MakeImage<unsigned char, 2>({2, 1}, std::vector<unsigned char>{1, 1});
    // 4294967295 is 2^32 - 1 and 2147483648 is 2^31, one more than a 32-bit int can hold; going
    // through int would turn them negative. A double holds both exactly, so EXPECT_EQ is fitting.
    const auto big = ByName(GIFImageDescriptionFeatures::New()->CalculateFeatures(
      MakeImage<unsigned int, 2>({2, 1}, std::vector<unsigned int>{4294967295u, 2147483648u}), mask));
    EXPECT_EQ(big.at("Diagnostic::Image Maximum intensity"), 4294967295.0);
    EXPECT_EQ(big.at("Diagnostic::Mask Minimum intensity"), 2147483648.0);
    EXPECT_EQ(big.at("Diagnostic::Mask Mean intensity"), (4294967295.0 + 2147483648.0) / 2);

    // Read as unsigned bytes, -128 and -3 would come out as 128 and 253.
    const auto negative = ByName(GIFImageDescriptionFeatures::New()->CalculateFeatures(
      MakeImage<char, 2>({2, 1}, std::vector<int>{-128, -3}), mask));
    EXPECT_EQ(negative.at("Diagnostic::Image Minimum intensity"), -128.0);
    EXPECT_EQ(negative.at("Diagnostic::Mask Maximum intensity"), -3.0);
  }

  // An empty fixture that only carries the pixel type; the typed test below runs once for each
  // type in PixelTypes.
  template <typename T>
  class GIFImageDescriptionPixelTypes : public testing::Test
  {
  };
  using PixelTypes = testing::Types<char, unsigned char, short, unsigned short, int, unsigned int, float, double>;
  TYPED_TEST_SUITE(GIFImageDescriptionPixelTypes, PixelTypes);

  // The same integer intensities give the same values in every pixel type.
  TYPED_TEST(GIFImageDescriptionPixelTypes, SameValuesAsShort)
  {
    // Whole numbers from 0 to 12 fit all eight types unchanged, so a difference can only come from
    // how a type is handled.
    const std::vector<int> values = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12};
    const auto mask = MakeImage<unsigned char, 2>({4, 3}, PictureMask);
    const auto expected = GIFImageDescriptionFeatures::New()->CalculateFeatures(MakeImage<short, 2>({4, 3}, values), mask);
    // Compares names and values exactly. This needs a mask with voxels in it, since a NaN in both
    // lists would count as a difference.
    EXPECT_EQ(GIFImageDescriptionFeatures::New()->CalculateFeatures(MakeImage<TypeParam, 2>({4, 3}, values), mask), expected);

    // The same 12 mask values read as 2 x 3 x 2: indices 5, 6 and 9 become (1,2,0), (0,0,1) and
    // (1,1,1), so the region spans both slices. The mask's pixel type changes as well.
    const auto volumeMask = MakeImage<unsigned short, 3>({2, 3, 2}, PictureMask);
    EXPECT_EQ(GIFImageDescriptionFeatures::New()->CalculateFeatures(MakeImage<TypeParam, 3>({2, 3, 2}, values), volumeMask),
              GIFImageDescriptionFeatures::New()->CalculateFeatures(MakeImage<short, 3>({2, 3, 2}, values), volumeMask));
  }

  TEST(GIFImageDescriptionFeatures, RefusedInputsThrow)
  {
    auto feature = GIFImageDescriptionFeatures::New();
    const auto image = MakeImage<short, 2>({4, 3}, Picture);
    // Caught by hand because the message is compared too; EXPECT_THROW, used for the null inputs
    // below, looks only at the type.
    try
    {
      // 3 x 4 has as many voxels as 4 x 3, so comparing voxel counts would not notice the
      // mismatch; the extents have to be compared axis by axis.
      feature->CalculateFeatures(image, MakeImage<unsigned char, 2>({3, 4}, PictureMask));
      ADD_FAILURE() << "no exception for a mask of another size";
    }
    catch (const vexo::Exception &e)
    {
      EXPECT_EQ(std::string(e.GetDescription()),
                std::string(vexo::ImageDescriptionMaskSizeText) + "3x4" + vexo::MaskSizeImageText + "4x3");
    }
    EXPECT_THROW(feature->CalculateFeatures(image, nullptr), vexo::Exception);
    EXPECT_THROW(feature->CalculateFeatures(nullptr, image), vexo::Exception);
  }

  // Without the switch the list and the log stay untouched. With it, 22 values follow the earlier
  // entry, making 23. The first mask covers 12 voxels and the second 3, so the voxel count of 3
  // tells which one was used.
  TEST(GIFImageDescriptionFeatures, RunsFromItsSwitchOnTheSecondMask)
  {
    auto feature = GIFImageDescriptionFeatures::New();
    const auto image = MakeImage<short, 2>({4, 3}, Picture);
    const auto firstMask = MakeImage<unsigned char, 2>({4, 3}, std::vector<unsigned char>(12, 1));
    const auto secondMask = MakeImage<unsigned char, 2>({4, 3}, PictureMask);
    FeatureValueList list = {{"earlier", 1.0}};
    {
      quolog::ScopedCapture log;
      feature->CalculateFeaturesUsingParameters(image, firstMask, secondMask, list);
      EXPECT_TRUE(log.Messages().empty());
      EXPECT_EQ(list.size(), 1u);
    }

    // The entry's value is not looked at.
    feature->SetParameter({{"image-diagnostic", us::Any(false)}});
    // A new capture for the second run, so that the text compared below holds just the start and
    // finish lines.
    quolog::ScopedCapture log;
    feature->CalculateFeaturesUsingParameters(image, firstMask, secondMask, list);
    ASSERT_EQ(list.size(), 23u);
    EXPECT_EQ(list[0].first, "earlier");
    EXPECT_EQ(list[1].first, "Diagnostic::Image Dimension X");
    EXPECT_EQ(ByName(list).at("Diagnostic::Mask Voxel Count"), 3.0);
    EXPECT_EQ(log.Text(), std::string(vexo::ImageDescriptionStartText) + "\n" + vexo::ImageDescriptionFinishedText + "\n");
    // Level and function are not part of Text(), so they are checked message by message.
    for (const auto &message : log.Messages())
    {
      EXPECT_EQ(message.level, quolog::Info);
      EXPECT_EQ(message.function, "vexo::GIFImageDescriptionFeatures::CalculateFeaturesUsingParameters");
    }
  }

  TEST(GIFImageDescriptionFeatures, NamesOptionAndEncoding)
  {
    auto feature = GIFImageDescriptionFeatures::New();
    EXPECT_EQ(feature->GetShortName(), "id");
    EXPECT_EQ(feature->GetLongName(), "image-diagnostic");
    EXPECT_EQ(feature->GetFeatureClassName(), "Diagnostic");
    EXPECT_STREQ(feature->GetNameOfClass(), "GIFImageDescriptionFeatures");
    EXPECT_EQ(feature->GetClassHierarchy().at(0), "GIFImageDescriptionFeatures");
    EXPECT_EQ(feature->GetClassHierarchy().at(1), "AbstractGlobalImageFeature");
    EXPECT_TRUE(feature->GetFeatureNames().empty());

    // With encoding on, a second "::" appears between the class name and the value's name. Lookups
    // by the plain name fail then, which is why the other tests leave it off.
    feature->SetEncodeParameters(true);
    const auto list = feature->CalculateFeatures(MakeImage<short, 2>({4, 3}, Picture), MakeImage<unsigned char, 2>({4, 3}, PictureMask));
    EXPECT_EQ(list.at(0).first, "Diagnostic::::Image Dimension X");

    // The prefix shows up in the short name only; the long name, which is the key that switches
    // the calculation on, stays as it is.
    feature->SetPrefix("P");
    vexoCommandLineParser parser;
    feature->AddArguments(parser);
    const auto arguments = parser.getArgumentList();
    // The switch is the sole option, and the checks below index it directly.
    ASSERT_EQ(arguments.size(), 1u);
    EXPECT_EQ(us::any_cast<std::string>(arguments[0].at("longarg")), "image-diagnostic");
    EXPECT_EQ(us::any_cast<std::string>(arguments[0].at("shortarg")), "P::id");
    EXPECT_EQ(us::any_cast<int>(arguments[0].at("valuetype")), 1);
    EXPECT_EQ(us::any_cast<std::string>(arguments[0].at("arglabel")), "Use Image Description");
    EXPECT_EQ(us::any_cast<std::string>(arguments[0].at("arghelp")), "calculates image description features");
    // No default is stored, and the option is marked optional.
    EXPECT_TRUE(arguments[0].at("defaultvalue").Empty());
    EXPECT_TRUE(us::any_cast<bool>(arguments[0].at("optional")));
  }
} // namespace
