#include "vexogiffirstorderstatisticscomputation.h"

#include <gtest/gtest.h>

#include "featuretesthelpers.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "vexoexception.h"
#include "vexomasksize.h"
#include "vexoimagebridgeinstances.h"

namespace
{
  using featuretest::MakeItkImage;

  template <typename T, unsigned int D>
  vexo::Image::Pointer MakeMask(const std::array<unsigned int, D> &size,
                                const std::vector<T> &values,
                                const std::array<double, D> &spacing)
  {
    vexo::Image::Pointer mask;
    vexo::ItkImageToVexoImage(MakeItkImage<T, D>(size, values, spacing).GetPointer(), mask);
    return mask;
  }

  using featuretest::ByName;

  struct Expected
  {
    const char *name;
    double value;
  };

  // 4x4x2 int image, x fastest. Slice 0: rows 1 3 3 3 / 4 4 5 6 / 6 8 9 26 under label 1, a last row
  // of 0. Slice 1: 50..120 under label 2, then -20 0 0 300 and 0 0 0 0 outside the mask.
  const std::array<unsigned int, 3> Size3D = {4, 4, 2};
  const std::array<double, 3> Spacing3D = {0.5, 2.0, 1.5};
  // clang-format off
  const std::vector<int> IntValues = {
     1,  3,  3,   3,
     4,  4,  5,   6,
     6,  8,  9,  26,
     0,  0,  0,   0,
    50, 60, 70,  80,
    90,100,110, 120,
   -20,  0,  0, 300,
     0,  0,  0,   0};
  const std::vector<unsigned char> IntMask = {
    1, 1, 1, 1,
    1, 1, 1, 1,
    1, 1, 1, 1,
    0, 0, 0, 0,
    2, 2, 2, 2,
    2, 2, 2, 2,
    0, 0, 0, 0,
    0, 0, 0, 0};
  // clang-format on

  // Label 1: v = 1 3 3 3 4 4 5 6 6 8 9 26, N = 12, sum 78, mean 6.5. Bins of width 1 from 0, so a
  // voxel v sits in the bin of centre v + 0.5 and d = centre - mean = v - 6:
  // d = -5 -3 -3 -3 -2 -2 -1 0 0 2 3 20, each with p = 1/12.
  // Cumulative fractions over the occupied bins 1 3 4 5 6 8 9 26: 1/12 4/12 6/12 7/12 9/12 10/12 11/12 1.
  // A percentile below 0.5 interpolates from the bottom in the first bin whose cumulative fraction
  // reaches p: L + (p - fraction below the bin) / (f / 12); from 0.5 up it walks down from the top to
  // the first bin whose fraction below its lower edge is at most p: U - (fraction below U - p) / (f / 12).
  const Expected IntCase[] = {
    {"Mean", 6.5},                                  // 78 / 12
    {"Unbiased Variance", 471.0 / 11},              // sum (v - 6.5)^2 = sum d^2 - sum d + 12/4 = 474 - 6 + 3 = 471, / 11
    {"Biased Variance", 39.5},                      // sum d^2 / 12 = (25+27+8+1+0+4+9+400) / 12 = 474 / 12
    {"Skewness", 651 / (39.5 * std::sqrt(39.5))},   // m3 = (-125-81-16-1+8+27+8000) / 12 = 651
    {"Kurtosis", 13416.5 / (39.5 * 39.5)},          // m4 = (625+243+32+1+16+81+160000) / 12 = 13416.5
    {"Median", 5.5},                                // counts 1,4,6,7 over bins 1,3,4,5: first above 12/2 is bin 5, centre 5.5
    {"Minimum", 1},                                 // smallest label-1 value
    {"Maximum", 26},                                // largest label-1 value
    {"Range", 25},                                  // 26 - 1
    {"Mean Absolute Deviation", 44.0 / 12},         // sum |d| = 5+9+4+1+0+2+3+20 = 44
    {"Robust Mean Absolute Deviation", 1.72},       // kept centres vs 5.6: 2.1*3 + 1.1*2 + 0.1 + 0.9*2 + 2.9 + 3.9 = 17.2, / 10
    {"Median Absolute Deviation", 3.5},             // |centre - 5.5| = |v - 5|: 4+2+2+2+1+1+0+1+1+3+4+21 = 42, / 12
    {"Coefficient Of Variation", std::sqrt(39.5) / 6.5}, // biased sigma / mean
    {"Quantile Coefficient Of Dispersion", 13.0 / 35},   // (8 - 11/3) / (8 + 11/3)
    {"Energy", 1059},                               // sum (v + 0.5)^2 = 2.25 + 36.75 + 40.5 + 30.25 + 84.5 + 72.25 + 90.25 + 702.25
    {"Root Mean Square", std::sqrt(1059.0 / 12)},   // sqrt(energy / N)
    {"Robust Mean", 5.6},                           // bin 1 (upper 2 < Q10) and bin 26 (lower 26 > Q90) dropped: (3.5*3+4.5*2+5.5+6.5*2+8.5+9.5) / 10
    {"Uniformity", 22.0 / 144},                     // counts 1 3 2 1 2 1 1 1: (1+9+4+1+4+1+1+1) / 144
    {"Entropy", 5.0 / 12 * std::log2(12.0) + 0.25 * 2 + 4.0 / 12 * std::log2(6.0)}, // five bins p=1/12, one 3/12, two 2/12
    {"Excess Kurtosis", 13416.5 / (39.5 * 39.5) - 3}, // kurtosis - 3
    {"Covered Image Intensity Range", 25.0 / 320},    // label range 25 over image range 300 - (-20)
    {"Sum", 78},                                    // 1+9+8+5+12+8+9+26
    {"Mode", 3.5},                                  // bin 3 holds 3 voxels, more than any other
    {"Mode Probability", 3},                        // that count itself
    {"Unbiased Standard deviation", std::sqrt(471.0 / 11)}, // sqrt of the unbiased variance
    {"Biased Standard deviation", std::sqrt(39.5)}, // sqrt of m2
    {"Number Of Voxels", 12},                       // label-2 and unlabelled voxels do not count
    {"05th Percentile", 1.6},                       // bin 1: 1 + 0.05 * 12
    {"10th Percentile", 3 + (0.10 - 1.0 / 12) * 4}, // bin 3 (3 voxels): 3 + (0.10 - 1/12) / (3/12)
    {"15th Percentile", 3 + (0.15 - 1.0 / 12) * 4}, // bin 3
    {"20th Percentile", 3 + (0.20 - 1.0 / 12) * 4}, // bin 3
    {"25th Percentile", 11.0 / 3},                  // bin 3: 3 + (1/4 - 1/12) * 4 = 3 + 2/3
    {"30th Percentile", 3 + (0.30 - 1.0 / 12) * 4}, // bin 3
    {"35th Percentile", 4 + (0.35 - 4.0 / 12) * 6}, // bin 4 (2 voxels): 4 + (0.35 - 4/12) / (2/12)
    {"40th Percentile", 4 + (0.40 - 4.0 / 12) * 6}, // bin 4
    {"45th Percentile", 4 + (0.45 - 4.0 / 12) * 6}, // bin 4
    {"50th Percentile", 5},                         // bin 5 (6/12 below it): 6 - (7/12 - 1/2) * 12
    {"55th Percentile", 6 - (7.0 / 12 - 0.55) * 12},  // bin 5
    {"60th Percentile", 7 - (9.0 / 12 - 0.60) * 6},   // bin 6 (2 voxels): 7 - (9/12 - 0.60) / (2/12)
    {"65th Percentile", 7 - (9.0 / 12 - 0.65) * 6},   // bin 6
    {"70th Percentile", 7 - (9.0 / 12 - 0.70) * 6},   // bin 6
    {"75th Percentile", 8},                         // bin 8: 9 - (10/12 - 0.75) * 12
    {"80th Percentile", 9 - (10.0 / 12 - 0.80) * 12}, // bin 8
    {"85th Percentile", 10 - (11.0 / 12 - 0.85) * 12}, // bin 9
    {"90th Percentile", 10 - (11.0 / 12 - 0.90) * 12}, // bin 9: 9.8
    {"95th Percentile", 26.4},                      // bin 26: 27 - (1 - 0.95) * 12
    {"Interquartile Range", 8 - 11.0 / 3},          // Q75 - Q25
    {"Image Dimension", 3},                         // 3-D image
    {"Voxel Space", 1.5},                           // 0.5 * 2 * 1.5
    {"Voxel Volume", 1.5},                          // the same product
  };

  void ExpectNear(double expected, double actual, const std::string &name)
  {
    EXPECT_NEAR(expected, actual, 1e-9 * std::max(1.0, std::abs(expected))) << name;
  }
} // namespace

TEST(FirstOrderStatisticsComputation, AllStatisticsOfAnIntImageInTheirOrder)
{
  auto image = MakeItkImage<int, 3>(Size3D, IntValues, Spacing3D);
  auto mask = MakeMask<unsigned char, 3>(Size3D, IntMask, Spacing3D);
  vexo::FeatureValueList features = {{"earlier", 42.0}};

  vexo::CalculateFirstOrderStatistics<int, 3>(image, mask, features, {0.0, 256.0, 256, "First Order::"});

  ASSERT_EQ(features.size(), 51u);
  EXPECT_EQ(features[0], (std::pair<std::string, double>("earlier", 42.0)));
  ASSERT_EQ(std::size(IntCase), 50u);
  for (std::size_t k = 0; k < std::size(IntCase); ++k)
  {
    EXPECT_EQ(features[k + 1].first, std::string("First Order::") + IntCase[k].name);
    ExpectNear(IntCase[k].value, features[k + 1].second, IntCase[k].name);
  }
}

TEST(FirstOrderStatisticsComputation, FloatImageWithVoxelsOutsideTheHistogram)
{
  // 4x3 float image, spacing 0.5 x 2. Label 1: -1 0.5 1.5 4.25 4.75 9 10 11 (N 8, sum 40, mean 5);
  // bins [0,2) [2,4) [4,6) [6,8) [8,10], so -1 and 11 are outside the histogram, 10 is in the last bin.
  // Counted bins: centre 1 (0.5, 1.5), 5 (4.25, 4.75), 9 (9, 10), each p = 2/8, d = -4, 0, 4.
  // Outside the label: 0 0 20 unlabelled and 3 under label 2.
  auto image = MakeItkImage<float, 2>({4, 3}, {-1, 0.5f, 1.5f, 4.25f, 4.75f, 9, 10, 11, 0, 0, 20, 3}, {0.5, 2.0});
  auto mask = MakeMask<unsigned short, 2>({4, 3}, {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 2}, {0.5, 2.0});
  vexo::FeatureValueList features;

  vexo::CalculateFirstOrderStatistics<float, 2>(image, mask, features, {0.0, 10.0, 5, "fo::"});

  ASSERT_EQ(features.size(), 50u);
  const auto values = ByName(features);
  const Expected expected[] = {
    {"Mean", 5},                              // 40 / 8, from every label voxel
    {"Unbiased Variance", 146.125 / 7},       // (36 + 20.25 + 12.25 + 0.5625 + 0.0625 + 16 + 25 + 36) / 7
    {"Biased Variance", 8},                   // 0.25*16 + 0 + 0.25*16: p sums to 0.75 only
    {"Skewness", 0},                          // 0.25*(-64) + 0.25*64 = 0
    {"Kurtosis", 2},                          // m4 = 0.25*256*2 = 128, / 8^2
    {"Excess Kurtosis", -1},                  // 2 - 3
    {"Median", 9},                            // counts 2,2,4,4,6 over bins 0..4: first above 8/2 is bin 4
    {"Minimum", -1},                          // exact, outside the histogram
    {"Maximum", 11},                          // exact, outside the histogram
    {"Range", 12},                            // 11 - (-1)
    {"Mean Absolute Deviation", 2},           // 0.25*4 + 0 + 0.25*4
    {"Median Absolute Deviation", 3},         // 0.25*|1-9| + 0.25*|5-9| + 0
    {"Coefficient Of Variation", std::sqrt(8.0) / 5},
    {"Energy", 214},                          // 2*1 + 2*25 + 2*81
    {"Root Mean Square", std::sqrt(214.0 / 8)},
    {"Uniformity", 3.0 / 16},                 // three bins of p = 1/4
    {"Entropy", 1.5},                         // 3 * 0.25 * log2(4)
    {"Mode", 1},                              // three bins tie at 2 voxels: the lowest one's centre
    {"Mode Probability", 2},                  // the count, not divided by N
    {"Covered Image Intensity Range", 12.0 / 21}, // label range 12 over image range 20 - (-1)
    {"Sum", 40},
    {"Number Of Voxels", 8},                  // voxels outside the histogram still count
    {"05th Percentile", 0.3},                 // histogram total 6; bin 0: 0 + 0.05 / (2/6) * 2
    {"25th Percentile", 1.5},                 // bin 0: 0.25 * 3 * 2
    {"50th Percentile", 5},                   // bin 2 (2/6 below it): 6 - (4/6 - 0.5) * 3 * 2
    {"75th Percentile", 8.5},                 // bin 4: 10 - (1 - 0.75) * 3 * 2
    {"90th Percentile", 9.4},                 // bin 4: 10 - 0.1 * 6
    {"Interquartile Range", 7},               // 8.5 - 1.5
    {"Quantile Coefficient Of Dispersion", 0.7}, // 7 / (8.5 + 1.5)
    {"Robust Mean", 5},                       // Q10 = 0.6 and Q90 = 9.4 drop no bin: (2*1 + 2*5 + 2*9) / 6
    {"Robust Mean Absolute Deviation", 16.0 / 6}, // (2*4 + 0 + 2*4) / 6
    {"Image Dimension", 2},
    {"Voxel Space", 1},                       // 0.5 * 2
    {"Voxel Volume", 1},
  };
  for (const auto &e : expected)
  {
    ASSERT_EQ(values.count(std::string("fo::") + e.name), 1u) << e.name;
    ExpectNear(e.value, values.at(std::string("fo::") + e.name), e.name);
  }
}

TEST(FirstOrderStatisticsComputation, IntImageRangeWiderThanInt)
{
  // -2e9 and 2e9 span 4e9, more than an int holds; the covered range stays 1, not negative.
  auto image = MakeItkImage<int, 2>({2, 1}, {-2000000000, 2000000000}, {1.0, 1.0});
  auto mask = MakeMask<unsigned char, 2>({2, 1}, {1, 1}, {1.0, 1.0});
  vexo::FeatureValueList features;
  vexo::CalculateFirstOrderStatistics<int, 2>(image, mask, features, {0.0, 1.0, 1, ""});
  const auto values = ByName(features);
  EXPECT_EQ(values.at("Range"), 4e9);
  EXPECT_EQ(values.at("Covered Image Intensity Range"), 1.0);
}

template <typename T>
class FirstOrderStatisticsPerPixelType : public ::testing::Test
{
};
using FirstOrderPixelTypes = ::testing::Types<char, unsigned char, short, unsigned short, int, unsigned int, float, double>;
TYPED_TEST_SUITE(FirstOrderStatisticsPerPixelType, FirstOrderPixelTypes);

TYPED_TEST(FirstOrderStatisticsPerPixelType, EveryInstanceGivesTheSameStatistics)
{
  // Values 1 2 3 under label 1 and 10 outside, in 2-D (2x2) and 3-D (2x2x1); bins [0,4) and [4,8].
  // Mean 2, N 3, range 2 over the image range 9; bins: centre 2 holds all three, so the mode is 2.
  const std::vector<TypeParam> values = {1, 2, 3, 10};
  const std::vector<unsigned char> labels = {1, 1, 1, 0};
  vexo::FeatureValueList features2D, features3D;
  vexo::CalculateFirstOrderStatistics<TypeParam, 2>(MakeItkImage<TypeParam, 2>({2, 2}, values, {1.0, 1.0}),
                                                    MakeMask<unsigned char, 2>({2, 2}, labels, {1.0, 1.0}),
                                                    features2D,
                                                    {0.0, 8.0, 2, ""});
  vexo::CalculateFirstOrderStatistics<TypeParam, 3>(MakeItkImage<TypeParam, 3>({2, 2, 1}, values, {1.0, 1.0, 1.0}),
                                                    MakeMask<unsigned char, 3>({2, 2, 1}, labels, {1.0, 1.0, 1.0}),
                                                    features3D,
                                                    {0.0, 8.0, 2, ""});
  for (const auto *features : {&features2D, &features3D})
  {
    const auto byName = ByName(*features);
    EXPECT_EQ(byName.at("Mean"), 2);
    EXPECT_EQ(byName.at("Unbiased Variance"), 1);                // (1 + 0 + 1) / 2
    EXPECT_EQ(byName.at("Number Of Voxels"), 3);
    EXPECT_EQ(byName.at("Minimum"), 1);
    EXPECT_EQ(byName.at("Maximum"), 3);
    EXPECT_EQ(byName.at("Sum"), 6);
    EXPECT_EQ(byName.at("Mode"), 2);                             // centre of [0,4)
    EXPECT_EQ(byName.at("Mode Probability"), 3);
    EXPECT_DOUBLE_EQ(byName.at("Covered Image Intensity Range"), 2.0 / 9); // (3 - 1) / (10 - 1)
  }
  EXPECT_EQ(ByName(features2D).at("Image Dimension"), 2);
  EXPECT_EQ(ByName(features3D).at("Image Dimension"), 3);
}

TEST(FirstOrderStatisticsComputation, RejectsUnusableMasksAndBinCounts)
{
  const std::array<unsigned int, 3> flat = {4, 4, 1};
  const std::vector<unsigned char> ones(32, 1), zeros(32, 0), twos(32, 2), flatOnes(16, 1);
  const struct
  {
    const char *what;
    vexo::Image::Pointer mask;
    int bins;
    std::string message;
  } cases[] = {
    {"no mask", nullptr, 256, vexo::FirstOrderNoMaskText},
    {"mask of zeros", MakeMask<unsigned char, 3>(Size3D, zeros, Spacing3D), 256, vexo::FirstOrderEmptyMaskText},
    {"mask of label 2 only", MakeMask<unsigned char, 3>(Size3D, twos, Spacing3D), 256, vexo::FirstOrderEmptyMaskText},
    {"mask one slice short", MakeMask<unsigned char, 3>(flat, flatOnes, Spacing3D), 256,
     std::string(vexo::FirstOrderMaskSizeText) + "4x4x1" + vexo::MaskSizeImageText + "4x4x2"},
    {"2-D mask", MakeMask<unsigned char, 2>({4, 4}, flatOnes, {0.5, 2.0}), 256,
     std::string(vexo::FirstOrderMaskSizeText) + "4x4" + vexo::MaskSizeImageText + "4x4x2"},
    {"no bins", MakeMask<unsigned char, 3>(Size3D, ones, Spacing3D), 0, std::string(vexo::FirstOrderBinsText) + "0"},
  };
  auto image = MakeItkImage<int, 3>(Size3D, IntValues, Spacing3D);
  for (const auto &c : cases)
  {
    vexo::FeatureValueList features = {{"earlier", 1.0}};
    try
    {
      vexo::CalculateFirstOrderStatistics<int, 3>(image, c.mask, features, {0.0, 256.0, c.bins, ""});
      ADD_FAILURE() << c.what << ": no exception";
    }
    catch (const vexo::Exception &e)
    {
      EXPECT_EQ(std::string(e.what()), c.message) << c.what;
    }
    EXPECT_EQ(features.size(), 1u) << c.what;
  }
}
