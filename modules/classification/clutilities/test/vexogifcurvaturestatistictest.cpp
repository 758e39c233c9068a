/*
 * Checks curvature statistics on two levels: first the plain computation on short arrays whose
 * moments can be worked by hand, then the whole feature on voxel volumes. Statistics() hands an
 * array to the computation and returns its eleven named entries. The feature returns four blocks
 * of these eleven, one block per curvature kind, so 44 entries in a fixed order that the tests
 * index directly. BallCurvatures() supplies the reference run for the scaling test and for the
 * test that swaps the image. The last two tests cover refusal, logging and the switch in the
 * parameter map.
 */
#include "vexogifcurvaturestatistic.h"

#include <vtkDoubleArray.h>
#include <vtkSmartPointer.h>

#include <gtest/gtest.h>

#include <quolog.h>

#include "featuretesthelpers.h"
#include "shapetesthelpers.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "usany.h"
#include "vexocurvaturestatistics.h"
#include "vexoexception.h"
#include "vexoimagebridgeinstances.h"
#include "vexopixeltypetraits.h"

namespace
{
  using shapetest::Ball;
  using shapetest::Constant;
  using shapetest::Volume;
  using vexo::FeatureValueList;
  using vexo::GIFCurvatureStatistic;

  // An extreme that meets no value is reported as its start value: this for the minimum, its
  // negative for the maximum.
  const double Largest = std::numeric_limits<double>::max();

  // The kind "Mean" and the prefix "P::" are fixed here, so the third entry is called "P::Mean
  // Mean Curvature": statistic first, then kind.
  FeatureValueList Statistics(const std::vector<double> &values)
  {
    auto array = vtkSmartPointer<vtkDoubleArray>::New();
    for (const double v : values)
      array->InsertNextValue(v);
    FeatureValueList list;
    vexo::ComputeCurvatureStatistics(array, "Mean", "P::", list);
    return list;
  }

  // {-1, 0, 2}: sums 1, 5 and 7 over 3 values: mean 1/3, variance 5/3 - 1/9 = 14/9, skewness
  // (7/3 - 3 (1/3)(14/9) - 1/27) / (14/9)^(3/2) = (20/27) / (14 sqrt(14) / 27) = 10 / (7 sqrt(14)).
  // The positive group {2} and the negative {-1} have no spread: skewness 0/0. 0 is in neither.
  TEST(ComputeCurvatureStatistics, MomentsOfAllPositiveAndNegativeValues)
  {
    const auto list = Statistics({-1, 0, 2});
    // Two extremes plus three moments for each of three groups (all, positive, negative). This
    // must stop the test, because the list is indexed up to 10 below.
    ASSERT_EQ(list.size(), 11u);
    // The trailing blank belongs to each name, since the kind is appended to it directly.
    const std::vector<std::string> names = {"Minimum ", "Maximum ", "Mean ", "Standard Deviation ", "Skewness ",
                                            "Mean Positive ", "Standard Deviation Positive ", "Skewness Positive ",
                                            "Mean Negative ", "Standard Deviation Negative ", "Skewness Negative "};
    for (std::size_t i = 0; i < names.size(); ++i)
      EXPECT_EQ(list[i].first, "P::" + names[i] + "Mean Curvature");
    EXPECT_EQ(list[0].second, -1.0);
    EXPECT_EQ(list[1].second, 2.0);
    EXPECT_DOUBLE_EQ(list[2].second, 1.0 / 3);
    // The root of the variance 14/9, so the divisor is the number of values, 3, and not 2.
    EXPECT_DOUBLE_EQ(list[3].second, std::sqrt(14.0) / 3);
    EXPECT_NEAR(list[4].second, 10 / (7 * std::sqrt(14.0)), 1e-12);
    EXPECT_EQ(list[5].second, 2.0);
    EXPECT_EQ(list[6].second, 0.0);
    EXPECT_TRUE(std::isnan(list[7].second));
    EXPECT_EQ(list[8].second, -1.0);
    EXPECT_EQ(list[9].second, 0.0);
    EXPECT_TRUE(std::isnan(list[10].second));
  }

  // Rounding can leave the variance of equal values just below 0; its root is still 0, not NaN.
  TEST(ComputeCurvatureStatistics, EqualValuesHaveNoSpreadAndNoValuesGiveTheStartExtremes)
  {
    const auto equal = Statistics(std::vector<double>(3, 0.1));
    EXPECT_EQ(equal[3].second, 0.0);
    // All three values are positive, so the positive group equals the whole and must give the same
    // 0. The negative group is empty, and its deviation is 0/0.
    EXPECT_EQ(equal[6].second, 0.0);
    EXPECT_TRUE(std::isnan(equal[9].second));

    FeatureValueList none;
    // A null array is accepted and gives the full set of eleven entries, as an array without
    // values would.
    vexo::ComputeCurvatureStatistics(nullptr, "Gaussian", "", none);
    ASSERT_EQ(none.size(), 11u);
    EXPECT_EQ(none[0].first, "Minimum Gaussian Curvature");
    EXPECT_EQ(none[0].second, Largest);
    EXPECT_EQ(none[1].second, -Largest);
    for (std::size_t i = 2; i < none.size(); ++i)
      EXPECT_TRUE(std::isnan(none[i].second)) << none[i].first;

    // NaN takes part in the moments but never in the extremes.
    const auto withNaN = Statistics({1, std::nan(""), 3});
    EXPECT_EQ(withNaN[0].second, 1.0);
    EXPECT_EQ(withNaN[1].second, 3.0);
    EXPECT_TRUE(std::isnan(withNaN[2].second));
  }

  // The ball reaches from index 2 to 22 on each axis of the 25-voxel grid, so its surface closes
  // before the border. One spacing for all axes keeps it a ball when the spacing changes.
  FeatureValueList BallCurvatures(double spacing)
  {
    const std::array<double, 3> s = {spacing, spacing, spacing};
    return GIFCurvatureStatistic::New()->CalculateFeatures(Volume<float>({25, 25, 25}, Constant(3), s),
                                                          Volume<unsigned char>({25, 25, 25}, Ball(12, 10), s));
  }

  // Doubling the spacing scales the mesh by 2: curvatures halve, Gaussian curvatures (their products)
  // quarter, and skewness, a ratio, stays.
  TEST(GIFCurvatureStatistic, BallCurvaturesScaleWithTheSpacing)
  {
    const auto one = BallCurvatures(1.0), two = BallCurvatures(2.0);
    ASSERT_EQ(one.size(), 44u);
    ASSERT_EQ(two.size(), 44u);
    for (std::size_t kind = 0; kind < 4; ++kind)
      for (std::size_t statistic = 0; statistic < 11; ++statistic)
      {
        // Entries are grouped by kind: kind 1 (Gaussian) with statistic 2 (mean) is entry 13.
        const std::size_t i = kind * 11 + statistic;
        EXPECT_EQ(one[i].first, std::string("Curvature Feature::") + vexo::CurvatureStatisticNames[statistic] +
                                  vexo::CurvatureKinds[kind] + " Curvature");
        // Places 4, 7 and 10 in a block are the skewness of all, of positive and of negative
        // values.
        const bool skewness = statistic == 4 || statistic == 7 || statistic == 10;
        const double factor = skewness ? 1.0 : kind == 1 ? 0.25 : 0.5;
        // NaN compares unequal to everything, so a group without spread or values needs its own
        // check: it must be NaN at both spacings.
        if (std::isnan(one[i].second))
          EXPECT_TRUE(std::isnan(two[i].second)) << one[i].first;
        else
          EXPECT_NEAR(two[i].second, factor * one[i].second, 1e-9 * (1 + std::abs(one[i].second))) << one[i].first;
      }
    // On a ball of radius 10 the mean curvature is about 1/10 in size; the surface is convex. (The
    // mean of the Gaussian curvature over mesh points is not 1/100: the small triangles of the
    // marching-cubes mesh weigh as much as the large ones.)
    EXPECT_NEAR(std::abs(shapetest::Value(one, "Curvature Feature::Mean Mean Curvature")), 0.1, 0.02);
    // Flipping the surface normal changes the sign of both principal curvatures but not of their
    // product, so this needs no absolute value, unlike the mean curvature above.
    EXPECT_GT(shapetest::Value(one, "Curvature Feature::Mean Gaussian Curvature"), 0.0);
  }

  // The image is never read: any pixel type, any values. A mask without surface has no values.
  TEST(GIFCurvatureStatistic, ImageIsNotReadAndAnEmptyMaskHasNoValues)
  {
    auto feature = GIFCurvatureStatistic::New();
    const auto mask = Volume<unsigned char>({25, 25, 25}, Ball(12, 10));
    // Zeros of type long differ from the reference image, floats of 3, in both type and value.
    const auto longs = shapetest::ZeroImage(vexo::ScalarPixelTypeOf<long>(), {25, 25, 25});
    const auto fromLongs = feature->CalculateFeatures(longs, mask);
    const auto reference = BallCurvatures(1.0);
    ASSERT_EQ(fromLongs.size(), reference.size());
    for (std::size_t i = 0; i < reference.size(); ++i)
      if (!std::isnan(reference[i].second))
        EXPECT_EQ(fromLongs[i].second, reference[i].second) << reference[i].first;

    // The same feature object runs again, so values left over from the ball would show up here.
    const auto empty = feature->CalculateFeatures(longs, Volume<unsigned char>({25, 25, 25}, Constant(0)));
    ASSERT_EQ(empty.size(), 44u);
    EXPECT_EQ(empty[11].first, "Curvature Feature::Minimum Gaussian Curvature");
    EXPECT_EQ(empty[11].second, Largest);
    EXPECT_EQ(empty[12].second, -Largest);
    EXPECT_TRUE(std::isnan(empty[13].second));
  }

  TEST(GIFCurvatureStatistic, TwoDimensionalImagesGiveNothingAndAMaskOfAnotherSizeFailsFirst)
  {
    auto feature = GIFCurvatureStatistic::New();
    const auto flat = featuretest::MakeImage<short>({3, 3}, std::vector<short>(9, 1));
    EXPECT_TRUE(feature->CalculateFeatures(flat, flat).empty());

    // The key alone switches the feature on; its value may be empty.
    feature->SetParameter({{"curvature", us::Any()}});
    FeatureValueList list;
    quolog::ScopedCapture log;
    try
    {
      feature->CalculateFeaturesUsingParameters(Volume<short>({3, 3, 3}, Constant(1)), Volume<short>({3, 2, 3}, Constant(1)),
                                                nullptr, list);
      FAIL() << "no exception for a mask of another size";
    }
    catch (const vexo::Exception &e)
    {
      EXPECT_EQ(std::string(e.GetDescription()), "Curvature Feature: the mask must have the image's size; mask size 3x2x3, image size 3x3x3");
    }
    // Not even the start message was logged, so the size check comes before any output.
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_TRUE(list.empty());
  }

  TEST(GIFCurvatureStatistic, ParametersLogNamesAndOptions)
  {
    auto feature = GIFCurvatureStatistic::New();
    EXPECT_STREQ(feature->GetNameOfClass(), "GIFCurvatureStatistic");
    EXPECT_EQ(feature->GetClassHierarchy().front(), "GIFCurvatureStatistic");
    EXPECT_EQ(feature->GetLongName(), "curvature");
    EXPECT_EQ(feature->GetOptionPrefix(), "cur");
    EXPECT_TRUE(feature->GetFeatureNames().empty());

    const auto image = Volume<short>({5, 5, 5}, Constant(1));
    const auto mask = Volume<short>({5, 5, 5}, shapetest::Block({1, 1, 1}, {3, 3, 3}));
    FeatureValueList list = {{"earlier", 1.0}};
    // Without its key in the parameters the feature returns at once and leaves the list as it was.
    feature->CalculateFeaturesUsingParameters(image, mask, nullptr, list);
    EXPECT_EQ(list.size(), 1u);
    feature->SetParameter({{"curvature", us::Any(false)}});
    quolog::ScopedCapture log;
    feature->CalculateFeaturesUsingParameters(image, mask, nullptr, list);
    // The earlier entry plus the 44 new ones: results are appended.
    EXPECT_EQ(list.size(), 45u);
    EXPECT_EQ(log.Text(), std::string(vexo::CurvatureStartText) + "\n" + vexo::CurvatureFinishedText + "\n");

    vexoCommandLineParser parser;
    parser.setArgumentPrefix("--", "-");
    feature->AddArguments(parser);
    bool ok = false;
    // The switch is given in its short form, but the parsed map holds it under the long name,
    // which is the key the feature looks for.
    const ParameterMap parsed = parser.parseArguments({"program", "-cur"}, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(parsed.count("curvature"), 1u);
  }
} // namespace
