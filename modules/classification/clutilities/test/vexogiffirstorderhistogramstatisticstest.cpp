/*
 * Checks first-order statistics taken from a histogram against 46 values worked by hand for one
 * 3x3 picture. FixedRangeFeature() sets up the four-bin histogram, and ExpectValues() compares a
 * result list with the expected one by position, name and value. The same picture goes through the
 * class directly, in each supported pixel type, as a volume, and through the parameter map, and
 * has to give the same numbers each time. Other tests cover voxels that fall in no bin, inputs
 * that are refused, and the range chosen when no limits are set.
 */
#include "vexogiffirstorderhistogramstatistics.h"

#include <gtest/gtest.h>

#include "featuretesthelpers.h"

#include <quolog.h>

#include <cmath>
#include <limits>
#include <map>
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
  using vexo::GIFFirstOrderHistogramStatistics;

  // Used as a voxel value: it lies in no bin and loses every comparison, so it can't become an
  // extreme.
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  const std::string Prefix = "First Order Histogram::";

  /** A feature whose histogram has `bins` bins from `minimum` to `maximum`. */
  GIFFirstOrderHistogramStatistics::Pointer FixedRangeFeature(double minimum, double maximum, int bins)
  {
    // Each limit counts only together with its use flag. With 0, 4 and 4 the bins are one
    // intensity wide, which all the hand-worked numbers rely on.
    auto feature = GIFFirstOrderHistogramStatistics::New();
    feature->SetMinimumIntensity(minimum);
    feature->SetUseMinimumIntensity(true);
    feature->SetMaximumIntensity(maximum);
    feature->SetUseMaximumIntensity(true);
    feature->SetBins(bins);
    return feature;
  }

  // A 3x3 image: label 1 holds 0, 1, 1, 2, 3; the label-2 voxels (100, 50) and the outside ones change nothing.
  const std::vector<int> Picture = {0, 1, 1, 2, 3, 100, 50, 7, 8};
  // Only the value 1 selects a voxel for the statistics; 2 is treated like 0 there.
  const std::vector<unsigned char> PictureMask = {1, 1, 1, 1, 1, 2, 2, 0, 0};

  // Four bins of width 1 from 0 to 4, centres 0.5 .. 3.5, counts 1, 2, 1, 1 of N = 5, shares .2, .4, .2, .2.
  // Mean 1.9 (position 1.4), deviations -1.4, -.4, .6, 1.6 in values and positions alike: variance 1.04,
  // third moment .288, fourth 2.1152, mean absolute deviation .88 (all bins are robust, so also the robust one).
  // Median: bins are added while the running count is at most 5 / 2 = 2: bin 1, 1.5. Quantiles interpolate in
  // their bin: P10 0 + (.1 / .2) = .5, P25 1 + (.05 / .4) = 1.125, P75 3 - (.05 / .2) = 2.75, P90 4 - (.1 / .2) = 3.5.
  // Gradients 1, 0, -.5, 0.
  const double Sd = std::sqrt(1.04);
  // Three bins hold a share of .2 and one holds .4, which gives about 1.922 bits.
  const double Entropy = -(3 * 0.2 * std::log2(0.2) + 0.4 * std::log2(0.4));
  // The order is that of the name table. Further steps: the quartile range is 2.75 - 1.125 = 1.625
  // and its dispersion 1.625 / (2.75 + 1.125); the median absolute deviation is .2 * 1 + .2 * 1 +
  // .2 * 2 = .8; uniformity is 3 * .04 + .16 = .28. The index rows count bins from 1, so the mean
  // position 1.4 becomes 2.4 and the mode, bin 1, becomes 2. The largest gradient, 1, is in the
  // first bin and the smallest, -.5, in the third.
  const std::vector<double> PictureValues = {
    1.9, 1.04, 0.288 / (Sd * 1.04), 2.1152 / (1.04 * 1.04) - 3, 1.5, 0, 0.5, 3.5, 3, 1.5,   // Mean .. Mode Value
    1.625, 3, 0.88, 0.88, 0.8, Sd / 1.9, 1.625 / 3.875, Entropy, 0.28, 1.9,                 // .. Robust Mean Value
    2.4, 1.04, 0.288 / (Sd * 1.04), 2.1152 / (1.04 * 1.04) - 3, 2, 1, 1, 4, 4, 2,             // Mean .. Mode Index
    1, 3, 0.88, 0.88, 0.8, Sd / 2.4, 0.2, Entropy, 0.28,                                     // .. Uniformity Index
    1, 1, -0.5, 3, 1.4, 4, 1};                                                               // gradients .. Bin Size

  // Needs one expected value per name, in table order. The size assertion leaves only this helper,
  // not the test that called it.
  void ExpectValues(const FeatureValueList &list, const std::vector<double> &expected)
  {
    ASSERT_EQ(list.size(), vexo::NumberOfFirstOrderHistogramValues);
    for (std::size_t k = 0; k < list.size(); ++k)
    {
      EXPECT_EQ(list[k].first, Prefix + vexo::FirstOrderHistogramNames[k]);
      // The tolerance is relative above 1 and absolute below, so that an expected 0 can still be
      // compared: 4 may be off by 4e-12, 0 by 1e-12.
      EXPECT_NEAR(list[k].second, expected[k], 1e-12 * std::max(1.0, std::abs(expected[k]))) << list[k].first;
    }
  }

  TEST(GIFFirstOrderHistogramStatistics, TwoLabelPictureByHand)
  {
    const auto list = FixedRangeFeature(0, 4, 4)->CalculateFeatures(MakeImage<short, 2>({3, 3}, Picture),
                                                                     MakeImage<unsigned char, 2>({3, 3}, PictureMask));
    ExpectValues(list, PictureValues);
    // ExpectValues() takes the names from the library's own table, so a wrong name there would
    // pass it. These literals pin the first and the last two.
    EXPECT_EQ(list[0].first, "First Order Histogram::Mean Value");
    EXPECT_EQ(list[44].first, "First Order Histogram::Number of Bins");
    EXPECT_EQ(list[45].first, "First Order Histogram::Bin Size");
  }

  template <typename T>
  class GIFFirstOrderHistogramPixelTypes : public testing::Test
  {
  };
  using PixelTypes = testing::Types<char, unsigned char, short, unsigned short, int, unsigned int, float, double>;
  TYPED_TEST_SUITE(GIFFirstOrderHistogramPixelTypes, PixelTypes);

  // The largest voxel value, 100, fits even a signed char, so no type changes the picture.
  TYPED_TEST(GIFFirstOrderHistogramPixelTypes, SameValuesInEveryType)
  {
    ExpectValues(FixedRangeFeature(0, 4, 4)->CalculateFeatures(MakeImage<TypeParam, 2>({3, 3}, Picture),
                                                               MakeImage<unsigned char, 2>({3, 3}, PictureMask)),
                 PictureValues);
    // The same nine voxels in the same order, as a volume one voxel thick in the second axis and
    // with a mask of another pixel type.
    ExpectValues(FixedRangeFeature(0, 4, 4)->CalculateFeatures(MakeImage<TypeParam, 3>({3, 1, 3}, Picture),
                                                               MakeImage<short, 3>({3, 1, 3}, PictureMask)),
                 PictureValues);
  }

  // A voxel above the range and a NaN voxel count in N but in no bin; only the first is an extreme.
  // Counts 0, 1, 1, 0 of N = 4: shares .25, mean (1.5 + 2.5) / 4 = 1, uniformity .125.
  TEST(GIFFirstOrderHistogramStatistics, VoxelsInNoBinCountInN)
  {
    const auto values = ByName(FixedRangeFeature(0, 4, 4)->CalculateFeatures(
      MakeImage<float, 2>({4, 1}, std::vector<double>{1, NaN, 2, 10}),
      MakeImage<unsigned char, 2>({4, 1}, std::vector<unsigned char>{1, 1, 1, 1})));
    // The shares add up to only .5, as two of the four voxels are in no bin. The mean is therefore
    // not scaled up, and lies below both occupied bin centres.
    EXPECT_DOUBLE_EQ(values.at(Prefix + "Mean Value"), 1.0);
    EXPECT_DOUBLE_EQ(values.at(Prefix + "Uniformity Value"), 0.125);
    EXPECT_EQ(values.at(Prefix + "Minimum Value"), 1.0);
    EXPECT_EQ(values.at(Prefix + "Maximum Value"), 10.0);
    EXPECT_EQ(values.at(Prefix + "Range Value"), 9.0);
    EXPECT_EQ(values.at(Prefix + "Maximum Index"), 5.0); // one past the last bin, counted from 1
    // The smallest value, 1, falls in bin 1, which is 2 when counted from 1.
    EXPECT_EQ(values.at(Prefix + "Minimum Index"), 2.0);

    // No voxel in any bin: no mode, every share 0.
    const auto outside = ByName(FixedRangeFeature(0, 4, 4)->CalculateFeatures(
      MakeImage<float, 2>({2, 1}, std::vector<double>{10, 11}), MakeImage<unsigned char, 2>({2, 1}, std::vector<unsigned char>{1, 1})));
    // The mode value is a plain 0 here and not .5, the centre of the first bin, while the index
    // still reads as the first bin.
    EXPECT_EQ(outside.at(Prefix + "Mode Value"), 0.0);
    EXPECT_EQ(outside.at(Prefix + "Mode Index"), 1.0);
    EXPECT_EQ(outside.at(Prefix + "Mean Value"), 0.0);
    EXPECT_EQ(outside.at(Prefix + "Uniformity Value"), 0.0);
  }

  TEST(GIFFirstOrderHistogramStatistics, RefusedInputsAppendNothing)
  {
    const auto image = MakeImage<short, 2>({3, 3}, Picture);
    vexo::FirstOrderHistogramSettings settings;
    settings.minimum = 0;
    settings.maximum = 4;
    settings.bins = 4;
    // The function takes a typed ITK image, while the mask is passed in its untyped form.
    auto typed = vexo::ToItkImage<itk::Image<short, 2>>(image.GetPointer());
    // The entry shows at the end that no refused call added to the list or cleared it.
    FeatureValueList list = {{"earlier", 1.0}};

    // A mask with values 2 and 0 only.
    try
    {
      vexo::CalculateFirstOrderHistogramFeatures(typed.GetPointer(), MakeImage<unsigned char, 2>({3, 3}, std::vector<int>{2, 2, 0, 0, 0, 0, 0, 0, 0}),
                                                 list, settings);
      // ADD_FAILURE records the failure and goes on, so the remaining refusals are still tried.
      ADD_FAILURE() << "no exception for a mask without label 1";
    }
    catch (const vexo::Exception &e)
    {
      EXPECT_STREQ(e.GetDescription(), vexo::FirstOrderHistogramEmptyMaskText);
    }
    try
    {
      // Nine voxels again, with the same values, but laid out as 9x1: the check compares the
      // extent along each axis, not the number of voxels.
      vexo::CalculateFirstOrderHistogramFeatures(typed.GetPointer(), MakeImage<unsigned char, 2>({9, 1}, PictureMask), list,
                                                 settings);
      ADD_FAILURE() << "no exception for a mask of another size";
    }
    catch (const vexo::Exception &e)
    {
      EXPECT_EQ(std::string(e.GetDescription()),
                std::string(vexo::FirstOrderHistogramMaskSizeText) + "9x1" + vexo::MaskSizeImageText + "3x3");
    }
    EXPECT_THROW(vexo::CalculateFirstOrderHistogramFeatures(typed.GetPointer(), nullptr, list, settings), vexo::Exception);
    // The mask is valid again, which leaves the bin count as the only cause. This case comes last
    // because the calls above need usable settings.
    settings.bins = 0;
    EXPECT_THROW(vexo::CalculateFirstOrderHistogramFeatures(typed.GetPointer(), MakeImage<unsigned char, 2>({3, 3}, PictureMask),
                                                            list, settings),
                 vexo::Exception);
    EXPECT_EQ(list.size(), 1u);
  }

  TEST(GIFFirstOrderHistogramStatistics, RunsFromItsOptionsOnTheSecondMask)
  {
    auto feature = GIFFirstOrderHistogramStatistics::New();
    const auto image = MakeImage<short, 2>({3, 3}, Picture);
    // A mask without label 1 is refused with an exception, so a run that succeeds can't have used
    // this one.
    const auto emptyMask = MakeImage<unsigned char, 2>({3, 3}, std::vector<unsigned char>(9, 0));
    const auto mask = MakeImage<unsigned char, 2>({3, 3}, PictureMask);
    FeatureValueList list = {{"earlier", 1.0}};
    {
      // The inner scope ends this capture before the next one starts. Without parameters the call
      // neither logs nor appends.
      quolog::ScopedCapture log;
      feature->CalculateFeaturesUsingParameters(image, emptyMask, mask, list);
      EXPECT_TRUE(log.Messages().empty());
      EXPECT_EQ(list.size(), 1u);
    }

    // The switch works by the presence of its key, even with the value false. The other keys carry
    // the short name as prefix, and 0 and 4 are exact as floats, so the hand-worked values still
    // hold.
    feature->SetParameter({{"first-order-histogram", us::Any(false)},
                           {"foh::minimum", us::Any(0.0f)},
                           {"foh::maximum", us::Any(4.0f)},
                           {"foh::bins", us::Any(4)}});
    quolog::ScopedCapture log;
    feature->CalculateFeaturesUsingParameters(image, emptyMask, mask, list);
    // The earlier entry and 46 values; the first is cut off before the comparison below.
    ASSERT_EQ(list.size(), 47u);
    EXPECT_EQ(list[0].first, "earlier");
    ExpectValues(FeatureValueList(list.begin() + 1, list.end()), PictureValues);
    EXPECT_EQ(log.Text(), std::string(vexo::FirstOrderHistogramStartText) + "\n" + vexo::FirstOrderHistogramFinishedText + "\n");
    for (const auto &message : log.Messages())
      EXPECT_EQ(message.function, "vexo::GIFFirstOrderHistogramStatistics::CalculateFeaturesUsingParameters");
  }

  // Without quantifier settings the histogram spans the masked voxels (above 0) in 256 bins.
  TEST(GIFFirstOrderHistogramStatistics, DefaultHistogramSpansTheMaskedRange)
  {
    const auto values = ByName(GIFFirstOrderHistogramStatistics::New()->CalculateFeatures(
      MakeImage<short, 2>({3, 3}, Picture), MakeImage<unsigned char, 2>({3, 3}, PictureMask)));
    EXPECT_EQ(values.at(Prefix + "Number of Bins"), 256.0);
    // The range takes in every voxel with a mask value above 0, so the label-2 voxel of 100 sets
    // the upper end: 0 to 100 in 256 bins. The statistics still use label 1 only, whose maximum is
    // 3.
    EXPECT_DOUBLE_EQ(values.at(Prefix + "Bin Size"), 100.0 / 256);
    EXPECT_EQ(values.at(Prefix + "Maximum Value"), 3.0);
  }

  TEST(GIFFirstOrderHistogramStatistics, NamesOptionsAndEncoding)
  {
    auto feature = FixedRangeFeature(0, 4, 4);
    EXPECT_EQ(feature->GetShortName(), "foh");
    EXPECT_EQ(feature->GetLongName(), "first-order-histogram");
    EXPECT_EQ(feature->GetFeatureClassName(), "First Order Histogram");
    EXPECT_STREQ(feature->GetNameOfClass(), "GIFFirstOrderHistogramStatistics");
    EXPECT_EQ(feature->GetClassHierarchy().at(0), "GIFFirstOrderHistogramStatistics");
    EXPECT_EQ(feature->GetClassHierarchy().at(1), "AbstractGlobalImageFeature");
    EXPECT_TRUE(feature->GetFeatureNames().empty());

    // With encoding on, the quantifier's parameters are placed between the class name and the
    // statistic's name in each entry.
    feature->SetEncodeParameters(true);
    const auto list = feature->CalculateFeatures(MakeImage<short, 2>({3, 3}, Picture), MakeImage<unsigned char, 2>({3, 3}, PictureMask));
    EXPECT_EQ(feature->GetCurrentFeatureEncoding(), feature->QuantifierParameterString());
    EXPECT_EQ(list.at(0).first, Prefix + feature->QuantifierParameterString() + "::Mean Value");

    // The prefix goes in front of the short option and of the quantifier's options. The long name
    // of the switch stays bare, since it is the key looked up in the parameters.
    feature->SetPrefix("P");
    vexoCommandLineParser parser;
    feature->AddArguments(parser);
    const auto arguments = parser.getArgumentList();
    ASSERT_EQ(arguments.size(), 7u); // the six quantifier options, then the switch
    EXPECT_EQ(us::any_cast<std::string>(arguments[0].at("longarg")), "P::foh::minimum");
    EXPECT_EQ(us::any_cast<std::string>(arguments[5].at("shortarg")), "P::foh::ignore-mask");
    EXPECT_EQ(us::any_cast<std::string>(arguments[6].at("longarg")), "first-order-histogram");
    EXPECT_EQ(us::any_cast<std::string>(arguments[6].at("shortarg")), "P::foh");
    EXPECT_EQ(us::any_cast<int>(arguments[6].at("valuetype")), 1);
    EXPECT_EQ(us::any_cast<std::string>(arguments[6].at("arglabel")), "Use Histogram based First order features");
    EXPECT_EQ(us::any_cast<std::string>(arguments[6].at("arghelp")), "calculates first order features based on a histogram");
    EXPECT_TRUE(arguments[6].at("defaultvalue").Empty());
    EXPECT_TRUE(us::any_cast<bool>(arguments[6].at("optional")));
  }
} // namespace
