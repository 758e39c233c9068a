#include "vexogifcooccurencematrix2.h"

#include <gtest/gtest.h>

#include "featuretesthelpers.h"

#include <quolog.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "usany.h"
#include "vexomasksize.h"
#include "vexocooccurencefeaturevalues.h"
#include "vexoexception.h"
#include "vexoimagebridgeinstances.h"

namespace
{
  using vexo::FeatureValueList;
  using vexo::GIFCooccurenceMatrix2;
  using featuretest::ByName;

  using featuretest::MakeImage;

  // 4x4 vertical stripes (x fastest): columns 0 and 1 hold 1, columns 2 and 3 hold 2. With two bins
  // over the masked range 1..2, intensity 1 is bin 0 and intensity 2 bin 1.
  const std::vector<int> Stripes = {1, 1, 2, 2, 1, 1, 2, 2, 1, 1, 2, 2, 1, 1, 2, 2};
  vexo::Image::Pointer StripesImage() { return MakeImage<int, 2>({4, 4}, Stripes); }
  vexo::Image::Pointer FullMask2D() { return MakeImage<unsigned char, 2>({4, 4}, std::vector<unsigned char>(16, 1)); }

  GIFCooccurenceMatrix2::Pointer TwoBinFeature()
  {
    auto feature = GIFCooccurenceMatrix2::New();
    feature->SetBins(2);
    return feature;
  }

  const std::string Overall = "Co-occurenced Based Features::Overall ";
  const std::string Mean = "Co-occurenced Based Features::Mean ";
  const std::string Deviation = "Co-occurenced Based Features::Std.Dev. ";

  // The stripes' matrices with the four 2-D offsets at range 1 (the full mask):
  //   (0,-1), 12 vertical pairs, all within a stripe:      [[12, 0], [0, 12]] -> p = [[1/2, 0], [0, 1/2]]
  //   (-1,0), 12 horizontal pairs, 4 crossing the border:  [[ 8, 4], [4,  8]] -> p = [[1/3, 1/6], [1/6, 1/3]]
  //   (-1,-1) and (1,-1), 9 pairs each, 3 crossing:        [[ 6, 3], [3,  6]] -> the same p
  //   overall (sum):                                       [[32,10], [10, 32]] -> p = [[8/21, 5/42], [5/42, 8/21]]
  // For p = [[a, b], [b, a]] (2a + 2b = 1): both marginals are (1/2, 1/2), so Row Average 3/2, Row Variance 1/4,
  // Row Entropy 1; Contrast 2b; Correlation (A - 9/4) / (1/4) with A = 5a + 4b, i.e. 4a - 1; Sum Average 3;
  // Cluster Tendency 2a; Inverse Difference 2a + b; Joint Maximum a (for a > b).
  TEST(GIFCooccurenceMatrix2, StripesByHand)
  {
    const FeatureValueList list = TwoBinFeature()->CalculateFeatures(StripesImage(), FullMask2D());
    ASSERT_EQ(list.size(), 93u);
    EXPECT_EQ(list[0].first, Overall + "Joint Maximum");
    EXPECT_EQ(list[31].first, Mean + "Joint Maximum");
    EXPECT_EQ(list[62].first, Deviation + "Joint Maximum");
    EXPECT_EQ(list[92].first, Deviation + "Second Row-Column Entropy");
    const auto values = ByName(list);
    ASSERT_EQ(values.size(), 93u);

    const struct
    {
      std::string name;
      double value;
    } expected[] = {
      {Overall + "Joint Maximum", 8.0 / 21},
      {Overall + "Contrast", 5.0 / 21},                // 2 x 5/42
      {Overall + "Inverse Variance", 5.0 / 21},        // off-diagonal cells have d^2 = 1
      {Overall + "Angular Second Moment", 281.0 / 882}, // 2 (8/21)^2 + 2 (5/42)^2
      {Overall + "Correlation", 11.0 / 21},            // 4 x 8/21 - 1
      {Overall + "Autocorrelation", 50.0 / 21},        // 5 x 8/21 + 4 x 5/42
      {Overall + "Inverse Difference", 37.0 / 42},     // 16/21 + 5/42
      {Overall + "Cluster Tendency", 16.0 / 21},
      {Overall + "Cluster Shade", 0.0},                // t = -1 and +1 with equal mass
      {Overall + "Sum Average", 3.0},
      {Overall + "Row Average", 1.5},
      {Overall + "Row Entropy", 1.0},
      {Overall + "Difference Variance", 80.0 / 441},   // (5/21)^2 x 16/21 + (16/21)^2 x 5/21
      {Overall + "Joint Entropy", -(16.0 / 21) * std::log2(8.0 / 21) - (5.0 / 21) * std::log2(5.0 / 42)},
      // Over the offsets: three with a = 1/3, b = 1/6 and one with a = 1/2, b = 0.
      {Mean + "Contrast", 0.25},                       // (3 x 1/3 + 0) / 4
      {Mean + "Joint Maximum", 0.375},                 // (3 x 1/3 + 1/2) / 4
      {Mean + "Correlation", 0.5},                     // (3 x 1/3 + 1) / 4
      {Mean + "Row Average", 1.5},
      {Mean + "Sum Average", 3.0},
      {Deviation + "Contrast", std::sqrt(1.0 / 48)},   // mean square 1/12 minus 1/16
      {Deviation + "Joint Maximum", std::sqrt(1.0 / 192)}, // (3 (1/24)^2 + (1/8)^2) / 4
      {Deviation + "Correlation", std::sqrt(1.0 / 12)},    // (3 (1/6)^2 + (1/2)^2) / 4
      {Deviation + "Row Average", 0.0},                // equal everywhere: exactly 0, never NaN
      {Deviation + "Sum Average", 0.0},
    };
    for (const auto &e : expected)
      EXPECT_NEAR(values.at(e.name), e.value, 1e-12) << e.name;
    EXPECT_EQ(values.at(Deviation + "Row Average"), 0.0);
  }

  // Direction k from 2 to D + 1 keeps the offsets that do not move along axis k - 2; others keep all.
  struct DirectionCase
  {
    int direction;
    double overallContrast;
    double contrastDeviation;
  };

  TEST(GIFCooccurenceMatrix2, DirectionSelectsOffsets)
  {
    const DirectionCase cases[] = {
      {0, 5.0 / 21, std::sqrt(1.0 / 48)}, // all four offsets (see StripesByHand)
      {2, 0.0, 0.0},                      // only (0,-1): within the stripes
      {3, 1.0 / 3, 0.0},                  // only (-1,0): [[8,4],[4,8]]
      {4, 5.0 / 21, std::sqrt(1.0 / 48)}, // no third axis in 2-D: all kept
      {-1, 5.0 / 21, std::sqrt(1.0 / 48)},
    };
    for (const DirectionCase &c : cases)
    {
      auto feature = TwoBinFeature();
      feature->SetDirection(c.direction);
      const auto values = ByName(feature->CalculateFeatures(StripesImage(), FullMask2D()));
      EXPECT_NEAR(values.at(Overall + "Contrast"), c.overallContrast, 1e-12) << c.direction;
      EXPECT_NEAR(values.at(Deviation + "Contrast"), c.contrastDeviation, 1e-12) << c.direction;
    }
  }

  TEST(GIFCooccurenceMatrix2, DirectionSelectsOffsetsIn3D)
  {
    // A 2x2x2 volume of 1 + x: with two bins a pair is across (Contrast 1) exactly when its offset moves
    // along x, else within (Contrast 0). 9 of the 13 offsets move along x; of the 4 kept by direction 3
    // (none along y) and by direction 4 (none along z) 3 do; none of the 4 kept by direction 2 does.
    std::vector<int> volume;
    for (int v = 0; v < 8; ++v)
      volume.push_back(1 + v % 2);
    const auto image = MakeImage<int, 3>({2, 2, 2}, volume);
    const auto mask = MakeImage<unsigned char, 3>({2, 2, 2}, std::vector<unsigned char>(8, 1));
    const struct
    {
      int direction;
      double meanContrast;
    } cases[] = {{0, 9.0 / 13}, {2, 0.0}, {3, 0.75}, {4, 0.75}, {5, 9.0 / 13}, {-3, 9.0 / 13}, {1, 0.0}};
    for (const auto &c : cases)
    {
      auto feature = TwoBinFeature();
      feature->SetDirection(c.direction);
      const auto values = ByName(feature->CalculateFeatures(image, mask));
      EXPECT_NEAR(values.at(Mean + "Contrast"), c.meanContrast, 1e-12) << c.direction;
    }
  }

  TEST(GIFCooccurenceMatrix2, OneOffsetMeanIsItsValuesWithNaNAsZero)
  {
    // Direction 2 keeps only (0,-1): p = [[1/2,0],[0,1/2]], whose Correlation is 1 and whose values
    // equal the overall ones; the deviation over one offset is 0 everywhere.
    auto feature = TwoBinFeature();
    feature->SetDirection(2);
    const FeatureValueList list = feature->CalculateFeatures(StripesImage(), FullMask2D());
    ASSERT_EQ(list.size(), 93u);
    for (std::size_t k = 0; k < 31; ++k)
    {
      EXPECT_EQ(list[31 + k].second, list[k].second) << list[k].first;
      EXPECT_EQ(list[62 + k].second, 0.0) << list[62 + k].first;
    }
  }

  TEST(GIFCooccurenceMatrix2, RangeScalesTheOffsets)
  {
    // Range 2 pairs voxels two apart: (-2,0) gives 8 pairs across the stripes [[0,8],[8,0]], (0,-2) 8 pairs
    // within [[8,0],[0,8]], (-2,-2) and (2,-2) 4 pairs across each: overall [[8,16],[16,8]], Contrast 32/48.
    // Per offset the contrasts are 1, 0, 1, 1: mean 3/4, deviation sqrt(3/4 - 9/16).
    auto feature = TwoBinFeature();
    feature->SetRange(2.0);
    auto values = ByName(feature->CalculateFeatures(StripesImage(), FullMask2D()));
    EXPECT_NEAR(values.at(Overall + "Contrast"), 2.0 / 3, 1e-12);
    EXPECT_NEAR(values.at(Mean + "Contrast"), 0.75, 1e-12);
    EXPECT_NEAR(values.at(Deviation + "Contrast"), std::sqrt(3.0 / 16), 1e-12);

    // Range 1.5 truncates to the unit offsets: the range-1 values.
    feature->SetRange(1.5);
    values = ByName(feature->CalculateFeatures(StripesImage(), FullMask2D()));
    EXPECT_NEAR(values.at(Overall + "Contrast"), 5.0 / 21, 1e-12);
  }

  // A volume of one slice with only in-plane offsets sees the same pairs as the 2-D image.
  TEST(GIFCooccurenceMatrix2, OneSliceVolumeWithInPlaneOffsetsEqualsTheImage)
  {
    // A less regular image than the stripes, four intensities, a mask that leaves out two voxels.
    const std::vector<short> intensities = {1, 4, 2, 2, 3, 1, 4, 4, 2, 2, 3, 1, 1, 3, 4, 2};
    const std::vector<unsigned char> mask = {1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1};
    auto flat = GIFCooccurenceMatrix2::New();
    const FeatureValueList image = flat->CalculateFeatures(MakeImage<short, 2>({4, 4}, intensities),
                                                           MakeImage<unsigned char, 2>({4, 4}, mask));
    auto volume = GIFCooccurenceMatrix2::New();
    volume->SetDirection(4);
    const FeatureValueList slice = volume->CalculateFeatures(MakeImage<short, 3>({4, 4, 1}, intensities),
                                                             MakeImage<unsigned char, 3>({4, 4, 1}, mask));
    ASSERT_EQ(slice.size(), image.size());
    for (std::size_t k = 0; k < image.size(); ++k)
    {
      EXPECT_EQ(slice[k].first, image[k].first);
      if (std::isnan(image[k].second))
        EXPECT_TRUE(std::isnan(slice[k].second)) << slice[k].first;
      else
        EXPECT_DOUBLE_EQ(slice[k].second, image[k].second) << slice[k].first;
    }
    // Without the direction the volume's other nine offsets find no partner and weigh in with empty matrices.
    volume->SetDirection(0);
    const auto all = ByName(volume->CalculateFeatures(MakeImage<short, 3>({4, 4, 1}, intensities),
                                                      MakeImage<unsigned char, 3>({4, 4, 1}, mask)));
    EXPECT_NE(all.at(Mean + "Contrast"), ByName(image).at(Mean + "Contrast"));
  }

  TEST(GIFCooccurenceMatrix2, DirectionOneIsTheSingleOffsetAlongZ)
  {
    // Slice z=1 swaps the stripes' 1 and 2, so each of the 16 pairs along z crosses: [[0,16],[16,0]], Contrast 1.
    std::vector<int> volume = Stripes;
    for (int v : Stripes)
      volume.push_back(3 - v);
    const auto image = MakeImage<int, 3>({4, 4, 2}, volume);
    const auto mask = MakeImage<unsigned char, 3>({4, 4, 2}, std::vector<unsigned char>(32, 1));
    for (double range : {1.0, 2.0}) // the offset is not scaled by the range
    {
      auto feature = TwoBinFeature();
      feature->SetDirection(1);
      feature->SetRange(range);
      const auto values = ByName(feature->CalculateFeatures(image, mask));
      EXPECT_EQ(values.at(Overall + "Contrast"), 1.0) << range;
      EXPECT_EQ(values.at(Mean + "Contrast"), 1.0) << range;
      EXPECT_EQ(values.at(Deviation + "Contrast"), 0.0) << range;
    }

    // A 2-D image has no third axis.
    auto feature = TwoBinFeature();
    feature->SetDirection(1);
    try
    {
      feature->CalculateFeatures(StripesImage(), FullMask2D());
      FAIL() << "no exception for direction 1 in 2-D";
    }
    catch (const vexo::Exception &e)
    {
      EXPECT_STREQ(e.what(), vexo::CooccurenceDirectionOneText);
    }
  }

  // The same integer intensities in each of the eight pixel types give the values of int.
  template <typename T>
  class GIFCooccurenceMatrix2PixelTypes : public testing::Test
  {
  };
  using PixelTypes = testing::Types<char, unsigned char, short, unsigned short, int, unsigned int, float, double>;
  TYPED_TEST_SUITE(GIFCooccurenceMatrix2PixelTypes, PixelTypes);

  TYPED_TEST(GIFCooccurenceMatrix2PixelTypes, SameValuesAsInt)
  {
    const FeatureValueList reference = TwoBinFeature()->CalculateFeatures(StripesImage(), FullMask2D());
    const std::vector<TypeParam> typed(Stripes.begin(), Stripes.end());
    const FeatureValueList list = TwoBinFeature()->CalculateFeatures(MakeImage<TypeParam, 2>({4, 4}, typed), FullMask2D());
    ASSERT_EQ(list.size(), reference.size());
    for (std::size_t k = 0; k < list.size(); ++k)
      EXPECT_EQ(list[k].second, reference[k].second) << list[k].first;
    // The 3-D instance answers too: the stripes stacked twice, with only in-plane offsets, double the pairs.
    std::vector<TypeParam> stacked(typed);
    stacked.insert(stacked.end(), typed.begin(), typed.end());
    auto feature = TwoBinFeature();
    feature->SetDirection(4);
    const auto values = ByName(feature->CalculateFeatures(MakeImage<TypeParam, 3>({4, 4, 2}, stacked),
                                                          MakeImage<unsigned char, 3>({4, 4, 2}, std::vector<unsigned char>(32, 1))));
    EXPECT_NEAR(values.at(Overall + "Contrast"), 5.0 / 21, 1e-12);
  }

  // ----- errors

  TEST(GIFCooccurenceMatrix2, RefusesBadRangesBeforeTouchingTheQuantifier)
  {
    const double ranges[] = {0.5, 0.0, -1.0, -2.5, std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(), 2147483648.0};
    for (double range : ranges)
    {
      auto feature = TwoBinFeature();
      feature->SetRange(range);
      EXPECT_THROW(feature->CalculateFeatures(StripesImage(), FullMask2D()), vexo::Exception) << range;
      EXPECT_TRUE(feature->GetQuantifier().IsNull()) << range;
    }
    // The largest int is still a distance; nothing pairs that far.
    auto feature = TwoBinFeature();
    feature->SetRange(2147483647.0);
    EXPECT_EQ(ByName(feature->CalculateFeatures(StripesImage(), FullMask2D())).at(Overall + "Joint Maximum"), 0.0);
  }

  TEST(GIFCooccurenceMatrix2, RefusesMaskOfOtherSizeAndEmptyMask)
  {
    // With the mask ignored for the histogram, the quantifier does not look at the mask: the computation must.
    auto feature = TwoBinFeature();
    feature->SetIgnoreMask(true);
    try
    {
      feature->CalculateFeatures(StripesImage(), MakeImage<unsigned char, 2>({4, 3}, std::vector<unsigned char>(12, 1)));
      FAIL() << "no exception for a 4x3 mask";
    }
    catch (const vexo::Exception &e)
    {
      EXPECT_EQ(std::string(e.what()),
                std::string(vexo::CooccurenceMaskSizeText) + "4x3" + vexo::MaskSizeImageText + "4x4");
    }
    try
    {
      feature->CalculateFeatures(StripesImage(), MakeImage<unsigned char, 2>({4, 4}, std::vector<unsigned char>(16, 0)));
      FAIL() << "no exception for an empty mask";
    }
    catch (const vexo::Exception &e)
    {
      EXPECT_STREQ(e.what(), vexo::CooccurenceEmptyMaskText);
    }
  }

  // ----- parameter-driven runs

  ParameterMap SwitchedOn(const std::string &ranges = "")
  {
    ParameterMap parameter;
    parameter["cooccurence2"] = us::Any(false); // the key's presence counts, not its value
    parameter["cooc2::bins"] = us::Any(2);
    if (!ranges.empty())
      parameter["cooc2::range"] = us::Any(ranges);
    return parameter;
  }

  TEST(GIFCooccurenceMatrix2, RunsOnceForEveryRangeOnTheSecondMask)
  {
    auto feature = GIFCooccurenceMatrix2::New();
    const FeatureValueList before = {{"earlier", 1.0}};
    FeatureValueList list = before;
    // Not switched on: nothing happens.
    {
      quolog::ScopedCapture log;
      feature->CalculateFeaturesUsingParameters(StripesImage(), nullptr, FullMask2D(), list);
      EXPECT_TRUE(log.Messages().empty());
    }
    EXPECT_EQ(list, before);
    EXPECT_TRUE(feature->GetQuantifier().IsNull());

    feature->SetParameter(SwitchedOn("1;2"));
    quolog::ScopedCapture log;
    // The first mask is not read; an empty one would be refused.
    feature->CalculateFeaturesUsingParameters(StripesImage(),
                                              MakeImage<unsigned char, 2>({4, 4}, std::vector<unsigned char>(16, 0)),
                                              FullMask2D(), list);
    ASSERT_EQ(list.size(), 1u + 2 * 93);
    EXPECT_EQ(list[0], before[0]);
    EXPECT_EQ(list[1].first, Overall + "Joint Maximum");
    EXPECT_EQ(list[94].first, Overall + "Joint Maximum"); // the same names for both runs
    EXPECT_EQ(list[1 + 11].first, Overall + "Contrast");
    EXPECT_NEAR(list[1 + 11].second, 5.0 / 21, 1e-12); // range 1 (see StripesByHand)
    EXPECT_NEAR(list[94 + 11].second, 2.0 / 3, 1e-12); // range 2 (see RangeScalesTheOffsets)
    EXPECT_EQ(feature->GetRange(), 2.0);

    EXPECT_EQ(log.Text(), "Start calculating coocurence with range 1....\n"
                          "Finished calculating coocurence with range 1....\n"
                          "Start calculating coocurence with range 2....\n"
                          "Finished calculating coocurence with range 2....\n");
    for (const auto &message : log.Messages())
    {
      EXPECT_EQ(message.level, quolog::Info);
      EXPECT_EQ(message.function, "vexo::GIFCooccurenceMatrix2::CalculateFeaturesUsingParameters");
    }

    // Without a range option: one run at range 1.
    feature->SetParameter(SwitchedOn());
    FeatureValueList single;
    feature->CalculateFeaturesUsingParameters(StripesImage(), nullptr, FullMask2D(), single);
    ASSERT_EQ(single.size(), 93u);
    EXPECT_NEAR(single[11].second, 5.0 / 21, 1e-12);
    EXPECT_EQ(feature->GetRange(), 1.0);
  }

  TEST(GIFCooccurenceMatrix2, RangeOptionIsCheckedBeforeAnything)
  {
    // Each text holds one bad entry; the good ones before it must not run either.
    const char *texts[] = {"0.5", "1;0", "2;-1", "nan", "inf", "1;3000000000", "abc"};
    for (const char *text : texts)
    {
      auto feature = GIFCooccurenceMatrix2::New();
      feature->SetPrefix("P");
      ParameterMap parameter = SwitchedOn();
      parameter["P::cooc2::range"] = us::Any(std::string(text));
      feature->SetParameter(parameter);
      FeatureValueList list;
      quolog::ScopedCapture log;
      try
      {
        feature->CalculateFeaturesUsingParameters(StripesImage(), nullptr, FullMask2D(), list);
        ADD_FAILURE() << "no exception for " << text;
      }
      catch (const vexo::Exception &e)
      {
        EXPECT_EQ(std::string(e.what()).rfind(std::string("Option \"P::cooc2::range\": ") + vexo::CooccurenceRangeRuleText, 0), 0u)
          << e.what();
      }
      EXPECT_TRUE(list.empty()) << text;
      EXPECT_TRUE(log.Messages().empty()) << text;
      EXPECT_TRUE(feature->GetQuantifier().IsNull()) << text;
    }
  }

  // ----- names, options and object plumbing

  TEST(GIFCooccurenceMatrix2, EncodingCarriesTheRange)
  {
    auto feature = TwoBinFeature();
    feature->SetEncodeParameters(true);
    feature->SetRange(1.5);
    const FeatureValueList list = feature->CalculateFeatures(StripesImage(), FullMask2D());
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(feature->GetCurrentFeatureEncoding(), feature->QuantifierParameterString() + "_Range-1.5");
    EXPECT_EQ(list[0].first, "Co-occurenced Based Features::" + feature->GetCurrentFeatureEncoding() +
                               "::Overall Joint Maximum");
    feature->SetRange(1.0 / 3);
    EXPECT_EQ(feature->GetCurrentFeatureEncoding(), feature->QuantifierParameterString() + "_Range-0.333333");
  }

  TEST(GIFCooccurenceMatrix2, NamesOptionsAndHierarchy)
  {
    auto feature = GIFCooccurenceMatrix2::New();
    EXPECT_EQ(feature->GetShortName(), "cooc2");
    EXPECT_EQ(feature->GetLongName(), "cooccurence2");
    EXPECT_EQ(feature->GetFeatureClassName(), "Co-occurenced Based Features");
    EXPECT_STREQ(feature->GetNameOfClass(), "GIFCooccurenceMatrix2");
    EXPECT_EQ(feature->GetRange(), 1.0);
    EXPECT_TRUE(feature->GetFeatureNames().empty());
    const auto hierarchy = feature->GetClassHierarchy();
    ASSERT_GE(hierarchy.size(), 2u);
    EXPECT_EQ(hierarchy[0], "GIFCooccurenceMatrix2");
    EXPECT_EQ(hierarchy[1], "AbstractGlobalImageFeature");

    feature->SetPrefix("P");
    vexoCommandLineParser parser;
    feature->AddArguments(parser);
    const auto arguments = parser.getArgumentList();
    ASSERT_EQ(arguments.size(), 8u); // the switch, the range and the six quantifier options
    const struct
    {
      const char *longName, *shortName;
      int type;
      const char *label, *help;
    } expected[] = {
      {"cooccurence2", "P::cooc2", 1, "Use Co-occurence matrix", "calculates Co-occurence based features (new implementation)"},
      {"P::cooc2::range", "P::cooc2::range", 0, "Cooc 2 Range", "Define the range that is used (Semicolon-separated)"},
    };
    for (std::size_t k = 0; k < 2; ++k)
    {
      EXPECT_EQ(us::any_cast<std::string>(arguments[k].at("longarg")), expected[k].longName);
      EXPECT_EQ(us::any_cast<std::string>(arguments[k].at("shortarg")), expected[k].shortName);
      EXPECT_EQ(us::any_cast<int>(arguments[k].at("valuetype")), expected[k].type);
      EXPECT_EQ(us::any_cast<std::string>(arguments[k].at("arglabel")), expected[k].label);
      EXPECT_EQ(us::any_cast<std::string>(arguments[k].at("arghelp")), expected[k].help);
      EXPECT_TRUE(arguments[k].at("defaultvalue").Empty());
      EXPECT_TRUE(us::any_cast<bool>(arguments[k].at("optional")));
    }
    EXPECT_EQ(us::any_cast<std::string>(arguments[2].at("longarg")), "P::cooc2::minimum");
  }

  TEST(GIFCooccurenceMatrix2, SetRangeMarksChangesAndCloneIsFresh)
  {
    auto feature = GIFCooccurenceMatrix2::New();
    const auto time = feature->GetMTime();
    feature->SetRange(1.0);
    EXPECT_EQ(feature->GetMTime(), time);
    feature->SetRange(std::numeric_limits<double>::quiet_NaN());
    EXPECT_GT(feature->GetMTime(), time);
    const auto nanTime = feature->GetMTime();
    feature->SetRange(std::numeric_limits<double>::quiet_NaN()); // NaN never equals NaN
    EXPECT_GT(feature->GetMTime(), nanTime);

    feature->SetRange(3.0);
    feature->SetBins(8);
    GIFCooccurenceMatrix2::Pointer clone = feature->Clone();
    ASSERT_TRUE(clone.IsNotNull());
    EXPECT_NE(clone.GetPointer(), feature.GetPointer());
    EXPECT_EQ(clone->GetRange(), 1.0);
    EXPECT_EQ(clone->GetBins(), 256);

    // The object starts with one reference of its own, which the smart pointer takes over.
    GIFCooccurenceMatrix2::Pointer copy = new GIFCooccurenceMatrix2(*feature);
    copy->UnRegister();
    EXPECT_EQ(copy->GetRange(), 3.0);
    EXPECT_EQ(copy->GetBins(), 8);
  }
} // namespace
