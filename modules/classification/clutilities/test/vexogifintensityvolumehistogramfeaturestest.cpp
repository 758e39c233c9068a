#include "vexogifintensityvolumehistogramfeatures.h"

#include <gtest/gtest.h>

#include "featuretesthelpers.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "usany.h"
#include "vexoaccessbyitkexception.h"
#include "vexoexception.h"
#include "vexoimagebridgeinstances.h"
#include "vexomasksize.h"

namespace
{
  using featuretest::MakeImage;
  using vexo::FeatureValueList;
  using vexo::GIFIntensityVolumeHistogramFeatures;

  constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
  const std::string Prefix = "Intensity Volume Histogram::";

  /** A class whose quantifier bins [minimum, maximum) into `bins` bins without reading the voxels. */
  GIFIntensityVolumeHistogramFeatures::Pointer WithBins(double minimum, double maximum, int bins)
  {
    auto feature = GIFIntensityVolumeHistogramFeatures::New();
    feature->SetMinimumIntensity(minimum);
    feature->SetUseMinimumIntensity(true);
    feature->SetMaximumIntensity(maximum);
    feature->SetUseMaximumIntensity(true);
    feature->SetBins(bins);
    return feature;
  }

  bool Same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b || std::abs(a - b) < 1e-12; }

  struct HistogramCase
  {
    const char *name;
    std::vector<double> values; // eight voxels, all masked
    double minimum, maximum;
    int bins;
    std::vector<double> expected; // the seven values in order
  };

  const HistogramCase HistogramCases[] = {
    // Bins of size 1 from 0; counts 4, 2, 1, 1: V = 1, 0.5, 0.25, 0.125. J = ceil(0.4) = 1, K = floor(3.6) = 3.
    // The top bin already exceeds 0.1: the centre of the bin above the last, 4.5; V[0] = 1 > 0.9 gives the
    // centre of bin 1, 1.5. Area (1.5 + 0.75 + 0.375) / 2 / 3 = 0.4375.
    {"FourBins", {0.5, 0.5, 0.5, 0.5, 1.5, 1.5, 2.5, 3.5}, 0.0, 4.0, 4, {0.5, 0.125, 4.5, 1.5, 0.375, 3.0, 0.4375}},
    // Ten bins of size 1, every voxel in bin 2, below the top bin: V = 1 up to bin 2, 0 above.
    // J = 1, K = 9: fractions 1 and 0. Both thresholds are first exceeded at bin 2: both intensities are the
    // centre of bin 3, 3.5. Area (1 + 1 + 0.5) / 9.
    {"AllInOneBin", {2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5}, 0.0, 10.0, 10, {1.0, 0.0, 3.5, 3.5, 1.0, 0.0, 2.5 / 9}},
    // Two bins: J = K = 1, so both fractions are V[1] = 0.5 and their difference is 0. Area (1 + 0.5) / 2.
    {"TwoBins", {0, 0, 0, 0, 1.5, 1.5, 1.5, 1.5}, 0.0, 2.0, 2, {0.5, 0.5, 2.5, 1.5, 0.0, 1.0, 0.75}},
  };

  class GIFIntensityVolumeHistogramCases : public testing::TestWithParam<HistogramCase>
  {
  };

  // The same values from a 2-D float image and a 3-D double image.
  TEST_P(GIFIntensityVolumeHistogramCases, SevenValues)
  {
    const HistogramCase &c = GetParam();
    const auto mask2D = MakeImage<unsigned char, 2, int>({4, 2}, {1, 1, 2, 1, 3, 1, 1, 1}); // any non-zero value counts
    const auto mask3D = MakeImage<unsigned char, 3, int>({2, 2, 2}, {1, 1, 1, 1, 1, 1, 1, 255});
    for (const auto &[image, mask] : {std::make_pair(MakeImage<float, 2, double>({4, 2}, c.values), mask2D),
                                      std::make_pair(MakeImage<double, 3, double>({2, 2, 2}, c.values), mask3D)})
    {
      const FeatureValueList list = WithBins(c.minimum, c.maximum, c.bins)->CalculateFeatures(image, mask);
      ASSERT_EQ(list.size(), 7u);
      for (std::size_t i = 0; i < 7; ++i)
      {
        EXPECT_EQ(list[i].first, Prefix + vexo::IntensityVolumeHistogramFeatureNames[i]);
        EXPECT_PRED2(Same, list[i].second, c.expected[i]) << list[i].first;
      }
    }
  }

  INSTANTIATE_TEST_SUITE_P(Cases, GIFIntensityVolumeHistogramCases, testing::ValuesIn(HistogramCases),
                           [](const auto &info) { return std::string(info.param.name); });

  TEST(GIFIntensityVolumeHistogramFeatures, EmptyMaskAndTooFewBins)
  {
    const auto image = MakeImage<short>({4, 2}, std::vector<short>{0, 1, 2, 3, 0, 1, 2, 3});
    const auto empty = MakeImage<unsigned char>({4, 2}, std::vector<unsigned char>(8, 0));
    const FeatureValueList list = WithBins(0, 4, 4)->CalculateFeatures(image, empty);
    const std::vector<double> expected = {NaN, NaN, -1.0, -1.0, NaN, 0.0, NaN};
    ASSERT_EQ(list.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i)
      EXPECT_PRED2(Same, list[i].second, expected[i]) << list[i].first;

    const auto full = MakeImage<unsigned char>({4, 2}, std::vector<unsigned char>(8, 1));
    try
    {
      WithBins(0, 4, 1)->CalculateFeatures(image, full);
      FAIL() << "no exception for one bin";
    }
    catch (const vexo::Exception &e)
    {
      EXPECT_EQ(std::string(e.GetDescription()), std::string(vexo::IntensityVolumeHistogramBinsText) + "1");
    }
  }

  TEST(GIFIntensityVolumeHistogramFeatures, MissingMaskOrMaskOfAnotherSizeFails)
  {
    const auto image = MakeImage<short>({4, 2}, std::vector<short>(8, 1));
    EXPECT_THROW(WithBins(0, 4, 4)->CalculateFeatures(image, nullptr), vexo::Exception);
    try
    {
      WithBins(0, 4, 4)->CalculateFeatures(image, MakeImage<unsigned char>({2, 4}, std::vector<unsigned char>(8, 1)));
      FAIL() << "no exception for a mask of another size";
    }
    catch (const vexo::Exception &e)
    {
      EXPECT_EQ(std::string(e.GetDescription()),
                std::string(vexo::IntensityVolumeHistogramMaskSizeText) + "2x4" + vexo::MaskSizeImageText + "4x2");
    }
  }

  // Switched off, nothing is read: not even an image that the dispatch refuses.
  TEST(GIFIntensityVolumeHistogramFeatures, ParametersRunOnlyWithTheSwitch)
  {
    const auto fourD = MakeImage<short, 4>({2, 2, 2, 2}, std::vector<short>(16, 1));
    auto feature = GIFIntensityVolumeHistogramFeatures::New();
    FeatureValueList list = {{"earlier", 1.0}};
    feature->SetParameter({{"ivoh::bins", us::Any(4)}});
    feature->CalculateFeaturesUsingParameters(fourD, fourD, fourD, list);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_TRUE(feature->GetQuantifier().IsNull());

    const auto image = MakeImage<short>({4, 2}, std::vector<short>{0, 1, 2, 3, 0, 1, 2, 3});
    const auto mask = MakeImage<unsigned char>({4, 2}, std::vector<unsigned char>(8, 1));
    // Any value of the switch counts; without quantifier options the base's 256 bins apply.
    feature->SetParameter({{"intensity-volume-histogram", us::Any(false)}});
    feature->CalculateFeaturesUsingParameters(image, mask, nullptr, list);
    ASSERT_EQ(list.size(), 8u);
    EXPECT_EQ(list[0].first, "earlier");
    EXPECT_EQ(list[1].first, Prefix + "Volume fraction at 0.10 intensity");
    EXPECT_EQ(feature->GetQuantifier()->GetBins(), 256u);

    // Without a bin count or size in force the class's own default is 1000 bins.
    feature->SetParameter({{"intensity-volume-histogram", us::Any()}, {"ivoh::ignore-global-histogram", us::Any(true)}});
    feature->CalculateFeaturesUsingParameters(image, mask, nullptr, list);
    EXPECT_EQ(feature->GetQuantifier()->GetBins(), 1000u);
    EXPECT_EQ(list.size(), 15u);

    feature->SetParameter({{"intensity-volume-histogram", us::Any()}});
    EXPECT_THROW(feature->CalculateFeaturesUsingParameters(fourD, fourD, nullptr, list), vexo::AccessByItkException);
    EXPECT_EQ(list.size(), 15u);
  }

  TEST(GIFIntensityVolumeHistogramFeatures, NamesAndEncoding)
  {
    auto feature = WithBins(0, 4, 4);
    EXPECT_STREQ(feature->GetNameOfClass(), "GIFIntensityVolumeHistogramFeatures");
    EXPECT_EQ(feature->GetClassHierarchy().front(), "GIFIntensityVolumeHistogramFeatures");
    EXPECT_EQ(feature->GetLongName(), "intensity-volume-histogram");
    EXPECT_EQ(feature->GetOptionPrefix(), "ivoh");
    EXPECT_TRUE(feature->GetFeatureNames().empty());
    EXPECT_EQ(feature->GetCurrentFeatureEncoding(), feature->QuantifierParameterString());

    feature->SetEncodeParameters(true);
    const FeatureValueList list = feature->CalculateFeatures(
      MakeImage<short>({2, 1}, std::vector<short>{1, 2}), MakeImage<unsigned char>({2, 1}, std::vector<unsigned char>{1, 1}));
    ASSERT_EQ(list.size(), 7u);
    EXPECT_EQ(list[6].first, Prefix + feature->QuantifierParameterString() + "::Area under IVH curve");

    EXPECT_EQ(feature->Clone()->GetBins(), 256);
  }
} // namespace
