/*
 * Checks the five neighbourhood grey level difference values against numbers worked out by hand,
 * against the ITK filter run directly, and against the class itself set up in another way. Tests
 * of the direct route set direction, range or the CT switch on a feature object and mostly go
 * through Calculate, which hides console output and passes exceptions on; ExpectValues then
 * compares names and numbers. Tests of the parameter route fill a ParameterMap, starting from
 * SwitchedOn, hand it over with SetParameter and let the run append to a list they own. The last
 * tests cover names, command line options, change tracking and copying.
 */
#include "vexogifneighbourhoodgreyleveldifference.h"

#include "itkenhancedscalarimagetoneighbourhoodgreyleveldifferencefeaturesfilter.h"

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
  using featuretest::MakeImage;
  using vexo::FeatureValueList;
  using vexo::GIFNeighbourhoodGreyLevelDifference;

  const double NaN = std::numeric_limits<double>::quiet_NaN();
  // The entries stand in the order of the calculated values, so every expected vector here lists
  // Coarseness, Contrast, Busyness, Complexity, Strength. Each begins with the parenthesis that
  // closes the number in the name: "(" + "2" + Tails[0] gives "(2) Coarseness Means".
  const char *const Tails[] = {") Coarseness Means", ") Contrast Means", ") Busyness Means", ") Complexity Means",
                               ") Strength Means"};

  /** The features without the histogram filter's progress line on standard output. */
  FeatureValueList Calculate(GIFNeighbourhoodGreyLevelDifference &feature, const vexo::Image::Pointer &image,
                             const vexo::Image::Pointer &mask)
  {
    quolog::ScopedCapture log;
    // GoogleTest allows one capture of standard output at a time, so a capture opened here has to
    // be closed on both ways out of this function. A caller must not have its own capture open
    // when it calls Calculate.
    testing::internal::CaptureStdout();
    FeatureValueList list;
    try
    {
      list = feature.CalculateFeatures(image, mask);
    }
    catch (...)
    {
      // Without this the capture would outlive the exception, and the next CaptureStdout() in the
      // program would abort. The rethrow keeps the exception's type, which the refusal tests catch
      // as vexo::Exception.
      testing::internal::GetCapturedStdout();
      throw;
    }
    testing::internal::GetCapturedStdout();
    return list;
  }

  // Compares a list of exactly five entries with the expected names and values; bins is the text
  // between the parentheses of the name. The list must hold nothing from earlier runs, since
  // indexing starts at 0.
  void ExpectValues(const FeatureValueList &list, const std::string &bins, const std::vector<double> &expected)
  {
    // A failed ASSERT leaves only this helper, which is enough to keep the loop from reading past
    // a shorter list; the calling test goes on.
    ASSERT_EQ(list.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
    {
      EXPECT_EQ(list[i].first, "NeighbourhoodGreyLevelDifference (" + bins + Tails[i]);
      // The tolerance is absolute up to a magnitude of 1 and relative above it: an expected 0
      // allows 1e-12, an expected 1000000 allows 1e-6.
      EXPECT_NEAR(list[i].second, expected[i], 1e-12 * std::max(1.0, std::abs(expected[i]))) << list[i].first;
    }
  }

  // A column of 1, 5, 2 along z; direction 1 pairs each voxel with the next one along z (the offset is visited
  // twice): z = 0 has the mean 5, difference 4; z = 1 the mean 2, difference 3; z = 2 has no neighbour. Range 2.9:
  // two bins of width 2 from 1 to 5, centres 2 and 4; N = 2, G = 2, S = 7, P = 7 / 2.
  // Contrast: C = 2 * 1 * 1 * 2^2 = 8, (1 / 2) 8 / 4 (7 / 4) = 1.75; Busyness: B = 2 |2 - 4| = 4, 3.5 / 4 / 2;
  // Complexity: X = 2 (4 + 3) 2 / 2 = 14, 14 / 4; Strength: T = 2 (1 + 1) 2^2 = 16, 16 / 2 / 7.
  TEST(GIFNeighbourhoodGreyLevelDifference, DirectionOneUsesTheNextVoxelAlongZ)
  {
    auto feature = GIFNeighbourhoodGreyLevelDifference::New();
    feature->SetDirection(1);
    // The range acts as a bin count and not as a width: 2.9 is cut to 2, which is also the number
    // expected in the names.
    feature->SetRange(2.9);
    const auto list = Calculate(*feature, MakeImage<short, 3>({1, 1, 3}, {1, 5, 2}),
                                MakeImage<unsigned char, 3>({1, 1, 3}, {1, 1, 1}));
    ExpectValues(list, "2", {2.0 / 7, 1.75, 0.4375, 3.5, 8.0 / 7});
  }

  // A 3x3x3 volume numbered 0..26 whose centre holds 3 instead of 13: only the centre has all 26 neighbours,
  // their mean is (351 - 13) / 26 = 13, difference 10. Two bins of width 13 (centres 6.5 and 19.5), the second
  // empty: Coarseness 1 / 10, Strength T / N / S = 2 (1 + 0) 13^2 / 1 / 10; the rest 0.
  TEST(GIFNeighbourhoodGreyLevelDifference, ThreeDimensionalCentreByHand)
  {
    std::vector<int> values(27);
    for (int i = 0; i < 27; ++i)
      values[i] = i;
    // Index 13 is x = y = z = 1, as 1 + 3 + 9 = 13. Left at 13, the centre would equal the mean of
    // its neighbours and the difference would be 0; the 3 makes it 10. The extremes 0 and 26 sit
    // in corners, so the bin limits do not move.
    values[13] = 3;
    auto feature = GIFNeighbourhoodGreyLevelDifference::New();
    feature->SetRange(2.9);
    const auto list = Calculate(*feature, MakeImage<int, 3>({3, 3, 3}, values),
                                MakeImage<unsigned char, 3>({3, 3, 3}, std::vector<unsigned char>(27, 1)));
    ExpectValues(list, "2", {0.1, 0, 0, 0, 33.8});
  }

  // The bin count and the number in the names: the integer part of the range, 256 below 2 or without one.
  TEST(GIFNeighbourhoodGreyLevelDifference, BinsFromTheRange)
  {
    // The edges of the rule: 1.5 is cut to 1 and falls below 2, so it gives 256, while 2.0 is the
    // smallest range taken as it is. 2147483647.5 still fits an int once cut, but 1e300 does not
    // and falls back to 256.
    const std::map<double, int> cases = {{1.0, 256},  {1.5, 256}, {0.5, 256}, {-3, 256},         {2.9, 2},
                                         {64.7, 64},  {2.0, 2},   {1e300, 256}, {-1e300, 256}, {2147483647.5, 2147483647}};
    for (const auto &[range, bins] : cases)
      EXPECT_EQ(vexo::GreyLevelDifferenceBins(range), bins) << range;
    EXPECT_EQ(vexo::GreyLevelDifferenceBins(NaN), 256);
    EXPECT_EQ(vexo::GreyLevelDifferenceBins(std::numeric_limits<double>::infinity()), 256);

    auto feature = GIFNeighbourhoodGreyLevelDifference::New();
    // A constant image is enough here, because only the names are compared and not the values.
    const auto image = MakeImage<short, 3>({3, 3, 3}, std::vector<short>(27, 4));
    const auto mask = MakeImage<unsigned char, 3>({3, 3, 3}, std::vector<unsigned char>(27, 1));
    for (const auto &[range, text] : std::map<double, std::string>{{1.0, "256"}, {64.7, "64"}, {NaN, "256"}})
    {
      feature->SetRange(range);
      const auto list = Calculate(*feature, image, mask);
      ASSERT_EQ(list.size(), 5u);
      for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(list[i].first, "NeighbourhoodGreyLevelDifference (" + text + Tails[i]);
    }
  }

  // An empty mask counts no voxel: Coarseness 1000000, the rest 0.
  TEST(GIFNeighbourhoodGreyLevelDifference, EmptyMaskGivesTheEmptyValues)
  {
    auto feature = GIFNeighbourhoodGreyLevelDifference::New();
    const auto list = Calculate(*feature, MakeImage<float, 2>({3, 3}, std::vector<float>(9, 2.5f)),
                                MakeImage<unsigned char, 2>({3, 3}, std::vector<unsigned char>(9, 0)));
    // No range was set, so the default of 1 applies and the names carry 256.
    ExpectValues(list, "256", {1000000, 0, 0, 0, 0});
  }

  // A mask value of 256 is inside, as in every feature class, also for an 8-bit image whose type cannot hold it.
  TEST(GIFNeighbourhoodGreyLevelDifference, MaskValuesBeyondThePixelTypeAreInside)
  {
    std::vector<unsigned char> values(25);
    // The values run through 0, 2, 4, 1, 3 repeatedly, so neighbouring voxels differ and the
    // features have something to measure.
    for (std::size_t i = 0; i < values.size(); ++i)
      values[i] = static_cast<unsigned char>((i * 7) % 5);
    const auto image = MakeImage<unsigned char, 2>({5, 5}, values);
    auto feature = GIFNeighbourhoodGreyLevelDifference::New();
    feature->SetRange(3);
    const auto withOne = Calculate(*feature, image, MakeImage<unsigned short, 2>({5, 5}, std::vector<unsigned short>(25, 1)));
    const auto with256 = Calculate(*feature, image, MakeImage<unsigned short, 2>({5, 5}, std::vector<unsigned short>(25, 256)));
    // Compares names and values exactly. If the mask were converted to the 8-bit image type by a
    // plain cast, 256 would wrap to 0, the mask would be empty and the two lists would differ.
    EXPECT_EQ(with256, withOne);
    // Guards the comparison above: two runs that both counted no voxel would be equal as well, but
    // they would report a Coarseness of 1000000.
    EXPECT_NE(withOne[0].second, 1000000.0);
  }

  // One pixel type's view of the CT range: the bounds handed to the reference filter, and a label
  // that tells the runs apart in failure messages.
  struct CtRangeCase
  {
    const char *name;
    double low, high; // as the pixel type holds them
  };

  /** The class's values against the features filter run directly with the given CT bounds and 4121 bins. */
  template <typename T>
  void ExpectCtRange(const CtRangeCase &c)
  {
    SCOPED_TRACE(c.name);
    std::vector<T> values(27);
    // 5 and 27 share no factor, so (i * 5) % 27 takes each of 0 to 26 once: the values go from
    // -1000 to 2900 in steps of 150 and stay inside the CT bounds. The centre, i = 13, gets 65 %
    // 27 = 11 and so 650, while its 26 neighbours average 25000 / 26, about 961.5, which leaves a
    // clear difference.
    for (std::size_t i = 0; i < values.size(); ++i)
      values[i] = static_cast<T>(-1000 + 150 * static_cast<int>((i * 5) % 27));
    const auto image = MakeImage<T, 3>({3, 3, 3}, values);
    const auto mask = MakeImage<unsigned char, 3>({3, 3, 3}, std::vector<unsigned char>(27, 1));

    auto feature = GIFNeighbourhoodGreyLevelDifference::New();
    feature->SetUseCtRange(true);
    // With the CT range on, this 64 does not set the bin count, yet it still appears in the names,
    // as the checks below show.
    feature->SetRange(64);
    quolog::ScopedCapture log;
    testing::internal::CaptureStdout();
    const FeatureValueList list = feature->CalculateFeatures(image, mask);
    // The names show 64, so this printed line is what reveals the 4121 bins in use; that is why
    // the test captures the output itself instead of calling Calculate. One valid voxel is right:
    // in a 3x3x3 volume only the centre has all 26 neighbours.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "No of bins: 4121  total number of valid voxels: 1\n");

    using ImageType = itk::Image<T, 3>;
    using FilterType = itk::Statistics::EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceFeaturesFilter<ImageType>;
    auto filter = FilterType::New();
    auto typedImage = vexo::ToItkImage<ImageType>(image.GetPointer());
    // The reference filter takes its mask in the image's own pixel type, so the mask of ones is
    // built as T here and not as unsigned char.
    auto typedMask = vexo::ToItkImage<ImageType>(MakeImage<T, 3>({3, 3, 3}, std::vector<T>(27, 1)).GetPointer());
    filter->SetInput(typedImage);
    filter->SetMaskImage(typedMask);
    // The bounds are given explicitly because the data only spans -1000 to 2900; limits taken from
    // the data would make narrower bins and other values.
    filter->SetPixelValueMinMax(static_cast<T>(c.low), static_cast<T>(c.high));
    filter->SetNumberOfBinsPerAxis(4121);
    testing::internal::CaptureStdout();
    filter->Update();
    testing::internal::GetCapturedStdout();

    ASSERT_EQ(list.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
    {
      EXPECT_EQ(list[i].first, std::string("NeighbourhoodGreyLevelDifference (64") + Tails[i]);
      // Exact equality, without a tolerance: a small shift of a bound or another bin count in the
      // class should not pass as rounding.
      EXPECT_EQ(list[i].second, filter->GetFeatureMeans()->ElementAt(i)) << list[i].first;
    }
  }

  // For float, the bounds -1024.5 and 3096.5 are 4121 apart, so 4121 bins are exactly 1 wide with
  // whole grey levels at their centres. Signed integer types cut both ends toward zero to -1024
  // and 3096, which still leaves 3096 + 1024 + 1 = 4121 distinct grey levels.
  TEST(GIFNeighbourhoodGreyLevelDifference, CtRangeHasOneBinPerGreyLevel)
  {
    ExpectCtRange<short>({"short truncates the ends", -1024, 3096});
    ExpectCtRange<int>({"int truncates the ends", -1024, 3096});
    ExpectCtRange<float>({"float keeps them", -1024.5, 3096.5});
  }

  // The lower CT bound is negative, which rules out the unsigned types, and char is too narrow for
  // either bound whether or not it is signed on the platform.
  TEST(GIFNeighbourhoodGreyLevelDifference, CtRangeNeedsATypeThatHoldsIt)
  {
    auto feature = GIFNeighbourhoodGreyLevelDifference::New();
    feature->SetUseCtRange(true);
    const auto mask = MakeImage<unsigned char, 2>({3, 3}, std::vector<unsigned char>(9, 1));
    const std::vector<vexo::Image::Pointer> images = {
      MakeImage<char, 2>({3, 3}, std::vector<int>(9, 1)), MakeImage<unsigned char, 2>({3, 3}, std::vector<int>(9, 1)),
      MakeImage<unsigned short, 2>({3, 3}, std::vector<int>(9, 1)),
      MakeImage<unsigned int, 2>({3, 3}, std::vector<int>(9, 1))};
    for (const auto &image : images)
    {
      try
      {
        Calculate(*feature, image, mask);
        // ADD_FAILURE records the failure and lets the loop go on to the remaining pixel types,
        // where FAIL would leave the test.
        ADD_FAILURE() << "no exception for " << image->GetPixelType(0).GetPixelTypeAsString();
      }
      catch (const vexo::Exception &e)
      {
        // rfind(text, 0) == 0 means "starts with": the fixed beginning of the message is checked,
        // and whatever follows it is left open.
        EXPECT_EQ(std::string(e.GetDescription()).rfind(vexo::GreyLevelDifferenceCtRangeText, 0), 0u) << e.GetDescription();
      }
    }
  }

  TEST(GIFNeighbourhoodGreyLevelDifference, RefusedInputsAppendNothing)
  {
    const auto image = MakeImage<short, 2>({3, 3}, std::vector<short>(9, 1));
    auto feature = GIFNeighbourhoodGreyLevelDifference::New();
    feature->SetDirection(1);
    try
    {
      Calculate(*feature, image, MakeImage<unsigned char, 2>({3, 3}, std::vector<unsigned char>(9, 1)));
      ADD_FAILURE() << "no exception for direction 1 in 2-D";
    }
    catch (const vexo::Exception &e)
    {
      EXPECT_STREQ(e.GetDescription(), vexo::GreyLevelDifferenceDirection1In2DText);
    }

    // Back to direction 0, so that the exceptions expected below can only come from the mask and
    // not from the direction.
    feature->SetDirection(0);
    try
    {
      Calculate(*feature, image, MakeImage<unsigned char, 2>({3, 2}, std::vector<unsigned char>(6, 1)));
      ADD_FAILURE() << "no exception for a mask of another size";
    }
    catch (const vexo::Exception &e)
    {
      EXPECT_EQ(std::string(e.GetDescription()),
                std::string(vexo::GreyLevelDifferenceMaskSizeText) + "3x2" + vexo::MaskSizeImageText + "3x3");
    }
    EXPECT_THROW(Calculate(*feature, image, nullptr), vexo::Exception);
  }

  // ----- the parameter-driven run

  ParameterMap SwitchedOn()
  {
    // The presence of this key switches the class on and its value is not consulted: the tests
    // below get results with "0". The options are passed as std::string, the type the command line
    // parser delivers for them.
    ParameterMap parameter;
    parameter["NeighbourhoodGreyLevelDifference"] = us::Any(std::string("0"));
    return parameter;
  }

  /** The 3x3x3 numbered volume of ThreeDimensionalCentreByHand. */
  vexo::Image::Pointer NumberedVolume()
  {
    std::vector<int> values(27);
    for (int i = 0; i < 27; ++i)
      values[i] = i;
    values[13] = 3;
    return MakeImage<int, 3>({3, 3, 3}, values);
  }

  // Marks all 27 voxels as inside. The parameter tests pass it as the third argument, the second
  // mask, and leave the first mask null.
  vexo::Image::Pointer FullVolumeMask() { return MakeImage<unsigned char, 3>({3, 3, 3}, std::vector<unsigned char>(27, 1)); }

  TEST(GIFNeighbourhoodGreyLevelDifference, RunsOnceForEveryRangeOnTheSecondMask)
  {
    auto feature = GIFNeighbourhoodGreyLevelDifference::New();
    // The entry already in the list shows that results are appended: it must survive both runs and
    // stay in front.
    FeatureValueList list = {{"earlier", 1.0}};
    {
      // No parameters have been set yet, so this run must do nothing at all, neither log nor
      // append. The block ends this capture before the next one starts below.
      quolog::ScopedCapture log;
      feature->CalculateFeaturesUsingParameters(NumberedVolume(), nullptr, FullVolumeMask(), list);
      EXPECT_TRUE(log.Messages().empty());
      EXPECT_EQ(list.size(), 1u);
    }

    ParameterMap parameter = SwitchedOn();
    parameter["ngld::range"] = us::Any(std::string("1;2.9"));
    feature->SetParameter(parameter);
    quolog::ScopedCapture log;
    testing::internal::CaptureStdout();
    feature->CalculateFeaturesUsingParameters(NumberedVolume(), nullptr, FullVolumeMask(), list);
    testing::internal::GetCapturedStdout();
    // One earlier entry plus five values for each of the two ranges: 1 + 2 * 5 = 11. Entries 1 to
    // 5 belong to range 1 and entries 6 to 10 to range 2.9.
    ASSERT_EQ(list.size(), 11u);
    EXPECT_EQ(list[1].first, "NeighbourhoodGreyLevelDifference (256) Coarseness Means");
    EXPECT_EQ(list[6].first, "NeighbourhoodGreyLevelDifference (2) Coarseness Means");
    // Coarseness does not depend on the bin count here: a single voxel counts, with the difference
    // 10, so 256 bins give 1 / 10 just as 2 bins do.
    EXPECT_DOUBLE_EQ(list[1].second, 0.1);
    EXPECT_DOUBLE_EQ(list[10].second, 33.8);
    // The run stores each range in the object as it goes, so the last one in the list remains set
    // afterwards.
    EXPECT_EQ(feature->GetRange(), 2.9);

    std::string infoLines;
    // Only info messages from this one method are collected, so log lines from other code do not
    // disturb the comparison.
    for (const auto &message : log.Messages())
      if (message.level == quolog::Info && message.function == "vexo::GIFNeighbourhoodGreyLevelDifference::CalculateFeaturesUsingParameters")
        infoLines += message.text + "\n";
    // Compared word for word, spelling included. The lines show that the ranges run one after the
    // other in list order, and that the log gives the range as entered, 2.9, while the names give
    // the bin count, 2.
    EXPECT_EQ(infoLines, "Start calculating Neighbourhood Grey Level Difference with range 1....\n"
                         "Finished calculating coocurence with range 1....\n"
                         "Start calculating Neighbourhood Grey Level Difference with range 2.9....\n"
                         "Finished calculating coocurence with range 2.9....\n");

    // An empty range list runs nothing.
    parameter["ngld::range"] = us::Any(std::string(""));
    feature->SetParameter(parameter);
    FeatureValueList none;
    feature->CalculateFeaturesUsingParameters(NumberedVolume(), nullptr, FullVolumeMask(), none);
    EXPECT_TRUE(none.empty());
  }

  // The direction is the first entry of its list, truncated toward zero: "2.9;4" is direction 2, which keeps the
  // offsets without an x step.
  TEST(GIFNeighbourhoodGreyLevelDifference, DirectionFromTheFirstEntryOfItsOption)
  {
    auto byOption = GIFNeighbourhoodGreyLevelDifference::New();
    // The prefix applies to the "ngld" options but not to the switch, which SwitchedOn stores
    // under its bare name. If the prefixed keys were not found, the direction check below would
    // fail.
    byOption->SetPrefix("P");
    ParameterMap parameter = SwitchedOn();
    parameter["P::ngld::direction"] = us::Any(std::string("2.9;4"));
    parameter["P::ngld::range"] = us::Any(std::string("3"));
    byOption->SetParameter(parameter);
    std::vector<int> values(27);
    for (int i = 0; i < 27; ++i)
      values[i] = (i * i) % 7;
    const auto image = MakeImage<int, 3>({3, 3, 3}, values);
    FeatureValueList list;
    testing::internal::CaptureStdout();
    byOption->CalculateFeaturesUsingParameters(image, nullptr, FullVolumeMask(), list);
    // This capture has to end before Calculate is called below, since Calculate opens its own.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(byOption->GetDirection(), 2);

    auto bySetter = GIFNeighbourhoodGreyLevelDifference::New();
    bySetter->SetDirection(2);
    bySetter->SetRange(3);
    // The same settings through the setters must give the same list, names and values alike.
    EXPECT_EQ(list, Calculate(*bySetter, image, FullVolumeMask()));
    bySetter->SetDirection(0);
    // The counter-check: if direction 0 gave these values too, the equality above would say
    // nothing about the direction having been used.
    EXPECT_NE(list, Calculate(*bySetter, image, FullVolumeMask()));
  }

  TEST(GIFNeighbourhoodGreyLevelDifference, DirectionWithoutAUsableNumberIsRefused)
  {
    // Several kinds of unusable text: no number at all, an empty first entry (the 2 after the
    // semicolon does not step in), values that are not finite, 1e400 beyond the range of double,
    // and numbers that are finite but do not fit an int, whose limit is 2147483647.
    for (const char *text : {"", "abc", ";2", "nan", "inf", "1e400", "3000000000", "-3000000000"})
    {
      auto feature = GIFNeighbourhoodGreyLevelDifference::New();
      ParameterMap parameter = SwitchedOn();
      parameter["ngld::direction"] = us::Any(std::string(text));
      feature->SetParameter(parameter);
      FeatureValueList list;
      quolog::ScopedCapture log;
      try
      {
        feature->CalculateFeaturesUsingParameters(NumberedVolume(), nullptr, FullVolumeMask(), list);
        ADD_FAILURE() << "no exception for \"" << text << "\"";
      }
      catch (const vexo::Exception &e)
      {
        // The message quotes the whole option text and not just its first entry, so ";2" appears
        // in full.
        EXPECT_EQ(std::string(e.GetDescription()),
                  std::string("Option \"ngld::direction") + vexo::GreyLevelDifferenceDirectionText + text + "\"");
      }
      EXPECT_TRUE(list.empty()) << text;
      // No message, not even a "Start calculating" line: the direction is checked before the first
      // range is begun.
      EXPECT_TRUE(log.Messages().empty()) << text;
    }
  }

  // ----- names, options and object plumbing

  TEST(GIFNeighbourhoodGreyLevelDifference, NamesOptionsAndHierarchy)
  {
    auto feature = GIFNeighbourhoodGreyLevelDifference::New();
    EXPECT_EQ(feature->GetShortName(), "ngld");
    EXPECT_EQ(feature->GetLongName(), "NeighbourhoodGreyLevelDifference");
    EXPECT_EQ(feature->GetFeatureClassName(), "");
    EXPECT_STREQ(feature->GetNameOfClass(), "GIFNeighbourhoodGreyLevelDifference");
    const auto hierarchy = feature->GetClassHierarchy();
    // Stops the test before the two index accesses below if the hierarchy is shorter than
    // expected.
    ASSERT_GE(hierarchy.size(), 2u);
    EXPECT_EQ(hierarchy[0], "GIFNeighbourhoodGreyLevelDifference");
    EXPECT_EQ(hierarchy[1], "AbstractGlobalImageFeature");

    const std::vector<std::string> names = feature->GetFeatureNames();
    // Two names per feature, the mean at 2k and the deviation at 2k + 1, so Strength Std. is 2 * 4
    // + 1 = 9. Calculated lists differ from this: they hold only the five means, under names that
    // carry the bin number in parentheses.
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names[0], "NeighbourhoodGreyLevelDifference. Coarseness Means");
    EXPECT_EQ(names[1], "NeighbourhoodGreyLevelDifference. Coarseness Std.");
    EXPECT_EQ(names[9], "NeighbourhoodGreyLevelDifference. Strength Std.");

    vexoCommandLineParser parser;
    feature->AddArguments(parser);
    const auto arguments = parser.getArgumentList();
    ASSERT_EQ(arguments.size(), 3u);
    const struct
    {
      const char *longName, *shortName, *label, *help;
    } expected[] = {
      {"NeighbourhoodGreyLevelDifference", "ngld", "Use Co-occurence matrix",
       "calculates Co-occurence based features (new implementation)"},
      {"ngld::range", "ngld::range", "Cooc 2 Range", "Define the range that is used (Semicolon-separated)"},
      {"ngld::direction", "ngld::dir", "Int",
       "Allows to specify the direction for Cooc and RL. 0: All directions, 1: Only single direction (Test purpose), "
       "2,3,4... without dimension 0,1,2... "},
    };
    // The position counts too: the switch is registered first, then the range, then the direction.
    // A changed type of a stored entry would also fail, because any_cast throws on a mismatch.
    for (std::size_t k = 0; k < 3; ++k)
    {
      EXPECT_EQ(us::any_cast<std::string>(arguments[k].at("longarg")), expected[k].longName);
      EXPECT_EQ(us::any_cast<std::string>(arguments[k].at("shortarg")), expected[k].shortName);
      EXPECT_EQ(us::any_cast<int>(arguments[k].at("valuetype")), 0);
      EXPECT_EQ(us::any_cast<std::string>(arguments[k].at("arglabel")), expected[k].label);
      EXPECT_EQ(us::any_cast<std::string>(arguments[k].at("arghelp")), expected[k].help);
      EXPECT_TRUE(arguments[k].at("defaultvalue").Empty());
      EXPECT_TRUE(us::any_cast<bool>(arguments[k].at("optional")));
    }

    // The switch takes a value: "--NeighbourhoodGreyLevelDifference 1".
    bool ok = false;
    // The direction is given by its short name but arrives under its long one, which is the key
    // the parameter run looks up.
    const ParameterMap parsed =
      parser.parseArguments({"program", "--NeighbourhoodGreyLevelDifference", "1", "-ngld::dir", "3"}, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(us::any_cast<std::string>(parsed.at("NeighbourhoodGreyLevelDifference")), "1");
    EXPECT_EQ(us::any_cast<std::string>(parsed.at("ngld::direction")), "3");
  }

  // Another class with the short name "ngld" registers "ngld::range" too: the option is registered once and
  // one value reaches both.
  TEST(GIFNeighbourhoodGreyLevelDifference, SharedRangeOptionIsRegisteredOnce)
  {
    vexoCommandLineParser parser;
    parser.addArgument("ngld::range", "ngld::range", vexoCommandLineParser::String, "NGLD Range",
                       "Define the range that is used (Semicolon-separated)");
    auto feature = GIFNeighbourhoodGreyLevelDifference::New();
    ASSERT_NO_THROW(feature->AddArguments(parser));
    const auto arguments = parser.getArgumentList();
    // The range registered beforehand stays at index 0, and AddArguments adds only the switch and
    // the direction behind it.
    ASSERT_EQ(arguments.size(), 3u);
    EXPECT_EQ(us::any_cast<std::string>(arguments[1].at("longarg")), "NeighbourhoodGreyLevelDifference");
    EXPECT_EQ(us::any_cast<std::string>(arguments[2].at("longarg")), "ngld::direction");

    // With a prefix the range option is the prefixed one, registered unless that one exists.
    vexoCommandLineParser prefixedParser;
    prefixedParser.addArgument("ngld::range", "ngld::range", vexoCommandLineParser::String, "NGLD Range");
    auto prefixed = GIFNeighbourhoodGreyLevelDifference::New();
    prefixed->SetPrefix("P");
    prefixed->AddArguments(prefixedParser);
    const auto all = prefixedParser.getArgumentList();
    // The bare "ngld::range" does not count as the prefixed option, so all three are added: 1 + 3
    // = 4.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(us::any_cast<std::string>(all[1].at("shortarg")), "P::ngld");
    EXPECT_EQ(us::any_cast<std::string>(all[2].at("longarg")), "P::ngld::range");
    EXPECT_EQ(us::any_cast<std::string>(all[3].at("shortarg")), "P::ngld::dir");
  }

  TEST(GIFNeighbourhoodGreyLevelDifference, SettersMarkChangesCopiesKeepThemClonesDoNot)
  {
    auto feature = GIFNeighbourhoodGreyLevelDifference::New();
    EXPECT_EQ(feature->GetRange(), 1.0);
    EXPECT_FALSE(feature->GetUseCtRange());
    const auto time = feature->GetMTime();
    feature->SetRange(1.0);
    feature->SetUseCtRange(false);
    // Setting the value already held leaves the modification time alone.
    EXPECT_EQ(feature->GetMTime(), time);
    feature->SetRange(NaN);
    EXPECT_GT(feature->GetMTime(), time);
    const auto afterNaN = feature->GetMTime();
    feature->SetRange(NaN);
    // NaN is not equal to itself, so setting it again counts as a change and the time moves on.
    EXPECT_GT(feature->GetMTime(), afterNaN);
    feature->SetRange(5);
    feature->SetUseCtRange(true);

    // Feature objects live on the heap under a counted reference, as New() makes them.
    GIFNeighbourhoodGreyLevelDifference::Pointer copy = new GIFNeighbourhoodGreyLevelDifference(*feature);
    // An object made with plain new starts with a reference count of one and the smart pointer
    // adds its own. Giving the first one back leaves the pointer as sole owner; without this the
    // copy would not be freed.
    copy->UnRegister();
    EXPECT_EQ(copy->GetRange(), 5.0);
    EXPECT_TRUE(copy->GetUseCtRange());
    // Unlike the copy, a clone starts from the defaults: range 1 and no CT range, although the
    // source holds 5 and true.
    auto clone = feature->Clone();
    EXPECT_EQ(clone->GetRange(), 1.0);
    EXPECT_FALSE(clone->GetUseCtRange());
  }
} // namespace
