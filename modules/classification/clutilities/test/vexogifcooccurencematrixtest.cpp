/*
 * Checks the features of GIFCooccurenceMatrix against values worked out by hand on tiny images
 * such as a 2x2 square, a short row and a 1x1x2 column. CalculateFeatures reports a mean and a
 * deviation over the matrices of several voxel offsets, so the expected numbers depend on which
 * offsets the range and direction leave. Helpers build the image, the mask and a feature object
 * with fixed limits, and Name rebuilds the text under which a result is looked up. Tables drive
 * the offset and pixel range tests. Further tests cover failures, the run driven by a parameter
 * map, options, modification time and cloning. Tests share constants but no feature object, so
 * their order does not matter.
 */
#include "vexogifcooccurencematrix.h"

#include <gtest/gtest.h>

#include "vexotestparametername.h"

#include <quolog.h>

#include <itkImage.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "featuretesthelpers.h"
#include "usany.h"
#include "vexomasksize.h"
#include "vexoaccessbyitkexception.h"
#include "vexoexception.h"
#include "vexoimagebridgeinstances.h"
#include "vexoimagecast.h"

namespace
{
  using vexo::FeatureValueList;
  using vexo::GIFCooccurenceMatrix;
  using featuretest::ByName;

  /** An image of `size` (x fastest) holding `values` converted to T. */
  template <typename T, unsigned int D = 2>
  vexo::Image::Pointer MakeImage(const std::vector<double> &values, const std::vector<unsigned int> &size)
  {
    // The shared helper takes the size before the values, the reverse of this wrapper, so the two
    // arguments swap places here.
    return featuretest::MakeImage<T, D>(size, values);
  }

  // The 2x2 image  y=0: 0 1 / y=1: 2 3  under a full mask. With the pixel range fixed to [0, 255] a bin
  // number is the voxel value. The four 2-D offsets pair, in both orders:
  //   (-1,-1): 3 with 0 (|difference| 3, one pair: Energy 1/2)   (0,-1): 2-0 and 3-1 (2, two pairs: Energy 1/4)
  //   (1,-1):  2 with 1 (1, one pair: Energy 1/2)                (-1,0): 1-0 and 3-2 (1, two pairs: Energy 1/4)
  //   (0,0): every voxel with itself (0, four values: Energy 1/4).
  const std::vector<double> Square = {0, 1, 2, 3};
  // Width comes first, then height. The values run along x, so the voxel (x, y) is entry x + 2 *
  // y: the value 2 sits at (0, 1).
  const std::vector<unsigned int> SquareSize = {2, 2};
  const vexo::Image::Pointer FullSquareMask() { return MakeImage<unsigned char>({1, 1, 1, 1}, SquareSize); }

  // Both limits are given, so the bins do not depend on the image content. With the default
  // maximum the bins span [0, 256] and are one unit wide. Another maximum changes the bin numbers:
  // with 127 the span is [0, 128], a bin is half a unit wide and the value 3 falls in bin 6.
  GIFCooccurenceMatrix::Pointer FixedRangeFeature(double range, int direction, double maximum = 255)
  {
    auto feature = GIFCooccurenceMatrix::New();
    feature->SetRange(range);
    feature->SetDirection(direction);
    // A limit counts when its flag is set; the value alone has no effect, as the rows without
    // limits in RangeCases show.
    feature->SetUseMinimumIntensity(true);
    feature->SetMinimumIntensity(0);
    feature->SetUseMaximumIntensity(true);
    feature->SetMaximumIntensity(maximum);
    return feature;
  }

  // The suffix brings its own leading space, giving for example "co-occ. (1) Energy Means". The
  // range is passed as text so that a test can state exactly how the number must be written.
  std::string Name(const std::string &range, const std::string &feature, const std::string &suffix)
  {
    return "co-occ. (" + range + ") " + feature + suffix;
  }

  // ----- names

  TEST(GIFCooccurenceMatrix, AppendsMeanAndDeviationOfEveryFeatureInCodeOrder)
  {
    // No setter is called, so the "1" expected in the names below also checks the default range.
    const FeatureValueList list =
      GIFCooccurenceMatrix::New()->CalculateFeatures(MakeImage<short>(Square, SquareSize), FullSquareMask());
    const std::vector<std::string> features = {
      "Energy", "Entropy", "Correlation", "InverseDifferenceMoment", "Inertia", "ClusterShade", "ClusterProminence",
      "HaralickCorrelation", "Autocorrelation", "Contrast", "Dissimilarity", "MaximumProbability", "InverseVariance",
      "Homogeneity1", "ClusterTendency", "Variance", "SumAverage", "SumEntropy", "SumVariance", "DifferenceAverage",
      "DifferenceEntropy", "DifferenceVariance", "InverseDifferenceMomentNormalized", "InverseDifferenceNormalized",
      "InverseDifference", "JointAverage", "FirstMeasureOfInformationCorrelation",
      "SecondMeasureOfInformationCorrelation"};
    // 28 features with two entries each. The assertion ends the test on a wrong length, before the
    // loop could index past the end.
    ASSERT_EQ(list.size(), 56u);
    for (std::size_t i = 0; i < features.size(); ++i)
    {
      // The two entries of a feature are neighbours: feature 3, InverseDifferenceMoment, has its
      // mean at index 6 and its deviation at index 7.
      EXPECT_EQ(list[2 * i].first, Name("1", features[i], " Means"));
      EXPECT_EQ(list[2 * i + 1].first, Name("1", features[i], " Std."));
    }
  }

  TEST(GIFCooccurenceMatrix, RangeIsWrittenAsADefaultStreamWritesIt)
  {
    const struct
    {
      double range;
      // A default stream keeps six significant digits and turns to exponent form for small
      // numbers. Ranges that agree in those digits therefore give the same feature names.
      const char *text;
    } cases[] = {{1.0, "1"}, {2.5, "2.5"}, {1.0 / 3.0, "0.333333"}, {0.00001, "1e-05"}, {-1.0, "-1"}};
    for (const auto &c : cases)
    {
      auto feature = GIFCooccurenceMatrix::New();
      feature->SetRange(c.range);
      const FeatureValueList list = feature->CalculateFeatures(MakeImage<short>(Square, SquareSize), FullSquareMask());
      ASSERT_EQ(list.size(), 56u);
      // The first and the last entry stand for the whole list, whose order is checked in the test
      // above.
      EXPECT_EQ(list.front().first, Name(c.text, "Energy", " Means"));
      EXPECT_EQ(list.back().first, Name(c.text, "SecondMeasureOfInformationCorrelation", " Std."));
    }
  }

  // ----- offsets chosen by range and direction

  struct OffsetCase
  {
    // Shown in failure messages and used to form the test name. Google Test requires distinct
    // names within a suite, so two rows must not carry the same text.
    const char *name;
    double range;
    int direction;
    // Dissimilarity tells the offsets apart by the difference of the paired values, Energy by how
    // many different pairs share a matrix. Neither is enough alone: a self-pairing offset and an
    // empty matrix both give Dissimilarity 0, but Energy 1/4 against 0.
    double dissimilarityMean, dissimilarityDeviation, energyMean, energyDeviation;
  };

  // Over the four offsets: Dissimilarity 3, 2, 1, 1 (mean 7/4, deviation sqrt(11/16)), Energy 1/2, 1/4, 1/2,
  // 1/4 (mean 3/8, deviation 1/8). A single offset has deviation 0.
  const double AllDeviation = std::sqrt(11.0) / 4.0;
  // The range is cut to a whole number before the offsets are built. Direction 2 then keeps
  // offsets with x = 0, direction 3 those with y = 0, and direction 4 those with z = 0, which
  // excludes nothing in 2-D. Direction 1 is different: it replaces the whole set by one fixed
  // offset. With range 0.5 the length becomes 0, so the four offsets are equal, pass the test for
  // x = 0 and have no spread.
  const OffsetCase OffsetCases[] = {
    {"all four", 1, 0, 1.75, AllDeviation, 0.375, 0.125},
    {"direction 4 drops nothing in 2-D", 1, 4, 1.75, AllDeviation, 0.375, 0.125},
    {"direction 7 keeps all", 1, 7, 1.75, AllDeviation, 0.375, 0.125},
    {"negative direction keeps all", 1, -3, 1.75, AllDeviation, 0.375, 0.125},
    {"range 1.5 truncates to 1", 1.5, 0, 1.75, AllDeviation, 0.375, 0.125},
    {"range -1 flips the offsets, pairs stay the same", -1, 0, 1.75, AllDeviation, 0.375, 0.125},
    {"direction 1 pairs each voxel with itself", 1, 1, 0, 0, 0.25, 0},
    {"direction 1 ignores the range", 5, 1, 0, 0, 0.25, 0},
    {"direction 2 keeps (0,-1)", 1, 2, 2, 0, 0.25, 0},
    {"direction 3 keeps (-1,0)", 1, 3, 1, 0, 0.25, 0},
    {"range 0.5 makes four (0,0) offsets, all kept", 0.5, 2, 0, 0, 0.25, 0},
    // Offsets of length 2 leave the 2x2 image: four empty matrices.
    {"range 2 leaves the image", 2, 0, 0, 0, 0, 0},
  };

  // Google Test finds this overload through the namespace of its argument, so it must stay beside
  // the struct. Without it a failure would print the raw bytes of the case.
  void PrintTo(const OffsetCase &c, std::ostream *os) { *os << c.name; }

  // Empty because no set-up is shared; it ties the parameter type to the tests and provides
  // GetParam.
  class GIFCooccurenceMatrixOffsets : public testing::TestWithParam<OffsetCase>
  {
  };

  TEST_P(GIFCooccurenceMatrixOffsets, SelectTheOffsets)
  {
    const OffsetCase &c = GetParam();
    // The names carry the range as it was set, not as it is used: a range of 1.5 computes with 1
    // but is reported under "1.5". Writing the number through a stream gives the same text.
    std::ostringstream range;
    range << c.range;
    const auto values = ByName(
      FixedRangeFeature(c.range, c.direction)->CalculateFeatures(MakeImage<short>(Square, SquareSize), FullSquareMask()));
    EXPECT_DOUBLE_EQ(values.at(Name(range.str(), "Dissimilarity", " Means")), c.dissimilarityMean);
    EXPECT_DOUBLE_EQ(values.at(Name(range.str(), "Dissimilarity", " Std.")), c.dissimilarityDeviation);
    EXPECT_DOUBLE_EQ(values.at(Name(range.str(), "Energy", " Means")), c.energyMean);
    EXPECT_DOUBLE_EQ(values.at(Name(range.str(), "Energy", " Std.")), c.energyDeviation);
  }

  // Test names may not hold spaces or brackets, so the case text goes through ParameterName first.
  INSTANTIATE_TEST_SUITE_P(Cases, GIFCooccurenceMatrixOffsets, testing::ValuesIn(OffsetCases),
                           [](const auto &info) { return vexotest::ParameterName(info.param.name); });

  TEST(GIFCooccurenceMatrix, VolumeOffsets)
  {
    // A 1x1x2 column holding 0 and 5: of the 13 offsets only (0,0,-1) pairs the two voxels (Dissimilarity 5).
    const auto image = MakeImage<short, 3>({0, 5}, {1, 1, 2});
    // Both voxels are inside the mask, so a result of 0 comes from the offsets and not from the
    // mask.
    const auto mask = MakeImage<unsigned char, 3>({1, 1}, {1, 1, 2});
    const struct
    {
      int direction;
      // The deviation divides by the number of offsets, not by one less. For direction 0 the
      // squared deviations sum to 300/13; dividing by 13 gives the 300/169 used here, while
      // dividing by 12 would give 25/13.
      double mean, deviation;
    } cases[] = {
      {0, 5.0 / 13.0, std::sqrt(300.0) / 13.0}, // 5 once and 0 twelve times: variance 25/13 - 25/169
      {1, 5.0, 0.0},                            // the single offset (0,0,1)
      {2, 5.0 / 4.0, std::sqrt(75.0) / 4.0},    // four offsets with x = 0, one of them (0,0,-1)
      {4, 0.0, 0.0},                            // four offsets with z = 0: none pairs the voxels
    };
    for (const auto &c : cases)
    {
      // Adds the direction to a failure message, since the rows share the same assertions.
      SCOPED_TRACE(c.direction);
      const auto values = ByName(FixedRangeFeature(1, c.direction)->CalculateFeatures(image, mask));
      EXPECT_DOUBLE_EQ(values.at(Name("1", "Dissimilarity", " Means")), c.mean);
      EXPECT_DOUBLE_EQ(values.at(Name("1", "Dissimilarity", " Std.")), c.deviation);
    }
  }

  // ----- pixel range

  struct RangeCase
  {
    const char *name;
    // A pointer to one MakeImage instance, so that rows of one table can use different pixel
    // types. The element type of the image is fixed by this choice, not by the values, which are
    // doubles in each row.
    vexo::Image::Pointer (*make)(const std::vector<double> &, const std::vector<unsigned int> &);
    std::vector<double> values; // a row along x
    // One entry per value. A voxel counts as inside when its entry is 1.
    std::vector<double> mask;
    // Where no limit is given, the spans in the table fit the image minimum less 0.5 and the
    // maximum plus 0.5, cut toward zero for whole-number pixels. For -1000 and -10 this gives
    // -1000.5 -> -1000 and -9.5 -> -9, and the extra 1 puts the end of the span at -8. For float
    // nothing is cut.
    bool useMinimum;
    double minimum;
    bool useMaximum;
    // The limits are set on the feature even when their flags are off, so the zeros in rows
    // without limits must be ignored by the calculation.
    double maximum;
    double dissimilarity; // of the pairs at offset (-1,0), in bin numbers
    // With a single pair counted in both orders this is the midpoint of the two bins: bins 23 and
    // 186 give 104.5, and their difference is 163. Together the two numbers fix both bins. An
    // empty matrix gives 0 for both.
    double jointAverage;
  };

  // Bins span [lower, upper + 1] in 256 equal parts; a value's bin is floor((v - lower) * 256 / width).
  const RangeCase RangeCases[] = {
    // [99, 201], width 102: 100 -> bin 2, 200 -> bin 253.
    {"short, no limits", &MakeImage<short>, {100, 200}, {1, 1}, false, 0, false, 0, 251, 127.5},
    // [-1000, -8], width 992: -1000 -> bin 0, -10 -> floor(990 / 3.875) = 255.
    {"negative short", &MakeImage<short>, {-1000, -10}, {1, 1}, false, 0, false, 0, 255, 127.5},
    // [-0.25, 5.25], width 5.5: 0.25 -> floor(0.5 * 256 / 5.5) = 23, 3.75 -> floor(4 * 256 / 5.5) = 186.
    {"float, no limits", &MakeImage<float>, {0.25, 3.75}, {1, 1}, false, 0, false, 0, 163, 104.5},
    // [0, 256]: bins are the values 0 and 255.
    {"unsigned char 0 to 255", &MakeImage<unsigned char>, {0, 255}, {1, 1}, false, 0, false, 0, 255, 127.5},
    // The voxel 1000 outside the mask still sets the upper end: [99, 1001], width 902: 100 -> 0, 200 -> 28.
    {"masked-out bright voxel", &MakeImage<short>, {100, 200, 1000}, {1, 1, 0}, false, 0, false, 0, 28, 14},
    // Given limits 0.9 and 255.7 truncate to 0 and 255: bins are the values 1 and 3.
    {"given limits truncate", &MakeImage<short>, {1, 3}, {1, 1}, true, 0.9, true, 255.7, 2, 2},
    // Lower limit 2: the voxel 1 is outside the range, so no pair is counted.
    {"voxel below the given minimum", &MakeImage<int>, {1, 3}, {1, 1}, true, 2, true, 255, 0, 0},
    // The mask value 2 is not inside: nothing is counted.
    {"mask value 2", &MakeImage<short>, {1, 3}, {2, 2}, true, 0, true, 255, 0, 0},
  };

  // Serves the same purpose as the overload for OffsetCase.
  void PrintTo(const RangeCase &c, std::ostream *os) { *os << c.name; }

  class GIFCooccurenceMatrixPixelRange : public testing::TestWithParam<RangeCase>
  {
  };

  TEST_P(GIFCooccurenceMatrixPixelRange, BinsFollowTheRange)
  {
    const RangeCase &c = GetParam();
    // One row as wide as the list of values, so the rows of the table may differ in length.
    const std::vector<unsigned int> size = {static_cast<unsigned int>(c.values.size()), 1};
    auto feature = GIFCooccurenceMatrix::New();
    // With one offset the mean is the value of its single matrix. With all four, the three that
    // leave the row would add empty matrices and turn an expected 251 into 62.75.
    feature->SetDirection(3); // the offset (-1,0) only
    feature->SetUseMinimumIntensity(c.useMinimum);
    feature->SetMinimumIntensity(c.minimum);
    feature->SetUseMaximumIntensity(c.useMaximum);
    feature->SetMaximumIntensity(c.maximum);
    // The mask stays unsigned char whatever the pixel type of the image, so the two types differ
    // in most rows.
    const auto values = ByName(feature->CalculateFeatures(c.make(c.values, size), MakeImage<unsigned char>(c.mask, size)));
    EXPECT_DOUBLE_EQ(values.at(Name("1", "Dissimilarity", " Means")), c.dissimilarity);
    EXPECT_DOUBLE_EQ(values.at(Name("1", "JointAverage", " Means")), c.jointAverage);
  }

  INSTANTIATE_TEST_SUITE_P(Cases, GIFCooccurenceMatrixPixelRange, testing::ValuesIn(RangeCases),
                           [](const auto &info) { return vexotest::ParameterName(info.param.name); });

  // The type parameter is not used in the fixture itself; the test body reaches it as TypeParam.
  template <typename T>
  class GIFCooccurenceMatrixPixelTypes : public testing::Test
  {
  };
  using PixelTypes = testing::Types<char, unsigned char, short, unsigned short, int, unsigned int, float, double>;
  // Has to follow the fixture and come before the first TYPED_TEST that uses it.
  TYPED_TEST_SUITE(GIFCooccurenceMatrixPixelTypes, PixelTypes);

  TYPED_TEST(GIFCooccurenceMatrixPixelTypes, EveryTypeGivesTheSameValues)
  {
    // The upper limit 127 fits every type, char included.
    const auto reference =
      FixedRangeFeature(1, 0, 127)->CalculateFeatures(MakeImage<short>(Square, SquareSize), FullSquareMask());
    // The mask takes the tested type as well, so the image and mask types change together, whereas
    // the reference uses a short image with an unsigned char mask.
    const auto list = FixedRangeFeature(1, 0, 127)->CalculateFeatures(MakeImage<TypeParam>(Square, SquareSize),
                                                                 MakeImage<TypeParam>({1, 1, 1, 1}, SquareSize));
    ASSERT_EQ(list.size(), reference.size());
    for (std::size_t i = 0; i < list.size(); ++i)
    {
      EXPECT_EQ(list[i].first, reference[i].first);
      // A NaN compares unequal even to itself, so an undefined reference value would fail the
      // comparison for a matching result too.
      if (!std::isnan(reference[i].second))
        EXPECT_DOUBLE_EQ(list[i].second, reference[i].second) << list[i].first;
    }
  }

  TEST(GIFCooccurenceMatrix, BinCountChangesNothing)
  {
    auto feature = GIFCooccurenceMatrix::New();
    const auto reference = ByName(feature->CalculateFeatures(MakeImage<short>(Square, SquareSize), FullSquareMask()));
    // The values 0 to 3 span [0, 4], so 256 bins put them at 0, 64, 128 and 192 with a
    // JointAverage of 96. If 16 bins were used, they would fall at 0, 4, 8 and 12 and the average
    // would be 6, so an effect of this call could not go unnoticed.
    feature->SetBins(16);
    const auto values = ByName(feature->CalculateFeatures(MakeImage<short>(Square, SquareSize), FullSquareMask()));
    EXPECT_EQ(values.at(Name("1", "JointAverage", " Means")), reference.at(Name("1", "JointAverage", " Means")));
    EXPECT_EQ(values.at(Name("1", "Dissimilarity", " Std.")), reference.at(Name("1", "Dissimilarity", " Std.")));
  }

  TEST(GIFCooccurenceMatrix, EmptyMaskGivesTheValuesOfEmptyMatrices)
  {
    // No voxel of value 1: every matrix is empty, so every feature is 0 except the first information
    // measure, 0 / 0 for every offset, whose mean and deviation are both undefined.
    const FeatureValueList list = GIFCooccurenceMatrix::New()->CalculateFeatures(
      MakeImage<short>(Square, SquareSize), MakeImage<unsigned char>({0, 0, 0, 0}, SquareSize));
    ASSERT_EQ(list.size(), 56u);
    for (const auto &feature : list)
    {
      // The search matches both the mean and the deviation of this feature. They need isnan,
      // because no equality check can succeed on a NaN.
      if (feature.first.find("FirstMeasureOfInformationCorrelation") != std::string::npos)
        EXPECT_TRUE(std::isnan(feature.second)) << feature.first;
      else
        EXPECT_EQ(feature.second, 0.0) << feature.first;
    }
  }

  // ----- failures

  TEST(GIFCooccurenceMatrix, RefusesAMissingOrMisfittingMaskAndUnsupportedImages)
  {
    auto feature = GIFCooccurenceMatrix::New();
    const auto image = MakeImage<short>(Square, SquareSize);
    // A missing mask must be reported as an exception, not read.
    EXPECT_THROW(feature->CalculateFeatures(image, nullptr), vexo::Exception);
    try
    {
      // Three values for a 3x1 mask: the mask is valid in itself and clashes with the image in
      // size alone.
      feature->CalculateFeatures(image, MakeImage<unsigned char>({1, 1, 1}, {3, 1}));
      FAIL() << "no exception for a mask of another size";
    }
    catch (const vexo::Exception &e)
    {
      // Searches for a part of the message, so text around it may change. The mask size comes
      // before the image size, each written with x first.
      EXPECT_NE(std::string(e.what()).find(std::string(vexo::DeprecatedCooccurenceMaskSizeText) + "3x1" +
                                           vexo::MaskSizeImageText + "2x2"),
                std::string::npos)
        << e.what();
    }

    // The volume holds ones, so it can act as its own mask. Sizes then agree, and the dimension is
    // what gets refused.
    const auto volume4 = MakeImage<short, 4>(std::vector<double>(16, 1), {2, 2, 2, 2});
    try
    {
      feature->CalculateFeatures(volume4, volume4);
      FAIL() << "no exception for a 4-D image";
    }
    catch (const vexo::AccessByItkException &e)
    {
      EXPECT_STREQ(e.what(), "Dimension 4 is not in (2)(3)");
    }
  }

  // ----- parameter-driven run

  TEST(GIFCooccurenceMatrix, ParametersRunOncePerRangeWithinTheSecondMask)
  {
    const auto image = MakeImage<short>(Square, SquareSize);
    // Only the top row (0, 1) in the second mask: of the four offsets only (-1,0) pairs two voxels.
    const auto topRow = MakeImage<unsigned char>({1, 1, 0, 0}, SquareSize);
    auto feature = GIFCooccurenceMatrix::New();
    feature->SetRange(7); // the object's own range is not used and stays
    // An entry already in the list shows that a run appends and leaves earlier results alone.
    const FeatureValueList before = {{"earlier", 1.0}};

    FeatureValueList list = before;
    {
      // The block ends the life of this capture before the loop below creates its own.
      quolog::ScopedCapture log;
      ParameterMap parameter;
      parameter["deprecated-cooc::range"] = us::Any(std::string("1;2"));
      feature->SetParameter(parameter); // switched off: the range alone does nothing
      feature->CalculateFeaturesUsingParameters(image, FullSquareMask(), topRow, list);
      EXPECT_TRUE(log.Messages().empty());
      EXPECT_EQ(list, before);
    }

    // Without a range key the run uses 1, not the 7 set on the object. With "1;2" there is one
    // full run per number, in the order given.
    struct
    {
      const char *rangeOption; // nullptr: no "::range" key
      std::vector<std::string> ranges;
    } cases[] = {{nullptr, {"1"}}, {"1;2", {"1", "2"}}, {"", {}}};
    for (const auto &c : cases)
    {
      SCOPED_TRACE(c.rangeOption ? c.rangeOption : "none");
      ParameterMap parameter;
      parameter["deprecated-cooccurence"] = us::Any(false); // the key's presence switches the class on
      // The range is stored under the short name, while the switch above uses the long one. Mixing
      // them up would leave the class off or the range at its fallback.
      if (c.rangeOption)
        parameter["deprecated-cooc::range"] = us::Any(std::string(c.rangeOption));
      feature->SetParameter(parameter);
      quolog::ScopedCapture log;
      // The list is reset for each case, since results would otherwise pile up and break the index
      // sums below.
      list = before;
      feature->CalculateFeaturesUsingParameters(image, FullSquareMask(), topRow, list);

      // One earlier entry plus 56 per range, so "1;2" gives 113. The assertion also guards the
      // indexing that follows.
      ASSERT_EQ(list.size(), 1 + 56 * c.ranges.size());
      EXPECT_EQ(list[0], before[0]);
      std::string expectedLog;
      for (std::size_t r = 0; r < c.ranges.size(); ++r)
      {
        // The block of range r starts at 1 + 56 * r and ends at 56 * (r + 1): the second range
        // fills the entries 57 to 112.
        EXPECT_EQ(list[1 + 56 * r].first, Name(c.ranges[r], "Energy", " Means"));
        EXPECT_EQ(list[56 * (r + 1)].first, Name(c.ranges[r], "SecondMeasureOfInformationCorrelation", " Std."));
        // Start and finish of one range come before the start of the next, so the runs must not
        // overlap or be reordered.
        expectedLog += std::string(vexo::DeprecatedCooccurenceStartText) + c.ranges[r] + "....\n" +
                       vexo::DeprecatedCooccurenceFinishedText + c.ranges[r] + "....\n";
      }
      // Compares the complete text, so an additional message would fail as well.
      EXPECT_EQ(log.Text(), expectedLog);
      for (const auto &message : log.Messages())
      {
        EXPECT_EQ(message.level, quolog::Info);
        EXPECT_EQ(message.function, "vexo::GIFCooccurenceMatrix::CalculateFeaturesUsingParameters");
        EXPECT_NE(message.file.find("vexogifcooccurencematrix"), std::string::npos);
      }
    }

    // Range 1 within the top row, direction 0: offsets (-1,-1), (0,-1) and (1,-1) find no partner in
    // the mask, (-1,0) pairs 1 with 0: Energy 0, 0, 0, 1/2.
    ParameterMap parameter;
    // The new map has no range key, so this run falls back to range 1.
    parameter["deprecated-cooccurence"] = us::Any(true);
    feature->SetParameter(parameter);
    // Results are appended under the same names, so entries left from the previous run would be
    // mixed with the new ones in the lookup.
    list.clear();
    feature->CalculateFeaturesUsingParameters(image, FullSquareMask(), topRow, list);
    EXPECT_DOUBLE_EQ(ByName(list).at(Name("1", "Energy", " Means")), 0.125);

    // The object's direction reaches the runs: direction 1 is the single offset (0,0), which pairs
    // 0 and 1 each with itself: counts 2 and 2 of 4, Energy 1/4 + 1/4.
    feature->SetDirection(1);
    list.clear();
    feature->CalculateFeaturesUsingParameters(image, FullSquareMask(), topRow, list);
    EXPECT_DOUBLE_EQ(ByName(list).at(Name("1", "Energy", " Means")), 0.5);
    // and so do its intensity limits: only values in [1, 1] are counted, leaving the pair (1,1): Energy 1.
    feature->SetMinimumIntensity(1);
    // Direction 1 from the step above is still set, so the voxel 1 is paired with itself. The
    // voxel 0 lies below the minimum and drops out.
    feature->SetUseMinimumIntensity(true);
    feature->SetMaximumIntensity(1);
    feature->SetUseMaximumIntensity(true);
    list.clear();
    feature->CalculateFeaturesUsingParameters(image, FullSquareMask(), topRow, list);
    EXPECT_DOUBLE_EQ(ByName(list).at(Name("1", "Energy", " Means")), 1.0);
    // The ranges of the runs are not written back to the object.
    EXPECT_EQ(feature->GetRange(), 7.0);
  }

  // ----- names, options and object plumbing

  TEST(GIFCooccurenceMatrix, NamesHierarchyAndFeatureList)
  {
    auto feature = GIFCooccurenceMatrix::New();
    EXPECT_EQ(feature->GetShortName(), "deprecated-cooc");
    EXPECT_EQ(feature->GetLongName(), "deprecated-cooccurence");
    EXPECT_EQ(feature->GetFeatureClassName(), "Deprecated Co-occurence Features");
    EXPECT_STREQ(feature->GetNameOfClass(), "GIFCooccurenceMatrix");
    EXPECT_EQ(feature->GetRange(), 1.0);
    const auto hierarchy = feature->GetClassHierarchy();
    // Further base classes may follow; the three most derived names are the ones fixed here.
    ASSERT_GE(hierarchy.size(), 3u);
    EXPECT_EQ(hierarchy[0], "GIFCooccurenceMatrix");
    EXPECT_EQ(hierarchy[1], "AbstractGlobalImageFeature");
    EXPECT_EQ(hierarchy[2], "BaseData");

    // Two fixed names without a range, unlike the 56 that a calculation returns. They cannot serve
    // as keys into its result, where the first is "co-occ. (1) Energy Means".
    const std::vector<std::string> names = {"co-occ. Energy Means", "co-occ. Energy Std."};
    EXPECT_EQ(feature->GetFeatureNames(), names);
    feature->SetRange(2);
    EXPECT_EQ(feature->GetFeatureNames(), names);
  }

  TEST(GIFCooccurenceMatrix, SetRangeMarksModifiedOnlyOnChange)
  {
    auto feature = GIFCooccurenceMatrix::New();
    auto time = feature->GetMTime();
    feature->SetRange(1.0);
    // Setting the value already held must leave the time alone, because ITK uses modification
    // times to decide whether something has to be computed again.
    EXPECT_EQ(feature->GetMTime(), time);
    feature->SetRange(2.0);
    EXPECT_GT(feature->GetMTime(), time);
    time = feature->GetMTime();
    feature->SetRange(std::nan("")); // a NaN differs from everything, itself included
    EXPECT_GT(feature->GetMTime(), time);
    // The time is read again so that the second NaN has to raise it by itself.
    time = feature->GetMTime();
    feature->SetRange(std::nan(""));
    EXPECT_GT(feature->GetMTime(), time);
  }

  TEST(GIFCooccurenceMatrix, OptionsCarryTheBasePrefix)
  {
    auto feature = GIFCooccurenceMatrix::New();
    // A non-empty prefix shows which names carry it: the short name of the switch and both names
    // of the range option, but not the long name of the switch.
    feature->SetPrefix("P");
    vexoCommandLineParser parser;
    feature->AddArguments(parser);
    const auto list = parser.getArgumentList();
    ASSERT_EQ(list.size(), 2u); // no quantifier options
    const struct
    {
      const char *longName, *shortName;
      int type;
      const char *label, *help;
    } expected[] = {
      {"deprecated-cooccurence", "P::deprecated-cooc", 1, "Use Co-occurence matrix", "calculates Co-occurence based features"},
      {"P::deprecated-cooc::range", "P::deprecated-cooc::range", 0, "Cooc 2 Range",
       "Define the range that is used (Semicolon-separated)"},
    };
    for (std::size_t i = 0; i < 2; ++i)
    {
      SCOPED_TRACE(i);
      EXPECT_EQ(us::any_cast<std::string>(list[i].at("longarg")), expected[i].longName);
      EXPECT_EQ(us::any_cast<std::string>(list[i].at("shortarg")), expected[i].shortName);
      EXPECT_EQ(us::any_cast<int>(list[i].at("valuetype")), expected[i].type);
      EXPECT_EQ(us::any_cast<std::string>(list[i].at("arglabel")), expected[i].label);
      EXPECT_EQ(us::any_cast<std::string>(list[i].at("arghelp")), expected[i].help);
      // The parser gets no default for the range; the fallback to 1 is applied later, during the
      // run.
      EXPECT_TRUE(list[i].at("defaultvalue").Empty());
      EXPECT_TRUE(us::any_cast<bool>(list[i].at("optional")));
    }
  }

  TEST(GIFCooccurenceMatrix, CloneIsAFreshDefaultObject)
  {
    auto feature = GIFCooccurenceMatrix::New();
    feature->SetRange(3);
    GIFCooccurenceMatrix::Pointer clone = feature->Clone();
    ASSERT_TRUE(clone.IsNotNull());
    EXPECT_NE(clone.GetPointer(), feature.GetPointer());
    // The range 3 is not carried over, so code that clones a feature has to set its options again
    // on the copy.
    EXPECT_EQ(clone->GetRange(), 1.0);
    EXPECT_EQ(clone->GetLongName(), "deprecated-cooccurence");
  }
} // namespace
