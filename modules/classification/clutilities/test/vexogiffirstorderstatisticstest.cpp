/*
 * Checks the first-order statistics of vexo::GIFFirstOrderStatistics on tiny images whose results
 * can be worked out by hand. Images and masks come from one builder with fixed spacing, go through
 * CalculateFeatures or CalculateFeaturesUsingParameters, and the returned name and value pairs are
 * looked up by their full "First Order::" name. The direct call computes at once, while the
 * parameter-driven call needs its key set through SetParameter first and then appends to the
 * caller's list. Further tests pin the exception texts, option names, log messages and what clones
 * and copies keep, so a changed string fails here too.
 */
#include "vexogiffirstorderstatistics.h"

#include <gtest/gtest.h>

#include "featuretesthelpers.h"

#include <quolog.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "usany.h"
#include "vexoaccessbyitkexception.h"
#include "vexogiffirstorderstatisticscomputation.h"
#include "vexoimagebridgeinstances.h"

namespace
{
  using vexo::FeatureValueList;
  using vexo::GIFFirstOrderStatistics;

  // A 2x2 image (x fastest) with spacing 0.5 x 4, so a voxel has volume 2.
  template <typename T, unsigned int D = 2>
  vexo::Image::Pointer MakeImage(const std::vector<T> &values, unsigned int size = 2)
  {
    // The image has the same extent along each axis, so callers pass size to the power D values: 4
    // in 2-D, 8 in 3-D and 16 in 4-D.
    std::array<unsigned int, D> sizes;
    sizes.fill(size);
    std::array<double, D> spacing;
    // Axes past the second keep spacing 1, so the voxel volume stays 0.5 x 4 = 2 in higher
    // dimensions. Unequal x and y spacing makes a mix-up of the axes possible to notice.
    spacing.fill(1.0);
    spacing[0] = 0.5;
    spacing[1] = 4.0;
    vexo::Image::Pointer result;
    vexo::ItkImageToVexoImage(featuretest::MakeItkImage<T, D>(sizes, values, spacing).GetPointer(), result);
    return result;
  }

  using featuretest::ByName;

  // Small non-negative whole numbers, so they convert without loss to each pixel type of the typed
  // test below. Changing them invalidates the hand-computed cases and the sums and means written
  // out in later tests.
  const std::vector<int> Intensities = {1, 2, 3, 6};
  const vexo::Image::Pointer FullMask() { return MakeImage<unsigned char>({1, 1, 1, 1}); }
  // Only the voxel of intensity 3.
  const vexo::Image::Pointer OneVoxelMask() { return MakeImage<unsigned char>({0, 0, 1, 0}); }

  // ----- values

  struct Expected
  {
    // Name without the "First Order::" part, which the test puts in front before the lookup.
    const char *name;
    double value;
  };

  // One row of the value test. The expected list may be partial: features it leaves out are still
  // checked for name and position, but not for their value.
  struct ValueCase
  {
    // Printed with failures and also turned into the test name, so it has to be unique among the
    // cases and may hold only letters, digits and blanks.
    const char *label;
    std::vector<int> intensities;
    std::vector<unsigned char> mask;
    std::vector<Expected> expected;
  };

  class GIFFirstOrderStatisticsValues : public testing::TestWithParam<ValueCase>
  {
  };

  TEST_P(GIFFirstOrderStatisticsValues, MatchHandComputedValues)
  {
    const ValueCase &c = GetParam();
    auto feature = GIFFirstOrderStatistics::New();
    const FeatureValueList list = feature->CalculateFeatures(MakeImage<int>(c.intensities), MakeImage<unsigned char>(c.mask));
    // Stops here on a wrong length, because the loop uses the same index for the list and for the
    // table of names.
    ASSERT_EQ(list.size(), vexo::NumberOfFirstOrderStatistics);
    for (std::size_t k = 0; k < list.size(); ++k)
      EXPECT_EQ(list[k].first, std::string("First Order::") + vexo::FirstOrderStatisticsNames[k]);
    const auto values = ByName(list);
    // A name that is absent makes at() throw, which fails the test instead of skipping the value.
    // The tolerance is needed for results such as 14/3 and its square root, which have no exact
    // double.
    for (const Expected &e : c.expected)
      EXPECT_NEAR(values.at(std::string("First Order::") + e.name), e.value, 1e-12) << c.label << ": " << e.name;
  }

  INSTANTIATE_TEST_SUITE_P(
    Images,
    GIFFirstOrderStatisticsValues,
    testing::Values(
      // Intensities 1 2 3 6 under the mask: sum 12, mean 3, squared deviations 4+1+0+9 = 14.
      ValueCase{"full mask",
                Intensities,
                {1, 1, 1, 1},
                {{"Mean", 3.0},
                 {"Sum", 12.0},
                 {"Minimum", 1.0},
                 {"Maximum", 6.0},
                 {"Range", 5.0},
                 {"Number Of Voxels", 4.0},
                 {"Unbiased Variance", 14.0 / 3.0},              // 14 / (4 - 1)
                 {"Unbiased Standard deviation", std::sqrt(14.0 / 3.0)},
                 {"Covered Image Intensity Range", 1.0},         // mask range 5 / image range 5
                 {"Image Dimension", 2.0},
                 {"Voxel Space", 2.0},                           // 0.5 x 4
                 {"Voxel Volume", 2.0}}},
      // Only the voxel of intensity 3 counts; the image range stays 6 - 1 = 5.
      ValueCase{"one voxel",
                Intensities,
                {0, 0, 1, 0},
                {{"Mean", 3.0},
                 {"Sum", 3.0},
                 {"Minimum", 3.0},
                 {"Maximum", 3.0},
                 {"Range", 0.0},
                 {"Number Of Voxels", 1.0},
                 {"Unbiased Variance", 0.0},                     // one value has no spread
                 {"Covered Image Intensity Range", 0.0}}},       // 0 / 5
      // Four voxels of 7: no spread at all.
      ValueCase{"constant image",
                {7, 7, 7, 7},
                {1, 1, 1, 1},
                {{"Mean", 7.0},
                 {"Sum", 28.0},
                 {"Minimum", 7.0},
                 {"Maximum", 7.0},
                 {"Range", 0.0},
                 {"Number Of Voxels", 4.0},
                 {"Unbiased Variance", 0.0},
                 {"Median", 7.0}}}),
    [](const testing::TestParamInfo<ValueCase> &info) {
      // GoogleTest accepts only letters, digits and underscores in a parameter name, so "full
      // mask" becomes "full_mask".
      std::string name = info.param.label;
      for (char &ch : name)
        if (ch == ' ')
          ch = '_';
      return name;
    });

  // The same integer intensities in each of the eight pixel types give the same features as int.
  template <typename T>
  class GIFFirstOrderStatisticsPixelTypes : public testing::Test
  {
  };
  using PixelTypes = testing::Types<char, unsigned char, short, unsigned short, int, unsigned int, float, double>;
  // These are the same eight types that the dispatch text in the failure test below lists, so a
  // type added to the dispatch should be added here as well.
  TYPED_TEST_SUITE(GIFFirstOrderStatisticsPixelTypes, PixelTypes);

  TYPED_TEST(GIFFirstOrderStatisticsPixelTypes, SameValuesAsInt)
  {
    const FeatureValueList reference = GIFFirstOrderStatistics::New()->CalculateFeatures(MakeImage<int>(Intensities), FullMask());
    // The iterator constructor converts the integers one by one to the pixel type under test.
    const std::vector<TypeParam> typed(Intensities.begin(), Intensities.end());
    const FeatureValueList list = GIFFirstOrderStatistics::New()->CalculateFeatures(MakeImage<TypeParam>(typed), FullMask());
    ASSERT_EQ(list.size(), reference.size());
    for (std::size_t k = 0; k < list.size(); ++k)
    {
      EXPECT_EQ(list[k].first, reference[k].first);
      // NaN never compares equal, not even to itself, so a feature that is undefined for int must
      // be matched by isnan. Other values may differ by the few units in the last place that
      // EXPECT_DOUBLE_EQ allows.
      if (std::isnan(reference[k].second))
        EXPECT_TRUE(std::isnan(list[k].second)) << list[k].first;
      else
        EXPECT_DOUBLE_EQ(list[k].second, reference[k].second) << list[k].first;
    }
    // The 3-D member answers too: a 2x2x2 block of the same intensities twice over.
    std::vector<TypeParam> block(typed);
    // Since x runs fastest and z slowest, appending the four values again fills the slice z = 1
    // with a copy of the slice z = 0.
    block.insert(block.end(), typed.begin(), typed.end());
    const auto values = ByName(GIFFirstOrderStatistics::New()->CalculateFeatures(
      MakeImage<TypeParam, 3>(block), MakeImage<unsigned char, 3>(std::vector<unsigned char>(8, 1))));
    EXPECT_EQ(values.at("First Order::Image Dimension"), 3.0);
    EXPECT_EQ(values.at("First Order::Sum"), 24.0); // 2 x 12
  }

  // ----- failures

  TEST(GIFFirstOrderStatistics, UnsupportedImagesThrowTheDispatchTexts)
  {
    // FAIL() records the failure and returns without throwing, so the handlers below cannot
    // swallow it. An exception of another type is not caught here and fails the test through
    // GoogleTest.
    auto feature = GIFFirstOrderStatistics::New();
    const auto volume4 = MakeImage<int, 4>(std::vector<int>(16, 1));
    try
    {
      feature->CalculateFeatures(volume4, volume4);
      FAIL() << "no exception for a 4-D image";
    }
    catch (const vexo::AccessByItkException &e)
    {
      EXPECT_STREQ(e.what(), "Dimension 4 is not in (2)(3)");
    }

    // Same values and size as the supported images, so only the 64-bit pixel type can cause the
    // exception.
    const auto wide = MakeImage<std::int64_t>({1, 2, 3, 6});
    try
    {
      feature->CalculateFeatures(wide, FullMask());
      FAIL() << "no exception for 64-bit integers";
    }
    catch (const vexo::AccessByItkException &e)
    {
      // The type name is asked from the image because std::int64_t is a different built-in type on
      // different platforms. The list after it is compared literally, with its uneven blanks.
      EXPECT_EQ(std::string(e.what()), "Pixel type " + wide->GetPixelType(0).GetPixelTypeAsString() +
                                         " is not in (int)( unsigned int)( short)( unsigned short)( char)( unsigned char)(double)( float)");
    }
  }

  // ----- parameter-driven run

  TEST(GIFFirstOrderStatistics, RunsOnlyWhenSwitchedOnAndUsesTheSecondMask)
  {
    const auto image = MakeImage<int>(Intensities);
    auto feature = GIFFirstOrderStatistics::New();
    // An entry already in the list shows whether the call appends to it or replaces it.
    const FeatureValueList before = {{"earlier", 1.0}};

    FeatureValueList list = before;
    {
      // The inner block ends this capture before the second one begins, so the messages of the two
      // runs stay apart.
      quolog::ScopedCapture log;
      feature->CalculateFeaturesUsingParameters(image, FullMask(), OneVoxelMask(), list);
      EXPECT_TRUE(log.Messages().empty());
    }
    EXPECT_EQ(list, before);
    // The skipped run returns before a quantifier is set up.
    EXPECT_TRUE(feature->GetQuantifier().IsNull());

    // The key's presence switches the class on, even holding false.
    ParameterMap parameter;
    // The key is the long name of the class, the same text the command line option uses.
    parameter["first-order"] = us::Any(false);
    feature->SetParameter(parameter);
    quolog::ScopedCapture log;
    feature->CalculateFeaturesUsingParameters(image, FullMask(), OneVoxelMask(), list);

    // The entry from before plus one full set of statistics; a set left by the skipped first run
    // would show up here as a longer list.
    ASSERT_EQ(list.size(), 1 + vexo::NumberOfFirstOrderStatistics);
    EXPECT_EQ(list[0], before[0]);
    const auto values = ByName(list);
    EXPECT_EQ(values.at("First Order::Number Of Voxels"), 1.0); // the one-voxel second mask, not the full first one
    EXPECT_EQ(values.at("First Order::Mean"), 3.0);

    ASSERT_EQ(log.Messages().size(), 2u);
    EXPECT_EQ(log.Text(), std::string(vexo::FirstOrderStartText) + "\n" + vexo::FirstOrderFinishedText + "\n");
    for (const auto &message : log.Messages())
    {
      EXPECT_EQ(message.level, quolog::Info);
      EXPECT_EQ(message.function, "vexo::GIFFirstOrderStatistics::CalculateFeaturesUsingParameters");
      EXPECT_NE(message.file.find("vexogiffirstorderstatistics"), std::string::npos);
    }
  }

  TEST(GIFFirstOrderStatistics, EncodedParametersGoBetweenClassAndFeatureName)
  {
    auto feature = GIFFirstOrderStatistics::New();
    feature->SetEncodeParameters(true);
    const FeatureValueList list = feature->CalculateFeatures(MakeImage<int>(Intensities), FullMask());
    ASSERT_FALSE(list.empty());
    // The encoding is read from the feature after the calculation and compared with what that same
    // calculation put into the name.
    EXPECT_EQ(list[0].first, "First Order::" + feature->QuantifierParameterString() + "::Mean");
  }

  // ----- names, options and object plumbing

  TEST(GIFFirstOrderStatistics, NamesHierarchyAndFeatureList)
  {
    auto feature = GIFFirstOrderStatistics::New();
    EXPECT_EQ(feature->GetShortName(), "fo");
    EXPECT_EQ(feature->GetLongName(), "first-order");
    EXPECT_EQ(feature->GetFeatureClassName(), "First Order");
    EXPECT_STREQ(feature->GetNameOfClass(), "GIFFirstOrderStatistics");
    const auto hierarchy = feature->GetClassHierarchy();
    // Ordered from the class itself towards its bases. The length is asserted first because the
    // next lines index into the vector.
    ASSERT_EQ(hierarchy.size(), 6u);
    EXPECT_EQ(hierarchy[0], "GIFFirstOrderStatistics");
    EXPECT_EQ(hierarchy[1], "AbstractGlobalImageFeature");
    EXPECT_EQ(hierarchy[2], "BaseData");

    // A fixed list with an order of its own: the calculated list begins with Mean, as the encoding
    // test shows, so the two cannot be matched by position. The second comparison below shows that
    // a calculation leaves it unchanged.
    const std::vector<std::string> names = {"First Order::Minimum", "First Order::Maximum", "First Order::Mean",
                                            "First Order::Variance", "First Order::Sum", "First Order::Median",
                                            "First Order::Standard deviation", "First Order::No. of Voxel"};
    EXPECT_EQ(feature->GetFeatureNames(), names);
    feature->CalculateFeatures(MakeImage<int>(Intensities), FullMask());
    EXPECT_EQ(feature->GetFeatureNames(), names);
  }

  TEST(GIFFirstOrderStatistics, OptionsCarryTheBasePrefix)
  {
    auto feature = GIFFirstOrderStatistics::New();
    // The prefix ends up in the short name of the switch and in the quantifier options, while the
    // long name stays "first-order" and still matches the parameter key.
    feature->SetPrefix("P");
    vexoCommandLineParser parser;
    feature->AddArguments(parser);
    const auto list = parser.getArgumentList();
    ASSERT_EQ(list.size(), 7u); // the switch and the six quantifier options
    EXPECT_EQ(us::any_cast<std::string>(list[0].at("longarg")), "first-order");
    EXPECT_EQ(us::any_cast<std::string>(list[0].at("shortarg")), "P::fo");
    EXPECT_EQ(us::any_cast<int>(list[0].at("valuetype")), 1);
    EXPECT_EQ(us::any_cast<std::string>(list[0].at("arglabel")), "Use Volume-Statistic");
    EXPECT_EQ(us::any_cast<std::string>(list[0].at("arghelp")), "calculates volume based features");
    EXPECT_TRUE(list[0].at("defaultvalue").Empty());
    EXPECT_TRUE(us::any_cast<bool>(list[0].at("optional")));
    EXPECT_EQ(us::any_cast<std::string>(list[1].at("longarg")), "P::fo::minimum");
  }

  TEST(GIFFirstOrderStatistics, CloneIsFreshAndCopySharesTheQuantifier)
  {
    auto feature = GIFFirstOrderStatistics::New();
    feature->SetPrefix("P");
    // Differs from the 256 bins of a new object, so the checks below can tell a copied setting
    // from a fresh one.
    feature->SetBins(8);
    ParameterMap parameter;
    parameter["first-order"] = us::Any(true);
    feature->SetParameter(parameter);
    // Run before cloning and copying, so that both start from a feature that has been used.
    feature->CalculateFeatures(MakeImage<int>(Intensities), FullMask());

    GIFFirstOrderStatistics::Pointer clone = feature->Clone();
    ASSERT_TRUE(clone.IsNotNull());
    EXPECT_NE(clone.GetPointer(), feature.GetPointer());
    EXPECT_EQ(clone->GetPrefix(), "");
    EXPECT_EQ(clone->GetBins(), 256);
    EXPECT_TRUE(clone->GetParameter().empty());
    EXPECT_EQ(clone->GetLongName(), "first-order");

    // The object starts with one reference of its own, which the smart pointer takes over.
    GIFFirstOrderStatistics::Pointer copy = new GIFFirstOrderStatistics(*feature);
    // The count is 1 after new and 2 once the smart pointer holds the object; this brings it back
    // to 1. Without it the copy would never be deleted.
    copy->UnRegister();
    EXPECT_EQ(copy->GetPrefix(), "P");
    EXPECT_EQ(copy->GetBins(), 8);
    // Compares addresses: the copy constructor takes over the pointer, so a change made to the
    // quantifier through one object is seen by the other.
    EXPECT_EQ(copy->GetQuantifier().GetPointer(), feature->GetQuantifier().GetPointer());
  }
} // namespace
