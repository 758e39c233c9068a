#include "vexogifneighbourhoodgreytonedifferencefeatures.h"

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
  using vexo::GIFNeighbourhoodGreyToneDifferenceFeatures;

  constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
  const std::string Prefix = "Neighbourhood Grey Tone Difference::";

  /** A class whose grey levels are the intensities 1, 2 and 3 (three bins of size 1 from 1). */
  GIFNeighbourhoodGreyToneDifferenceFeatures::Pointer LevelsOneToThree()
  {
    auto feature = GIFNeighbourhoodGreyToneDifferenceFeatures::New();
    feature->SetMinimumIntensity(1);
    feature->SetUseMinimumIntensity(true);
    feature->SetMaximumIntensity(4);
    feature->SetUseMaximumIntensity(true);
    feature->SetBins(3);
    return feature;
  }

  void ExpectValues(const FeatureValueList &list, const std::vector<double> &expected)
  {
    ASSERT_EQ(list.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
    {
      EXPECT_EQ(list[i].first, Prefix + vexo::GreyToneDifferenceFeatureNames[i]);
      if (std::isnan(expected[i]))
        EXPECT_TRUE(std::isnan(list[i].second)) << list[i].first;
      else
        EXPECT_DOUBLE_EQ(list[i].second, expected[i]) << list[i].first;
    }
  }

  // Five columns, four rows (x to the right, y down); the levels equal the intensities.
  //   image        mask
  //   1 2 1 1 1    M M . . .
  //   3 3 1 2 1    M . . M .     (1,1) is a gap in the mask; (3,1) is masked but isolated
  //   2 1 1 1 1    M M . . .
  //   1 3 1 1 1    M M . . .
  const std::vector<short> Picture = {1, 2, 1, 1, 1, 3, 3, 1, 2, 1, 2, 1, 1, 1, 1, 1, 3, 1, 1, 1};
  const std::vector<unsigned char> PictureMask = {1, 1, 0, 0, 0, 1, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0};

  // Range 1: the 3x3 box; positions outside the image repeat the nearest voxel; the gap (level 3) never counts.
  // (0,0) level 1: itself three times (corner), (1,0) twice, (0,1) twice: 7 positions, sum 13, |1 - 13/7| = 6/7.
  // (1,0) level 2: (0,0) twice, itself, (0,1): 4, sum 7, |2 - 7/4| = 1/4.
  // (0,1) level 3: (0,0) twice, (1,0), itself, (0,2) twice, (1,2): 7, sum 12, |3 - 12/7| = 9/7.
  // (0,2) level 2: (0,1) twice, itself, (1,2), (0,3) twice, (1,3): 7, sum 14, |2 - 2| = 0.
  // (1,2) level 1: (0,1), (0,2), (0,3), (1,3): 4, sum 9, |1 - 9/4| = 5/4.
  // (0,3) level 1: (0,2) twice, (1,2), itself three times, (1,3) twice: 8, sum 14, |1 - 7/4| = 3/4.
  // (1,3) level 3: (0,2), (1,2), (0,3) twice, itself: 5, sum 8, |3 - 8/5| = 7/5.
  // (3,1) has no masked position in its box and is left out. N = 7.
  // n = 3, 2, 2: p = 3/7, 2/7, 2/7; s = 20/7, 1/4, 94/35; S = 811/140; E = sum p s = 1011/490.
  // Coarseness 1/E = 490/1011. Contrast: C = sum p_i p_j (i-j)^2 = 68/49, C / 3 / 2 / 7 * S = 13787/72030.
  // Busyness: i p_i = 3/7, 4/7, 6/7, B = sum |i p_i - j p_j| = 12/7, E / B = 337/280.
  // Complexity: X = sum |i-j| (p_i s_i + p_j s_j) / (p_i + p_j) = 12403/700, X / N = 12403/4900.
  // Strength: T = sum (p_i + p_j)(i-j)^2 = 58/7, T / S = 1160/811.
  TEST(GIFNeighbourhoodGreyToneDifferenceFeatures, PictureWithAGapBorderVoxelsAndAnIsolatedVoxel)
  {
    const FeatureValueList list =
      LevelsOneToThree()->CalculateFeatures(MakeImage<short>({5, 4}, Picture), MakeImage<unsigned char>({5, 4}, PictureMask));
    ExpectValues(list, {490.0 / 1011, 13787.0 / 72030, 337.0 / 280, 12403.0 / 4900, 1160.0 / 811});

  }

  TEST(GIFNeighbourhoodGreyToneDifferenceFeatures, UniformRegionAndNoCountedCentre)
  {
    // One level, every centre with a masked neighbour: E = 0, coarseness at its cap, the rest 0.
    const FeatureValueList uniform = LevelsOneToThree()->CalculateFeatures(
      MakeImage<short>({4, 3}, std::vector<short>(12, 2)), MakeImage<unsigned char>({4, 3}, {0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0}));
    ExpectValues(uniform, {1000000.0, 0.0, 0.0, 0.0, 0.0});

    // Two isolated interior voxels: no centre is counted.
    std::vector<unsigned char> isolated(25, 0);
    isolated[6] = isolated[18] = 1; // (1,1) and (3,3) of a 5x5 image
    const FeatureValueList none = LevelsOneToThree()->CalculateFeatures(MakeImage<short>({5, 5}, std::vector<short>(25, 3)),
                                                                        MakeImage<unsigned char>({5, 5}, isolated));
    ExpectValues(none, {NaN, 0.0, 0.0, NaN, 0.0});
  }

  // A lone masked voxel: in the corner of a volume the box's positions outside the image repeat the voxel
  // itself, so it is its own neighbour (s = 0, as in a uniform region); inside the image it has none.
  TEST(GIFNeighbourhoodGreyToneDifferenceFeatures, LoneVoxelCountsItselfOnlyAtTheBorder)
  {
    std::vector<unsigned char> corner(27, 0), centre(27, 0);
    corner[0] = 1;
    centre[13] = 1;
    const auto image = MakeImage<float, 3>({3, 3, 3}, std::vector<float>(27, 2.0f));
    ExpectValues(LevelsOneToThree()->CalculateFeatures(image, MakeImage<unsigned char, 3>({3, 3, 3}, corner)),
                 {1000000.0, 0.0, 0.0, 0.0, 0.0});
    ExpectValues(LevelsOneToThree()->CalculateFeatures(image, MakeImage<unsigned char, 3>({3, 3, 3}, centre)),
                 {NaN, 0.0, 0.0, NaN, 0.0});
  }

  // The range counts voxels. Range 0: the box is the centre alone, so no centre is counted.
  TEST(GIFNeighbourhoodGreyToneDifferenceFeatures, RangeSetsTheBoxInVoxels)
  {
    auto feature = LevelsOneToThree();
    feature->SetRange(0);
    ExpectValues(feature->CalculateFeatures(MakeImage<short>({5, 4}, Picture), MakeImage<unsigned char>({5, 4}, PictureMask)),
                 {NaN, 0.0, 0.0, NaN, 0.0});

    // Two masked voxels two apart in the middle row of a 5x3 image, levels 1 and 3: each sees the other
    // with range 2 (once: no other box position maps onto it), none with range 1.
    const auto pair = MakeImage<short>({5, 3}, std::vector<short>{1, 1, 1, 1, 1, 1, 1, 1, 3, 1, 1, 1, 1, 1, 1});
    const auto pairMask = MakeImage<unsigned char>({5, 3}, std::vector<unsigned char>{0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0});
    feature->SetRange(1);
    ExpectValues(feature->CalculateFeatures(pair, pairMask), {NaN, 0.0, 0.0, NaN, 0.0});
    // Range 2: s_1 = |1 - 3| = 2, s_3 = 2, p = 1/2 each; E = 2, S = 4; C = 2 * 1/4 * 4 = 2, contrast 2/2/1/2*4 = 2;
    // B = 2 * |1/2 - 3/2| = 2, busyness 1; X = 2 * 2 * (1 + 1) / 1 = 8, complexity 4; T = 2 * 1 * 4 = 8, strength 2.
    feature->SetRange(2);
    ExpectValues(feature->CalculateFeatures(pair, pairMask), {0.5, 2.0, 1.0, 4.0, 2.0});

    // Range 1000 on two voxels of levels 1 and 3 side by side: along x the 2001 positions of the box clamp
    // 1001 times onto the voxel's own column and 1000 times onto the other, along y all 2001 onto the one
    // row. So each voxel counts itself 1001 * 2001 - 1 times and the other 1000 * 2001 times, and lies
    // 2001 * 2000 / (2001^2 - 1) = 2001/2002 from its mean: E = 2001/2002, coarseness 2002/2001.
    feature->SetRange(1000);
    const FeatureValueList far = feature->CalculateFeatures(MakeImage<short>({2, 1}, std::vector<short>{1, 3}),
                                                            MakeImage<unsigned char>({2, 1}, std::vector<unsigned char>{1, 1}));
    ASSERT_EQ(far.size(), 5u);
    EXPECT_DOUBLE_EQ(far[0].second, 2002.0 / 2001);
  }

  TEST(GIFNeighbourhoodGreyToneDifferenceFeatures, NegativeRangeMissingMaskAndMaskOfAnotherSizeFail)
  {
    const auto image = MakeImage<short>({5, 4}, Picture);
    auto feature = LevelsOneToThree();
    feature->SetRange(-1);
    EXPECT_EQ(feature->GetRange(), -1);
    try
    {
      feature->CalculateFeatures(image, MakeImage<unsigned char>({5, 4}, PictureMask));
      FAIL() << "no exception for a negative range";
    }
    catch (const vexo::Exception &e)
    {
      EXPECT_EQ(std::string(e.GetDescription()), std::string(vexo::GreyToneDifferenceRangeText) + "-1");
    }

    feature->SetRange(1);
    EXPECT_THROW(feature->CalculateFeatures(image, nullptr), vexo::Exception);
    try
    {
      feature->CalculateFeatures(image, MakeImage<unsigned char>({4, 5}, PictureMask));
      FAIL() << "no exception for a mask of another size";
    }
    catch (const vexo::Exception &e)
    {
      EXPECT_EQ(std::string(e.GetDescription()),
                std::string(vexo::GreyToneDifferenceMaskSizeText) + "4x5" + vexo::MaskSizeImageText + "5x4");
    }
  }

  TEST(GIFNeighbourhoodGreyToneDifferenceFeatures, ParametersRunOnlyWithTheSwitchAndCheckTheRange)
  {
    const auto fourD = MakeImage<short, 4>({2, 2, 2, 2}, std::vector<short>(16, 1));
    const auto image = MakeImage<short>({5, 4}, Picture);
    const auto mask = MakeImage<unsigned char>({5, 4}, PictureMask);
    auto feature = GIFNeighbourhoodGreyToneDifferenceFeatures::New();
    FeatureValueList list = {{"earlier", 1.0}};

    // Switched off, nothing is read and the range stays.
    feature->SetParameter({{"ngtd::range", us::Any(2)}});
    feature->CalculateFeaturesUsingParameters(fourD, fourD, fourD, list);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(feature->GetRange(), 1);
    EXPECT_TRUE(feature->GetQuantifier().IsNull());

    feature->SetParameter({{"neighbourhood-grey-tone-difference", us::Any()}, {"ngtd::range", us::Any(2)}, {"ngtd::bins", us::Any(3)}});
    feature->CalculateFeaturesUsingParameters(image, mask, nullptr, list);
    EXPECT_EQ(feature->GetRange(), 2);
    EXPECT_EQ(feature->GetQuantifier()->GetBins(), 3u);
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[0].first, "earlier");
    EXPECT_EQ(list[1].first, Prefix + "Coarsness");

    feature->SetParameter({{"neighbourhood-grey-tone-difference", us::Any()}, {"ngtd::range", us::Any(-1)}});
    EXPECT_THROW(feature->CalculateFeaturesUsingParameters(image, mask, nullptr, list), vexo::Exception);
    feature->SetParameter({{"neighbourhood-grey-tone-difference", us::Any()}, {"ngtd::range", us::Any(2.0)}});
    EXPECT_THROW(feature->CalculateFeaturesUsingParameters(image, mask, nullptr, list), us::BadAnyCastException);
    EXPECT_EQ(feature->GetRange(), 2);
    EXPECT_EQ(list.size(), 6u);

    // Without quantifier options the base's 256 bins apply.
    feature->SetParameter({{"neighbourhood-grey-tone-difference", us::Any()}});
    feature->CalculateFeaturesUsingParameters(image, mask, nullptr, list);
    EXPECT_EQ(feature->GetQuantifier()->GetBins(), 3u); // the bin count read above stays in the object
    auto fresh = GIFNeighbourhoodGreyToneDifferenceFeatures::New();
    fresh->SetParameter({{"neighbourhood-grey-tone-difference", us::Any()}});
    fresh->CalculateFeaturesUsingParameters(image, mask, nullptr, list);
    EXPECT_EQ(fresh->GetQuantifier()->GetBins(), 256u);
  }

  TEST(GIFNeighbourhoodGreyToneDifferenceFeatures, NamesEncodingAndClone)
  {
    auto feature = LevelsOneToThree();
    EXPECT_STREQ(feature->GetNameOfClass(), "GIFNeighbourhoodGreyToneDifferenceFeatures");
    EXPECT_EQ(feature->GetClassHierarchy().front(), "GIFNeighbourhoodGreyToneDifferenceFeatures");
    EXPECT_EQ(feature->GetLongName(), "neighbourhood-grey-tone-difference");
    EXPECT_EQ(feature->GetOptionPrefix(), "ngtd");
    EXPECT_TRUE(feature->GetFeatureNames().empty());

    feature->SetRange(2);
    EXPECT_EQ(feature->GetCurrentFeatureEncoding(), feature->QuantifierParameterString() + "_Range-2");
    feature->SetEncodeParameters(true);
    const FeatureValueList list =
      feature->CalculateFeatures(MakeImage<short>({5, 4}, Picture), MakeImage<unsigned char>({5, 4}, PictureMask));
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].first, Prefix + feature->GetCurrentFeatureEncoding() + "::Coarsness");

    EXPECT_EQ(feature->Clone()->GetRange(), 1);
  }
} // namespace
