/*
 * Checks first-order statistics that mix two sources: moments, extremes and energy come from the
 * voxel values themselves, while median, percentiles, mode, entropy and uniformity come from a
 * quantifier's bins. The first half calls the templated function on typed ITK images with settings
 * built by Settings(); the second half goes through the class, which picks pixel type and
 * dimension at run time and builds its own quantifier. Both halves compare with one table of 50
 * hand-worked values for a six-voxel picture. Small special cases follow: one voxel, two voxels, a
 * constant image, an empty mask and refused input.
 */
#include "vexogiffirstordernumericstatistics.h"

#include <gtest/gtest.h>

#include "featuretesthelpers.h"

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <quolog.h>

#include "usany.h"
#include "vexoaccessbyitkexception.h"
#include "vexoexception.h"
#include "vexoimagebridgeinstances.h"

namespace
{
  using featuretest::MakeItkImage;

  // The mask has spacing 1 on every axis even where the image has 0.5 x 3. The expected voxel
  // volume of 1.5 therefore has to come from the image.
  template <unsigned int D>
  vexo::Image::Pointer MakeMask(const std::array<unsigned int, D> &size, const std::vector<unsigned char> &values)
  {
    std::array<double, D> spacing;
    spacing.fill(1.0);
    vexo::Image::Pointer mask;
    vexo::ItkImageToVexoImage(MakeItkImage<unsigned char, D>(size, values, spacing).GetPointer(), mask);
    return mask;
  }

  // The limits and the bin count go into the quantifier and into the plain fields, and the two
  // must agree. The prefix ends in "::" because the names are appended to it as they are.
  vexo::FirstOrderNumericStatisticsSettings Settings(double minimum, double maximum, unsigned int bins)
  {
    vexo::FirstOrderNumericStatisticsSettings settings;
    settings.quantifier = vexo::IntensityQuantifier::New();
    settings.quantifier->InitializeByMinimumMaximum(minimum, maximum, bins);
    settings.minimumIntensity = minimum;
    settings.maximumIntensity = maximum;
    settings.bins = bins;
    settings.prefix = "First Order Numeric::";
    return settings;
  }

  using featuretest::ByName;

  // One expected row; the name is stored without the prefix.
  struct Expected
  {
    const char *name;
    double value;
  };

  // Fixture: 3x2 image 1 2 2 / 3 0 9 with mask 1 1 2 / 1 0 0 (any non-zero mask value counts), so
  // the masked values are 1 2 2 3. Quantifier 0..10 in 10 bins: bin j holds [j, j+1), centre j + 0.5,
  // histogram h[1]=1 h[2]=2 h[3]=1. Positions t = k*4/20 = 0.2k.
  const std::vector<int> Values = {1, 2, 2, 3, 0, 9};
  const std::vector<unsigned char> Mask = {1, 1, 2, 1, 0, 0};
  // The standard deviation of the masked values 1 2 2 3, whose variance is 2/4.
  const double Sqrt05 = std::sqrt(0.5);
  // clang-format off
  const std::vector<Expected> Table = {
    {"Mean", 2.0},                                // 8 / 4
    {"Variance", 0.5},                            // deviations -1 0 0 1: 2 / 4
    {"Skewness", 0.0},                            // cubes cancel
    {"Excess kurtosis", -1.0},                    // kurtosis 2 - 3
    {"Median", 2.5},                              // t = 2: rank 2 is inside bin 2, centre 2.5
    {"Minimum", 1.0},
    {"05th Percentile", 1.5},                     // t = 0.2 in bin 1, no lower non-empty bin: own centre
    {"10th Percentile", 1.5},
    {"15th Percentile", 1.5},
    {"20th Percentile", 1.5},
    {"25th Percentile", 1.5},                     // t = 1 is a whole number: centre of bin 1
    {"30th Percentile", 2.0},                     // t = 1.2, first voxel of bin 2: (2.5 + 1.5) / 2
    {"35th Percentile", 2.0},
    {"40th Percentile", 2.0},
    {"45th Percentile", 2.0},
    {"50th Percentile", 2.5},                     // t = 2 whole: centre 2.5
    {"55th Percentile", 2.5},                     // t = 2.2, second voxel of bin 2
    {"60th Percentile", 2.5},
    {"65th Percentile", 2.5},
    {"70th Percentile", 2.5},
    {"75th Percentile", 2.5},                     // t = 3 whole, last voxel of bin 2
    {"80th Percentile", 3.0},                     // t = 3.2, first voxel of bin 3: (3.5 + 2.5) / 2
    {"85th Percentile", 3.0},
    {"90th Percentile", 3.0},
    {"95th Percentile", 3.0},
    {"Maximum", 3.0},
    {"Interquantile range", 1.0},                 // 2.5 - 1.5
    {"Range", 2.0},                               // 3 - 1
    {"Mean absolute deviation", 0.5},             // (1 + 0 + 0 + 1) / 4
    {"Robust mean absolute deviation", 4.0 / 9},  // robust set 2 2 3 (1.5 <= x <= 3), mean 7/3: (1/3 + 1/3 + 2/3) / 3
    {"Median absolute deviation", 0.75},          // |x - 2.5|: 1.5 + 0.5 + 0.5 + 0.5 = 3, / 4
    {"Coefficient of variation", Sqrt05 / 2.0},   // sigma / mu
    {"Quantile coefficient of dispersion", 0.25}, // 1 / (2.5 + 1.5)
    {"Energy", 18.0},                             // 1 + 4 + 4 + 9
    {"Root mean square", std::sqrt(4.5)},         // sqrt(18 / 4)
    {"Standard Deviation", Sqrt05},
    {"Kurtosis", 2.0},                            // (2 / 4) / 0.5 / 0.5
    {"Robust mean", 7.0 / 3},                     // (2 + 2 + 3) / 3
    {"Robust variance", 2.0 / 9},                 // (1/9 + 1/9 + 4/9) / 3
    {"Covered image intensity range", 2.0 / 9},   // masked range 2 over image range 9 - 0
    {"Mode index", 2.0},                          // h[2] = 2 is the largest count
    {"Mode value", 2.5},
    {"Mode probability", 0.5},                    // 2 / 4
    {"Entropy", 1.5},                             // p = 1/4 1/2 1/4: 2/4 + 1/2 + 2/4
    {"Uniformtiy", 0.375},                        // 1/16 + 1/4 + 1/16
    {"Number of voxels", 4.0},
    {"Sum of voxels", 8.0},
    {"Voxel space", 1.5},                         // spacing 0.5 x 3 (x 1 in 3-D)
    {"Voxel volume", 1.5},
    {"Image Dimension", 0.0},                     // set per case
  };
  // clang-format on

  template <typename T, unsigned int D>
  vexo::FeatureValueList RunFixture()
  {
    // Axes beyond the second get extent 1 and spacing 1, so a volume has the same six voxels and
    // the same voxel volume, 0.5 * 3 * 1 = 1.5. One table then serves both dimensions.
    std::array<unsigned int, D> size;
    std::array<double, D> spacing;
    size.fill(1);
    spacing.fill(1.0);
    size[0] = 3;
    size[1] = 2;
    spacing[0] = 0.5;
    spacing[1] = 3.0;
    // The values run from 0 to 9 and so convert without loss to every pixel type tested, signed or
    // not.
    const std::vector<T> values(Values.begin(), Values.end());
    auto image = MakeItkImage<T, D>(size, values, spacing);
    vexo::FeatureValueList features;
    vexo::CalculateFirstOrderNumericStatistics<T, D>(image.GetPointer(), MakeMask<D>(size, Mask), features, Settings(0.0, 10.0, 10));
    return features;
  }

  template <typename T, unsigned int D>
  void CheckFixture()
  {
    // Sixteen combinations share the assertions below; the trace tells which one failed.
    SCOPED_TRACE(std::string(typeid(T).name()) + " " + std::to_string(D) + "-D");
    const auto features = RunFixture<T, D>();
    // This leaves only the helper, so the remaining combinations still run.
    ASSERT_EQ(features.size(), 50u);
    for (std::size_t i = 0; i < Table.size(); ++i)
    {
      EXPECT_EQ(features[i].first, std::string("First Order Numeric::") + Table[i].name);
      // The table's last row is the image dimension, which depends on the case, so its stored 0 is
      // replaced by D.
      const double expected = i + 1 == Table.size() ? static_cast<double>(D) : Table[i].value;
      EXPECT_NEAR(features[i].second, expected, 1e-12) << Table[i].name;
    }
  }

  template <typename T>
  void CheckBothDimensions()
  {
    CheckFixture<T, 2>();
    CheckFixture<T, 3>();
  }
} // namespace

// Each call compiles the function for one pixel type in 2-D and 3-D. The results must not depend
// on the type, because the sums are expected in double precision throughout.
TEST(FirstOrderNumericStatistics, HandComputedValuesInOrderForEveryPixelTypeAndDimension)
{
  CheckBothDimensions<char>();
  CheckBothDimensions<unsigned char>();
  CheckBothDimensions<short>();
  CheckBothDimensions<unsigned short>();
  CheckBothDimensions<int>();
  CheckBothDimensions<unsigned int>();
  CheckBothDimensions<float>();
  CheckBothDimensions<double>();
}

TEST(FirstOrderNumericStatistics, AppendsWithoutTouchingEarlierEntries)
{
  const std::array<unsigned int, 2> size = {3, 2};
  auto image = MakeItkImage<int, 2>(size, Values, {0.5, 3.0});
  vexo::FeatureValueList features = {{"earlier", 7.0}};
  vexo::CalculateFirstOrderNumericStatistics<int, 2>(image.GetPointer(), MakeMask<2>(size, Mask), features, Settings(0.0, 10.0, 10));
  // The earlier entry plus the 50 new ones.
  ASSERT_EQ(features.size(), 51u);
  EXPECT_EQ(features[0], (std::pair<std::string, double>("earlier", 7.0)));
  EXPECT_EQ(features[1].first, "First Order Numeric::Mean");
}

TEST(FirstOrderNumericStatistics, OneVoxelKeepsEveryPercentileInsideItsBin)
{
  // Only the 5 is masked. Every position t = k/20 falls before the first voxel of bin 5 with no
  // lower non-empty bin, so each percentile is the bin's own centre 5.5 (never halfway to bin 0).
  const std::array<unsigned int, 2> size = {2, 2};
  // The unmasked voxels still matter for one value: the covered range divides by the range of the
  // whole image, 7 - 0.
  auto image = MakeItkImage<short, 2>(size, {5, 0, 2, 7}, {1.0, 1.0});
  vexo::FeatureValueList features;
  vexo::CalculateFirstOrderNumericStatistics<short, 2>(image.GetPointer(), MakeMask<2>(size, {1, 0, 0, 0}), features, Settings(0.0, 10.0, 10));
  auto values = ByName(features);
  for (const char *name : {"05th Percentile", "10th Percentile", "50th Percentile", "95th Percentile", "Median", "Mode value"})
    EXPECT_EQ(values[std::string("First Order Numeric::") + name], 5.5) << name;
  // The mean comes from the voxel value 5, not from the bin centre 5.5 that the percentiles above
  // return.
  EXPECT_EQ(values["First Order Numeric::Mean"], 5.0);
  EXPECT_EQ(values["First Order Numeric::Variance"], 0.0);              // one voxel deviates by nothing
  EXPECT_EQ(values["First Order Numeric::Coefficient of variation"], 0.0); // 0 / 5
  // Both the third moment and the deviation it is divided by are 0. The coefficient of variation
  // stays defined, since it divides by the mean.
  EXPECT_TRUE(std::isnan(values["First Order Numeric::Skewness"]));     // 0 / 0
  EXPECT_EQ(values["First Order Numeric::Interquantile range"], 0.0);
  EXPECT_EQ(values["First Order Numeric::Entropy"], 0.0);               // p = 1
  EXPECT_EQ(values["First Order Numeric::Uniformtiy"], 1.0);
  EXPECT_EQ(values["First Order Numeric::Covered image intensity range"], 0.0); // 0 / (7 - 0)
  // 5 lies outside [5.5, 5.5]: the robust set is empty and its mean 0 / 0.
  EXPECT_TRUE(std::isnan(values["First Order Numeric::Robust mean"]));
}

TEST(FirstOrderNumericStatistics, TwoDistantVoxelsInterpolateOnlyBetweenTheirBins)
{
  // Masked 5 and 8, positions t = k/10. Bin 5 takes t <= 1 with its own centre; bin 8 takes
  // t = 1.1 .. 1.9, the first voxel of its bin: (8.5 + 5.5) / 2 = 7.
  const std::array<unsigned int, 2> size = {2, 1};
  // The larger value comes first: the ranking follows the bins, not the order of the voxels.
  auto image = MakeItkImage<float, 2>(size, {8.0f, 5.0f}, {1.0, 1.0});
  vexo::FeatureValueList features;
  vexo::CalculateFirstOrderNumericStatistics<float, 2>(image.GetPointer(), MakeMask<2>(size, {1, 1}), features, Settings(0.0, 10.0, 10));
  auto values = ByName(features);
  EXPECT_EQ(values["First Order Numeric::05th Percentile"], 5.5);
  EXPECT_EQ(values["First Order Numeric::50th Percentile"], 5.5); // t = 1 whole
  // Position t = 11/10 = 1.1 has passed the only voxel of bin 5, so the step from 5.5 to 7 happens
  // right after the 50th percentile.
  EXPECT_EQ(values["First Order Numeric::55th Percentile"], 7.0);
  EXPECT_EQ(values["First Order Numeric::95th Percentile"], 7.0);
  EXPECT_EQ(values["First Order Numeric::Mode index"], 5.0);      // tie of counts: lowest bin wins
  // The mean is 6.5, so (2.25 + 2.25) / 2: the divisor is the number of voxels, not one less.
  EXPECT_EQ(values["First Order Numeric::Variance"], 2.25);       // deviations -1.5 1.5
  // P10 = 5.5 and P90 = 7 hold neither voxel: the robust set is empty.
  EXPECT_TRUE(std::isnan(values["First Order Numeric::Robust mean"]));
}

TEST(FirstOrderNumericStatistics, ConstantImageHasExactlyZeroVariance)
{
  // Eight voxels of 1000000001: their squares are not exact in double, so the raw form
  // sum(x^2)/n - mu^2 need not be 0; the deviations from the exact mean 1000000001 are all 0.
  const std::array<unsigned int, 3> size = {2, 2, 2};
  // The value still fits a 32-bit int, but the sum of the eight, 8000000008, does not, so the sum
  // must be kept in a wider type. The square, about 1e18, is beyond 2^53, up to which double holds
  // every whole number.
  auto image = MakeItkImage<int, 3>(size, std::vector<int>(8, 1000000001), {0.5, 2.0, 3.0});
  vexo::FeatureValueList features;
  vexo::CalculateFirstOrderNumericStatistics<int, 3>(image.GetPointer(), MakeMask<3>(size, std::vector<unsigned char>(8, 1)), features,
                                                     Settings(1e9, 1e9 + 10.0, 10));
  auto values = ByName(features);
  // Bin 1 spans 1e9 + 1 to 1e9 + 2. Double holds halves exactly at this size, so the rows below
  // can be compared with plain equality.
  const double centre = 1e9 + 1.5; // bin 1 of the binsize-1 quantifier
  // clang-format off
  const std::vector<Expected> table = {
    {"Mean", 1000000001.0},
    {"Variance", 0.0},
    {"Standard Deviation", 0.0},
    {"Coefficient of variation", 0.0},
    {"Mean absolute deviation", 0.0},
    {"Median", centre},                          // t = 4, inside bin 1
    {"05th Percentile", centre},                 // t = 0.4: no lower non-empty bin, own centre
    {"95th Percentile", centre},
    {"Interquantile range", 0.0},
    {"Median absolute deviation", 0.5},          // every voxel is 0.5 below the centre
    {"Range", 0.0},
    {"Mode index", 1.0},
    {"Mode probability", 1.0},
    {"Entropy", 0.0},
    {"Uniformtiy", 1.0},
    {"Number of voxels", 8.0},
    {"Sum of voxels", 8000000008.0},
    {"Voxel space", 3.0},                        // 0.5 * 2 * 3
    {"Voxel volume", 3.0},
    {"Image Dimension", 3.0},
  };
  // clang-format on
  for (const auto &row : table)
    EXPECT_EQ(values[std::string("First Order Numeric::") + row.name], row.value) << row.name;
  // The first three divide by a deviation of 0. The last divides the masked range 0 by the image
  // range, which is 0 here too, unlike in the one-voxel test, where the image range is 7 and the
  // result 0.
  for (const char *name : {"Skewness", "Kurtosis", "Excess kurtosis", "Covered image intensity range"}) // 0 / 0
    EXPECT_TRUE(std::isnan(values[std::string("First Order Numeric::") + name])) << name;
}

// A mask that selects nothing is not refused here: all 50 entries are still appended, and callers
// have to expect extremes at their start values and NaN.
TEST(FirstOrderNumericStatistics, EmptyMaskAppendsWhatTheArithmeticGives)
{
  const std::array<unsigned int, 2> size = {2, 1};
  auto image = MakeItkImage<unsigned char, 2>(size, {3, 4}, {1.0, 1.0});
  vexo::FeatureValueList features;
  vexo::CalculateFirstOrderNumericStatistics<unsigned char, 2>(image.GetPointer(), MakeMask<2>(size, {0, 0}), features, Settings(0.0, 10.0, 10));
  ASSERT_EQ(features.size(), 50u);
  auto values = ByName(features);
  EXPECT_EQ(values["First Order Numeric::Number of voxels"], 0.0);
  // No voxel replaced the start values of the search, so the minimum is larger than the maximum.
  EXPECT_EQ(values["First Order Numeric::Minimum"], std::numeric_limits<double>::max());
  EXPECT_EQ(values["First Order Numeric::Maximum"], -std::numeric_limits<double>::max());
  // With no voxel to rank, the median is 0, which is not a bin centre. The mode differs: all
  // counts are 0, the lowest bin wins the tie, and its centre 0.5 is reported.
  EXPECT_EQ(values["First Order Numeric::Median"], 0.0);
  EXPECT_EQ(values["First Order Numeric::Mode value"], 0.5); // centre of bin 0
  // The sum and the voxel count are both 0, and 0 / 0 is NaN in floating point.
  EXPECT_TRUE(std::isnan(values["First Order Numeric::Mean"]));
  EXPECT_TRUE(std::isnan(values["First Order Numeric::Variance"]));
  EXPECT_TRUE(std::isnan(values["First Order Numeric::Mode probability"]));
}

TEST(FirstOrderNumericStatistics, RejectsAMaskOfAnotherSizeOrAMissingQuantifier)
{
  auto image = MakeItkImage<int, 2>({3, 2}, Values, {1.0, 1.0});
  vexo::FeatureValueList features = {{"earlier", 1.0}};
  try
  {
    // Every voxel of the 2x2 mask is set, so only its size can be the reason for the refusal.
    vexo::CalculateFirstOrderNumericStatistics<int, 2>(image.GetPointer(), MakeMask<2>({2, 2}, {1, 1, 1, 1}), features, Settings(0.0, 10.0, 10));
    FAIL() << "no exception";
  }
  catch (const vexo::Exception &e)
  {
    // The text is searched for inside the message, because the message may hold more than this
    // constant.
    EXPECT_NE(std::string(e.what()).find(vexo::FirstOrderNumericMaskSizeText), std::string::npos) << e.what();
  }
  auto settings = Settings(0.0, 10.0, 10);
  // The mask has the right size in this second case, so the missing quantifier is the only cause
  // left.
  settings.quantifier = nullptr;
  try
  {
    vexo::CalculateFirstOrderNumericStatistics<int, 2>(image.GetPointer(), MakeMask<2>({3, 2}, Mask), features, settings);
    FAIL() << "no exception";
  }
  catch (const vexo::Exception &e)
  {
    EXPECT_NE(std::string(e.what()).find(vexo::FirstOrderNumericQuantifierText), std::string::npos) << e.what();
  }
  // Both refusals came before anything was appended.
  EXPECT_EQ(features.size(), 1u);
}

namespace
{
  using vexo::GIFFirstOrderNumericStatistics;

  // Callers have to pass as many values as the extents multiply to. Axes beyond the second have
  // extent 2, so the 4-D case needs 3 * 2 * 2 * 2 = 24. The spacing 0.5 x 3 is the fixture's,
  // which keeps the table's voxel volume valid for 2-D images made here.
  template <typename T, unsigned int D = 2>
  vexo::Image::Pointer MakeVexoImage(const std::vector<T> &values, unsigned int size0 = 3, unsigned int size1 = 2)
  {
    std::array<unsigned int, D> size;
    std::array<double, D> spacing;
    size.fill(2);
    spacing.fill(1.0);
    size[0] = size0;
    size[1] = size1;
    spacing[0] = 0.5;
    spacing[1] = 3.0;
    vexo::Image::Pointer result;
    vexo::ItkImageToVexoImage(MakeItkImage<T, D>(size, values, spacing).GetPointer(), result);
    return result;
  }

  // The fixture's quantifier: 0 to 10 in 10 bins.
  GIFFirstOrderNumericStatistics::Pointer FixtureFeature()
  {
    // The limits and the bin count are each set along with their use flag. No quantifier is passed
    // in: the feature makes it from these settings when it calculates.
    auto feature = GIFFirstOrderNumericStatistics::New();
    feature->SetMinimumIntensity(0.0);
    feature->SetUseMinimumIntensity(true);
    feature->SetMaximumIntensity(10.0);
    feature->SetUseMaximumIntensity(true);
    feature->SetBins(10);
    feature->SetUseBins(true);
    return feature;
  }

  template <typename T>
  class GIFFirstOrderNumericStatisticsPixelTypes : public testing::Test
  {
  };
  using PixelTypes = testing::Types<char, unsigned char, short, unsigned short, int, unsigned int, float, double>;
  TYPED_TEST_SUITE(GIFFirstOrderNumericStatisticsPixelTypes, PixelTypes);

  // Repeats the table through the class, so the run-time choice of pixel type is exercised for
  // each of the eight types. The mask stays unsigned char throughout.
  TYPED_TEST(GIFFirstOrderNumericStatisticsPixelTypes, HandComputedValuesThroughTheClass)
  {
    const std::vector<TypeParam> typed(Values.begin(), Values.end());
    auto feature = FixtureFeature();
    const auto list = feature->CalculateFeatures(MakeVexoImage<TypeParam>(typed), MakeVexoImage<unsigned char>(Mask));
    ASSERT_EQ(list.size(), 50u);
    for (std::size_t i = 0; i < Table.size(); ++i)
    {
      EXPECT_EQ(list[i].first, std::string("First Order Numeric::") + Table[i].name);
      // The images here are 2-D, so the last row's stored 0 stands for 2.
      const double expected = i + 1 == Table.size() ? 2.0 : Table[i].value;
      EXPECT_NEAR(list[i].second, expected, 1e-12) << Table[i].name;
    }
    // After a run the feature still holds the quantifier it made, and it can be read back.
    EXPECT_EQ(feature->GetQuantifier()->GetBins(), 10u);
  }

  TEST(GIFFirstOrderNumericStatistics, UnsupportedImagesThrowTheDispatchTexts)
  {
    auto feature = GIFFirstOrderNumericStatistics::New();
    // The volume serves as its own mask: the dimension is turned down before the mask could
    // matter.
    const auto volume4 = MakeVexoImage<int, 4>(std::vector<int>(24, 1));
    try
    {
      feature->CalculateFeatures(volume4, volume4);
      FAIL() << "no exception for a 4-D image";
    }
    catch (const vexo::AccessByItkException &e)
    {
      EXPECT_STREQ(e.what(), "Dimension 4 is not in (2)(3)");
    }
    // Two-dimensional, so the dimension passes and the pixel type is what gets refused.
    const auto wide = MakeVexoImage<std::int64_t>({1, 2, 2, 3, 0, 9});
    try
    {
      feature->CalculateFeatures(wide, MakeVexoImage<unsigned char>(Mask));
      FAIL() << "no exception for 64-bit integers";
    }
    catch (const vexo::AccessByItkException &e)
    {
      // The type's name is asked from the image instead of being written out. The uneven blanks in
      // the list are part of the text compared.
      EXPECT_EQ(std::string(e.what()), "Pixel type " + wide->GetPixelType(0).GetPixelTypeAsString() +
                                         " is not in (int)( unsigned int)( short)( unsigned short)( char)( unsigned char)(double)( float)");
    }
  }

  TEST(GIFFirstOrderNumericStatistics, RunsOnlyForItsOwnKeyAndUsesTheSecondMask)
  {
    const auto image = MakeVexoImage<int>(Values);
    const auto fullMask = MakeVexoImage<unsigned char>({1, 1, 1, 1, 1, 1});
    // Selects the fourth voxel alone. With the first mask the count would be 6 and the mean 17/6,
    // so the results tell which mask was used.
    const auto oneVoxel = MakeVexoImage<unsigned char>({0, 0, 0, 1, 0, 0}); // the 3
    auto feature = GIFFirstOrderNumericStatistics::New();
    const vexo::FeatureValueList before = {{"earlier", 1.0}};

    // The first-order class's key does not switch this class on.
    ParameterMap parameter;
    parameter["first-order"] = us::Any(true);
    feature->SetParameter(parameter);
    vexo::FeatureValueList list = before;
    {
      // This capture ends with the block, so the messages of the real run below go to a capture of
      // their own.
      quolog::ScopedCapture log;
      feature->CalculateFeaturesUsingParameters(image, fullMask, oneVoxel, list);
      EXPECT_TRUE(log.Messages().empty());
    }
    EXPECT_EQ(list, before);
    // The call returned before it set up a quantifier, so a feature that is switched off leaves no
    // trace in its own state either.
    EXPECT_TRUE(feature->GetQuantifier().IsNull());

    // The map still holds the other class's key, which does no harm next to the right one.
    parameter["first-order-numeric"] = us::Any(false); // presence alone counts
    feature->SetParameter(parameter);
    quolog::ScopedCapture log;
    feature->CalculateFeaturesUsingParameters(image, fullMask, oneVoxel, list);
    ASSERT_EQ(list.size(), 51u);
    EXPECT_EQ(list[0], before[0]);
    // The map is const and read with at(), so a misspelled or missing name throws instead of
    // quietly giving 0.
    const auto values = ByName(list);
    EXPECT_EQ(values.at("First Order Numeric::Number of voxels"), 1.0); // the second mask, not the first
    EXPECT_EQ(values.at("First Order Numeric::Mean"), 3.0);
    ASSERT_EQ(log.Messages().size(), 2u);
    EXPECT_EQ(log.Text(), std::string(vexo::FirstOrderNumericStartText) + "\n" + vexo::FirstOrderNumericFinishedText + "\n");
    for (const auto &message : log.Messages())
    {
      EXPECT_EQ(message.level, quolog::Info);
      EXPECT_EQ(message.function, "vexo::GIFFirstOrderNumericStatistics::CalculateFeaturesUsingParameters");
      // Only part of the path is compared, as the directory in front depends on where the code was
      // built.
      EXPECT_NE(message.file.find("vexogiffirstordernumericstatistics"), std::string::npos);
    }
  }

  TEST(GIFFirstOrderNumericStatistics, EncodedParametersGoBetweenClassAndFeatureName)
  {
    auto feature = FixtureFeature();
    feature->SetEncodeParameters(true);
    const auto list = feature->CalculateFeatures(MakeVexoImage<int>(Values), MakeVexoImage<unsigned char>(Mask));
    ASSERT_FALSE(list.empty());
    // The parameter string is asked from the same feature, so the test fixes where it stands in
    // the name, not what it contains.
    EXPECT_EQ(list[0].first, "First Order Numeric::" + feature->QuantifierParameterString() + "::Mean");
  }

  TEST(GIFFirstOrderNumericStatistics, NamesHierarchyOptionsAndNoPublishedFeatureNames)
  {
    auto feature = GIFFirstOrderNumericStatistics::New();
    EXPECT_EQ(feature->GetShortName(), "fon");
    EXPECT_EQ(feature->GetLongName(), "first-order-numeric");
    EXPECT_EQ(feature->GetFeatureClassName(), "First Order Numeric");
    EXPECT_STREQ(feature->GetNameOfClass(), "GIFFirstOrderNumericStatistics");
    const auto hierarchy = feature->GetClassHierarchy();
    // Only the first two of the six levels are compared: the class itself comes first, then its
    // base.
    ASSERT_EQ(hierarchy.size(), 6u);
    EXPECT_EQ(hierarchy[0], "GIFFirstOrderNumericStatistics");
    EXPECT_EQ(hierarchy[1], "AbstractGlobalImageFeature");
    EXPECT_TRUE(feature->GetFeatureNames().empty());
    feature->CalculateFeatures(MakeVexoImage<int>(Values), MakeVexoImage<unsigned char>(Mask));
    // Calculating does not fill the list of names. Callers have to take the names from the
    // returned entries.
    EXPECT_TRUE(feature->GetFeatureNames().empty());

    feature->SetPrefix("P");
    vexoCommandLineParser parser;
    feature->AddArguments(parser);
    const auto args = parser.getArgumentList();
    // The switch comes first here and the quantifier's options after it, the reverse of the order
    // in the histogram feature. The indexes below depend on this.
    ASSERT_EQ(args.size(), 7u); // the switch and the six quantifier options
    EXPECT_EQ(us::any_cast<std::string>(args[0].at("longarg")), "first-order-numeric");
    // The prefix is put before the short option only. The quantifier's options, from args[1] on,
    // carry it in their long form as well.
    EXPECT_EQ(us::any_cast<std::string>(args[0].at("shortarg")), "P::fon");
    EXPECT_EQ(us::any_cast<int>(args[0].at("valuetype")), 1);
    EXPECT_EQ(us::any_cast<std::string>(args[0].at("arglabel")), "Use First Order Statistic (Numeric)");
    EXPECT_EQ(us::any_cast<std::string>(args[0].at("arghelp")), "calculates First Order Statistic (Numeric)");
    EXPECT_TRUE(args[0].at("defaultvalue").Empty());
    EXPECT_EQ(us::any_cast<std::string>(args[1].at("longarg")), "P::fon::minimum");
  }

  TEST(GIFFirstOrderNumericStatistics, CloneIsFreshAndCopySharesTheQuantifier)
  {
    auto feature = FixtureFeature();
    feature->SetPrefix("P");
    // The run has to come before the copy: it creates the quantifier whose sharing is checked at
    // the end.
    feature->CalculateFeatures(MakeVexoImage<int>(Values), MakeVexoImage<unsigned char>(Mask));
    // Clone() gives a new object with default settings: no prefix and 256 bins, not the 10 of its
    // source.
    GIFFirstOrderNumericStatistics::Pointer clone = feature->Clone();
    ASSERT_TRUE(clone.IsNotNull());
    EXPECT_EQ(clone->GetPrefix(), "");
    EXPECT_EQ(clone->GetBins(), 256);
    EXPECT_EQ(clone->GetLongName(), "first-order-numeric");
    GIFFirstOrderNumericStatistics::Pointer copy = new GIFFirstOrderNumericStatistics(*feature);
    // This has to come after the smart pointer has added its own reference. Dropping the first one
    // earlier would bring the count to 0 and delete the object.
    copy->UnRegister(); // the object's own first reference, taken over by the smart pointer
    EXPECT_EQ(copy->GetPrefix(), "P");
    EXPECT_EQ(copy->GetBins(), 10);
    // The same object, not an equal one: a change made to the quantifier through either feature is
    // seen by both.
    EXPECT_EQ(copy->GetQuantifier().GetPointer(), feature->GetQuantifier().GetPointer());
  }
} // namespace
