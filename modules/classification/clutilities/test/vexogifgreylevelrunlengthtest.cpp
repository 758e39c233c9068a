#include "vexogifgreylevelrunlength.h"

#include <gtest/gtest.h>

#include "featuretesthelpers.h"

#include <quolog.h>

#include <cstdint>
#include <string>
#include <vector>

#include "usany.h"
#include "vexomasksize.h"
#include "vexoaccessbyitkexception.h"
#include "vexoexception.h"
#include "vexoimagebridgeinstances.h"

namespace
{
  using vexo::FeatureValueList;
  using vexo::GIFGreyLevelRunLength;
  using featuretest::ByName;

  using featuretest::MakeImage;

  const std::vector<int> Row = {1, 1, 1, 2, 2, 1, 1, 1};
  vexo::Image::Pointer RowImage() { return MakeImage<int>({8, 1}, Row); }
  vexo::Image::Pointer RowMask() { return MakeImage<unsigned char>({8, 1}, std::vector<unsigned char>(8, 1)); }

  /** The row with runs along x only (direction 3 keeps the offsets without a y step: (-1, 0)). */
  std::map<std::string, double> AlongTheRow(int bins)
  {
    auto feature = GIFGreyLevelRunLength::New();
    feature->SetDirection(3);
    if (bins > 0)
      feature->SetBins(bins);
    return ByName(feature->CalculateFeatures(RowImage(), RowMask()));
  }

  // Along the row: runs of 3, 2 and 3 voxels (levels 1, 2, 1) among 8 voxels; one offset, so Means and Comb.
  // agree and Std. is 0. Short run emphasis (1/9 + 1/4 + 1/9)/3 = 17/108, long run emphasis (9 + 4 + 9)/3 = 22/3,
  // run length nonuniformity: one run of 2, two of 3 in their own bins: (1 + 4)/3 = 5/3.
  TEST(GIFGreyLevelRunLength, RowValuesWithTheDefaultAndWithTwoBins)
  {
    for (int bins : {0, 2})
    {
      SCOPED_TRACE(bins);
      const auto values = AlongTheRow(bins);
      for (const char *suffix : {" Means", " Comb."})
      {
        SCOPED_TRACE(suffix);
        const std::string p = "Run Length::";
        EXPECT_DOUBLE_EQ(values.at(p + "Short run emphasis" + suffix), 17.0 / 108);
        EXPECT_DOUBLE_EQ(values.at(p + "Long run emphasis" + suffix), 22.0 / 3);
        EXPECT_DOUBLE_EQ(values.at(p + "Run length nonuniformity" + suffix), 5.0 / 3);
        EXPECT_DOUBLE_EQ(values.at(p + "Run percentage" + suffix), 3.0 / 8);
        EXPECT_DOUBLE_EQ(values.at(p + "Number of runs" + suffix), 3.0);
      }
      EXPECT_EQ(values.at("Run Length::Long run emphasis Std."), 0.0);
      EXPECT_EQ(values.at("Run Length::Number of runs Std."), 0.0);
    }
  }

  // Ten voxels of 1 and two of 2 with two bins: runs of 10 and 2 voxels, both counted.
  // Long run emphasis (100 + 4)/2 = 52, short run emphasis (1/100 + 1/4)/2 = 0.13.
  TEST(GIFGreyLevelRunLength, RunLongerThanTheBinCountIsCounted)
  {
    auto feature = GIFGreyLevelRunLength::New();
    feature->SetDirection(3);
    feature->SetBins(2);
    const auto values = ByName(feature->CalculateFeatures(
      MakeImage<int>({12, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2}),
      MakeImage<unsigned char>({12, 1}, std::vector<unsigned char>(12, 1))));
    EXPECT_DOUBLE_EQ(values.at("Run Length::Long run emphasis Means"), 52.0);
    EXPECT_DOUBLE_EQ(values.at("Run Length::Short run emphasis Means"), 0.13);
    EXPECT_DOUBLE_EQ(values.at("Run Length::Number of runs Means"), 2.0);
  }

  // With the four 2-D offsets, per-offset run counts are 8, 8, 8, 3 (see the features filter's test);
  // the combined matrix holds 27 runs over 8 voxels, and its run percentage is per offset: 27/8/4, which is
  // also the mean of the per-offset percentages 1, 1, 1, 3/8.
  TEST(GIFGreyLevelRunLength, CombinedRunPercentageIsPerOffset)
  {
    auto feature = GIFGreyLevelRunLength::New();
    const auto values = ByName(feature->CalculateFeatures(RowImage(), RowMask()));
    EXPECT_DOUBLE_EQ(values.at("Run Length::Number of runs Means"), 6.75);
    EXPECT_DOUBLE_EQ(values.at("Run Length::Number of runs Comb."), 27.0);
    EXPECT_DOUBLE_EQ(values.at("Run Length::Run percentage Means"), 27.0 / 32);
    EXPECT_DOUBLE_EQ(values.at("Run Length::Run percentage Comb."), 27.0 / 32);
  }

  TEST(GIFGreyLevelRunLength, NamesAndOrderOfTheFiftyOneValues)
  {
    auto feature = GIFGreyLevelRunLength::New();
    const FeatureValueList list = feature->CalculateFeatures(RowImage(), RowMask());
    ASSERT_EQ(list.size(), 51u);
    EXPECT_EQ(list[0].first, "Run Length::Short run emphasis Means");
    EXPECT_EQ(list[1].first, "Run Length::Short run emphasis Std.");
    EXPECT_EQ(list[2].first, "Run Length::Short run emphasis Comb.");
    EXPECT_EQ(list[24].first, "Run Length::Short run low grey level emphasis Means");
    EXPECT_EQ(list[25].first, "Run Length::Short run low grey level emphasis  Std.");
    EXPECT_EQ(list[26].first, "Run Length::Short run low grey level emphasis  Comb.");
    EXPECT_EQ(list[38].first, "Run Length::Run percentage Comb.");
    EXPECT_EQ(list[50].first, "Run Length::Run length entropy Comb.");

    feature->SetEncodeParameters(true);
    const FeatureValueList encoded = feature->CalculateFeatures(RowImage(), RowMask());
    EXPECT_EQ(encoded[0].first, "Run Length::" + feature->QuantifierParameterString() + "::Short run emphasis Means");
  }

  // A 3x3 picture as a 2-D image and as a one-slice volume: direction 4 keeps the in-plane offsets only.
  TEST(GIFGreyLevelRunLength, OneSliceVolumeWithInPlaneOffsetsEqualsTheImage)
  {
    const std::vector<short> picture = {1, 2, 2, 1, 1, 2, 3, 1, 1};
    const std::vector<unsigned char> mask = {1, 1, 1, 1, 1, 1, 0, 1, 1};
    auto flat = GIFGreyLevelRunLength::New();
    flat->SetDirection(4);
    auto volume = GIFGreyLevelRunLength::New();
    volume->SetDirection(4);
    const FeatureValueList expected = flat->CalculateFeatures(MakeImage<short>({3, 3}, picture),
                                                              MakeImage<unsigned char>({3, 3}, mask));
    const FeatureValueList actual = volume->CalculateFeatures(MakeImage<short, 3>({3, 3, 1}, picture),
                                                              MakeImage<unsigned char, 3>({3, 3, 1}, mask));
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
    {
      EXPECT_EQ(actual[i].first, expected[i].first);
      EXPECT_DOUBLE_EQ(actual[i].second, expected[i].second) << actual[i].first;
    }
  }

  // Direction 1 in 3-D: runs along z only. Columns (0,0,z) = 1,1,2 and (1,0,z) = 2,2,2 hold runs of 2, 1, 3.
  TEST(GIFGreyLevelRunLength, DirectionOneRunsAlongTheThirdAxis)
  {
    auto feature = GIFGreyLevelRunLength::New();
    feature->SetDirection(1);
    const auto values = ByName(feature->CalculateFeatures(
      MakeImage<int, 3>({2, 1, 3}, {1, 2, 1, 2, 2, 2}), MakeImage<unsigned char, 3>({2, 1, 3}, {1, 1, 1, 1, 1, 1})));
    EXPECT_DOUBLE_EQ(values.at("Run Length::Number of runs Means"), 3.0);
    EXPECT_DOUBLE_EQ(values.at("Run Length::Run percentage Comb."), 0.5);
    EXPECT_DOUBLE_EQ(values.at("Run Length::Long run emphasis Comb."), (4 + 1 + 9) / 3.0);
    EXPECT_EQ(values.at("Run Length::Long run emphasis Std."), 0.0);
  }

  struct DirectionCase
  {
    unsigned int dimension;
    int direction;
    double offsets;
  };

  // 2-D: direction 2 keeps (0,-1), 3 keeps (-1,0), any other all four. 3-D: 1 is (0,0,1) alone, 2, 3 and 4 keep
  // the four offsets without an x, y or z step, any other all thirteen.
  const DirectionCase DirectionCases[] = {{2, 0, 4}, {2, 2, 1}, {2, 3, 1}, {2, 4, 4}, {2, 5, 4}, {3, 0, 13},
                                          {3, 1, 1}, {3, 2, 4},  {3, 3, 4}, {3, 4, 4}, {3, 5, 13}};

  class GIFGreyLevelRunLengthDirections : public testing::TestWithParam<DirectionCase>
  {
  };

  // The combined matrix holds the runs of every offset, the mean is their sum over the offset count: the ratio
  // of the two run counts is the number of offsets used.
  TEST_P(GIFGreyLevelRunLengthDirections, UseTheOffsetsOfTheDirection)
  {
    const DirectionCase &c = GetParam();
    std::vector<int> values(27);
    for (std::size_t i = 0; i < values.size(); ++i)
      values[i] = 1 + static_cast<int>((i * 7) % 3); // three levels, no axis-aligned pattern
    auto feature = GIFGreyLevelRunLength::New();
    feature->SetDirection(c.direction);
    const auto image = c.dimension == 2 ? MakeImage<int>({9, 3}, values) : MakeImage<int, 3>({3, 3, 3}, values);
    const auto mask = c.dimension == 2 ? MakeImage<unsigned char>({9, 3}, std::vector<unsigned char>(27, 1))
                                       : MakeImage<unsigned char, 3>({3, 3, 3}, std::vector<unsigned char>(27, 1));
    const auto result = ByName(feature->CalculateFeatures(image, mask));
    EXPECT_DOUBLE_EQ(result.at("Run Length::Number of runs Comb.") / result.at("Run Length::Number of runs Means"), c.offsets);
    EXPECT_DOUBLE_EQ(result.at("Run Length::Run percentage Comb."), result.at("Run Length::Run percentage Means"));
  }

  INSTANTIATE_TEST_SUITE_P(Cases, GIFGreyLevelRunLengthDirections, testing::ValuesIn(DirectionCases),
                           [](const auto &info) {
                             return std::to_string(info.param.dimension) + "D_direction" + std::to_string(info.param.direction);
                           });

  TEST(GIFGreyLevelRunLength, InvalidInputsThrowBeforeAnythingIsAppended)
  {
    auto feature = GIFGreyLevelRunLength::New();
    vexo::RunLengthSettings settings;
    settings.Bins = 2;
    settings.MinimumIntensity = 1;
    settings.MaximumIntensity = 2;
    auto image = vexo::ToItkImage<itk::Image<int, 2>>(RowImage().GetPointer());
    FeatureValueList list = {{"earlier", 1.0}};

    settings.Direction = 1;
    try
    {
      vexo::CalculateGreyLevelRunLengthFeatures(image.GetPointer(), RowMask(), list, settings);
      FAIL() << "no exception for direction 1 in 2-D";
    }
    catch (const vexo::Exception &e)
    {
      EXPECT_STREQ(e.GetDescription(), vexo::RunLengthDirection1In2DText);
    }

    settings.Direction = 0;
    try
    {
      vexo::CalculateGreyLevelRunLengthFeatures(image.GetPointer(), MakeImage<unsigned char>({4, 2}, std::vector<unsigned char>(8, 1)), list, settings);
      FAIL() << "no exception for a mask of another size";
    }
    catch (const vexo::Exception &e)
    {
      EXPECT_EQ(std::string(e.GetDescription()), std::string(vexo::RunLengthMaskSizeText) + "4x2" + vexo::MaskSizeImageText + "8x1");
    }
    EXPECT_THROW(vexo::CalculateGreyLevelRunLengthFeatures(image.GetPointer(), nullptr, list, settings), vexo::Exception);
    EXPECT_EQ(list.size(), 1u);

    // The class passes direction 1 on to the computation and appends nothing.
    feature->SetDirection(1);
    EXPECT_THROW(feature->CalculateFeatures(RowImage(), RowMask()), vexo::Exception);
  }

  // A mask without a voxel of value 1 holds no run: every value is 0.
  TEST(GIFGreyLevelRunLength, EmptyMaskGivesZeros)
  {
    vexo::RunLengthSettings settings;
    settings.Bins = 2;
    settings.MinimumIntensity = 1;
    settings.MaximumIntensity = 2;
    auto image = vexo::ToItkImage<itk::Image<int, 2>>(RowImage().GetPointer());
    FeatureValueList list;
    vexo::CalculateGreyLevelRunLengthFeatures(image.GetPointer(), MakeImage<unsigned char>({8, 1}, std::vector<unsigned char>(8, 2)), list, settings);
    ASSERT_EQ(list.size(), 51u);
    for (const auto &value : list)
      EXPECT_EQ(value.second, 0.0) << value.first;
  }

  /** Number of runs along x of a 4x1 image of type T under `settings`. */
  template <typename T>
  double RunsAlongX(const std::vector<T> &values, vexo::RunLengthSettings settings)
  {
    settings.Direction = 3;
    FeatureValueList list;
    const auto image = vexo::ToItkImage<itk::Image<T, 2>>(MakeImage<T>({4, 1}, values).GetPointer());
    vexo::CalculateGreyLevelRunLengthFeatures(image.GetPointer(), MakeImage<unsigned char>({4, 1}, {1, 1, 1, 1}), list,
                                              settings);
    return ByName(list).at("Number of runs Means");
  }

  // The bounds -2.7 and 9.9 reach a short image as -2 and 9 (toward zero), so -3 and 10 lie outside and
  // only 9,9 forms a run; a float image keeps them, and -2.5 | 9,9,9.5 (bins 1.145 wide) form two runs.
  // Bounds beyond the type's range become its extremes: all four short values then share one bin.
  TEST(GIFGreyLevelRunLength, IntensityBoundsAreConvertedToThePixelType)
  {
    vexo::RunLengthSettings settings;
    settings.Bins = 11;
    settings.MinimumIntensity = -2.7;
    settings.MaximumIntensity = 9.9;
    EXPECT_EQ(RunsAlongX<short>({-3, 9, 9, 10}, settings), 1.0);
    EXPECT_EQ(RunsAlongX<float>({-2.5f, 9, 9, 9.5f}, settings), 2.0);

    settings.MinimumIntensity = -1e12;
    settings.MaximumIntensity = 1e12;
    EXPECT_EQ(RunsAlongX<short>({-3, 9, 9, 10}, settings), 1.0);
    // [0, 255] in 11 bins: 0, 9, 9 in the first bin, 255 in the last.
    EXPECT_EQ(RunsAlongX<unsigned char>({0, 9, 9, 255}, settings), 2.0);
  }

  template <typename T>
  class GIFGreyLevelRunLengthPixelTypes : public testing::Test
  {
  };
  using PixelTypes = testing::Types<char, unsigned char, short, unsigned short, int, unsigned int, float, double>;
  TYPED_TEST_SUITE(GIFGreyLevelRunLengthPixelTypes, PixelTypes);

  TYPED_TEST(GIFGreyLevelRunLengthPixelTypes, SameValuesAsInt)
  {
    auto reference = GIFGreyLevelRunLength::New();
    const FeatureValueList expected = reference->CalculateFeatures(RowImage(), RowMask());
    auto feature = GIFGreyLevelRunLength::New();
    const FeatureValueList actual = feature->CalculateFeatures(
      MakeImage<TypeParam>({8, 1}, std::vector<TypeParam>(Row.begin(), Row.end())),
      MakeImage<TypeParam>({8, 1}, std::vector<TypeParam>(8, TypeParam(1))));
    EXPECT_EQ(actual, expected);
  }

  TEST(GIFGreyLevelRunLength, LogsTheSettingsAndThrowsTheDispatchTexts)
  {
    auto feature = GIFGreyLevelRunLength::New();
    feature->SetBins(2);
    {
      quolog::ScopedCapture log;
      feature->CalculateFeatures(RowImage(), RowMask());
      // Minimum, maximum, direction and bins of the quantifier.
      EXPECT_EQ(log.Text(), "1\n2\n0\n2\n");
    }

    const auto volume4 = MakeImage<int, 4>({2, 2, 2, 2}, std::vector<int>(16, 1));
    try
    {
      feature->CalculateFeatures(volume4, volume4);
      FAIL() << "no exception for a 4-D image";
    }
    catch (const vexo::AccessByItkException &e)
    {
      EXPECT_STREQ(e.what(), "Dimension 4 is not in (2)(3)");
    }
    const auto wide = MakeImage<std::int64_t>({8, 1}, std::vector<std::int64_t>(Row.begin(), Row.end()));
    try
    {
      feature->CalculateFeatures(wide, RowMask());
      FAIL() << "no exception for 64-bit integers";
    }
    catch (const vexo::AccessByItkException &e)
    {
      EXPECT_EQ(std::string(e.what()), "Pixel type " + wide->GetPixelType(0).GetPixelTypeAsString() +
                                         " is not in (int)( unsigned int)( short)( unsigned short)( char)( unsigned char)(double)( float)");
    }
  }

  TEST(GIFGreyLevelRunLength, RunsOnlyWhenSwitchedOnAndUsesTheSecondMask)
  {
    auto feature = GIFGreyLevelRunLength::New();
    feature->SetDirection(3);
    const FeatureValueList before = {{"earlier", 1.0}};
    FeatureValueList list = before;
    // Only the first three voxels: one run of three.
    const auto firstThree = MakeImage<unsigned char>({8, 1}, {1, 1, 1, 0, 0, 0, 0, 0});
    {
      quolog::ScopedCapture log;
      feature->CalculateFeaturesUsingParameters(RowImage(), RowMask(), firstThree, list);
      EXPECT_TRUE(log.Messages().empty());
    }
    EXPECT_EQ(list, before);
    EXPECT_TRUE(feature->GetQuantifier().IsNull());

    ParameterMap parameter;
    parameter["run-length"] = us::Any(false);
    feature->SetParameter(parameter);
    quolog::ScopedCapture log;
    feature->CalculateFeaturesUsingParameters(RowImage(), RowMask(), firstThree, list);
    ASSERT_EQ(list.size(), 52u);
    EXPECT_EQ(list[0], before[0]);
    EXPECT_DOUBLE_EQ(ByName(list).at("Run Length::Number of runs Means"), 1.0);
    ASSERT_EQ(log.Messages().size(), 6u);
    EXPECT_EQ(log.Messages().front().text, vexo::RunLengthStartText);
    EXPECT_EQ(log.Messages().back().text, vexo::RunLengthFinishedText);
  }

  TEST(GIFGreyLevelRunLength, NamesOptionsAndClone)
  {
    auto feature = GIFGreyLevelRunLength::New();
    EXPECT_EQ(feature->GetShortName(), "rl");
    EXPECT_EQ(feature->GetLongName(), "run-length");
    EXPECT_EQ(feature->GetFeatureClassName(), "Run Length");
    EXPECT_STREQ(feature->GetNameOfClass(), "GIFGreyLevelRunLength");
    EXPECT_TRUE(feature->GetFeatureNames().empty());
    const auto hierarchy = feature->GetClassHierarchy();
    ASSERT_GE(hierarchy.size(), 2u);
    EXPECT_EQ(hierarchy[0], "GIFGreyLevelRunLength");
    EXPECT_EQ(hierarchy[1], "AbstractGlobalImageFeature");

    feature->SetPrefix("P");
    vexoCommandLineParser parser;
    feature->AddArguments(parser);
    const auto list = parser.getArgumentList();
    ASSERT_EQ(list.size(), 7u); // the switch and the six quantifier options
    EXPECT_EQ(us::any_cast<std::string>(list[0].at("longarg")), "run-length");
    EXPECT_EQ(us::any_cast<std::string>(list[0].at("shortarg")), "P::rl");
    EXPECT_EQ(us::any_cast<int>(list[0].at("valuetype")), 1);
    EXPECT_EQ(us::any_cast<std::string>(list[0].at("arglabel")), "Use Run-Length");
    EXPECT_EQ(us::any_cast<std::string>(list[0].at("arghelp")), "Calculates Run-Length based features");
    EXPECT_EQ(us::any_cast<std::string>(list[1].at("longarg")), "P::rl::minimum");

    feature->SetBins(8);
    GIFGreyLevelRunLength::Pointer clone = feature->Clone();
    EXPECT_NE(clone.GetPointer(), feature.GetPointer());
    EXPECT_EQ(clone->GetPrefix(), "");
    EXPECT_EQ(clone->GetBins(), 256);
  }
} // namespace
