#include "vexogiflocalintensity.h"

#include <gtest/gtest.h>

#include "featuretesthelpers.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "usany.h"
#include "vexoaccessbyitkexception.h"
#include "vexoexception.h"
#include "vexoimagebridgeinstances.h"
#include "vexomasksize.h"

namespace
{
  using featuretest::ByName;
  using featuretest::MakeImage;
  using vexo::FeatureValueList;
  using vexo::GIFLocalIntensity;

  const std::string LocalPeak = "Local Intensity::2. Local Intensity Peak";
  const std::string GlobalPeak = "Local Intensity::2. Global Intensity Peak";

  /** A 7x7x7 volume with 2 mm voxels whose voxel at each index is value(index). */
  template <typename T>
  vexo::Image::Pointer Volume(const std::function<T(int, int, int)> &value)
  {
    std::vector<T> values;
    for (int z = 0; z < 7; ++z)
      for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
          values.push_back(value(x, y, z));
    auto image = featuretest::MakeItkImage<T, 3>({7, 7, 7}, values, {2.0, 2.0, 2.0});
    vexo::Image::Pointer result;
    vexo::ItkImageToVexoImage(image.GetPointer(), result);
    return result;
  }

  // Background 1. A = (3,3,3) and B = (0,3,3), on the border, both 9 and masked. C = (6,6,6) is 5,
  // masked with value 2, beside three unmasked 5s: (5,6,6), (6,5,6), (6,6,5).
  vexo::Image::Pointer PeakImage()
  {
    return Volume<short>([](int x, int y, int z) -> short {
      if ((x == 3 || x == 0) && y == 3 && z == 3)
        return 9;
      if (x + y + z >= 17 && x >= 5 && y >= 5 && z >= 5)
        return 5;
      return 1;
    });
  }

  vexo::Image::Pointer PeakMask()
  {
    return Volume<unsigned char>([](int x, int y, int z) -> unsigned char {
      if ((x == 3 || x == 0) && y == 3 && z == 3)
        return 1;
      return x == 6 && y == 6 && z == 6 ? 2 : 0;
    });
  }

  // Range 6.2 at 2 mm: the voxels at most 3 voxel steps away (squared offsets summing to 9 at most,
  // 6 mm < 6.2 mm; the next, 10, is 6.32 mm), within a box of radius ceil(3.1) = 4.
  // The ball holds 123 positions (29 with o_x = 0, 25 for each o_x = +-1, 21 for +-2, 1 for +-3).
  // - A sees 123 voxels, B among them (3 steps): (123 + 8 + 8) / 123 = 139 / 123.
  // - B on the border loses the 47 positions with o_x < 0 ((123 - 29) / 2): 76 voxels, A among them:
  //   (76 + 16) / 76 = 23 / 19. A and B are equally bright: the local peak is the larger mean, B's.
  // - C in the corner keeps the 29 positions with all offsets <= 0; with its own 5 and three 5s:
  //   (29 + 4 * 4) / 29 = 45 / 29, the global peak.
  TEST(GIFLocalIntensity, PeaksOfTwoEquallyBrightVoxelsOneOnTheBorder)
  {
    auto feature = GIFLocalIntensity::New();
    const FeatureValueList list = feature->CalculateFeatures(PeakImage(), PeakMask());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].first, LocalPeak);
    EXPECT_EQ(list[1].first, GlobalPeak);
    EXPECT_DOUBLE_EQ(list[0].second, 23.0 / 19);
    EXPECT_DOUBLE_EQ(list[1].second, 45.0 / 29);
  }

  TEST(GIFLocalIntensity, EmptyMaskGivesNaNForBothPeaks)
  {
    auto feature = GIFLocalIntensity::New();
    const FeatureValueList list =
      feature->CalculateFeatures(PeakImage(), Volume<unsigned char>([](int, int, int) -> unsigned char { return 0; }));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(std::isnan(list[0].second));
    EXPECT_TRUE(std::isnan(list[1].second));
  }

  TEST(GIFLocalIntensity, RangeWithoutVolumeFailsButIsStored)
  {
    auto feature = GIFLocalIntensity::New();
    for (double range : {0.0, -2.0, std::nan(""), HUGE_VAL})
    {
      SCOPED_TRACE(range);
      feature->SetRange(range);
      EXPECT_TRUE(feature->GetRange() == range || (std::isnan(range) && std::isnan(feature->GetRange())));
      try
      {
        feature->CalculateFeatures(PeakImage(), PeakMask());
        FAIL() << "no exception";
      }
      catch (const vexo::Exception &e)
      {
        EXPECT_EQ(std::string(e.GetDescription()).rfind(vexo::LocalIntensityRangeText, 0), 0u) << e.GetDescription();
      }
    }
  }

  TEST(GIFLocalIntensity, ImagesBelowThreeDimensionsGiveNoValuesAndFourFail)
  {
    auto feature = GIFLocalIntensity::New();
    EXPECT_TRUE(feature->CalculateFeatures(MakeImage<short>({3, 3}, std::vector<short>(9, 1)),
                                           MakeImage<unsigned char>({3, 3}, std::vector<unsigned char>(9, 1)))
                  .empty());
    const auto fourD = MakeImage<short, 4>({2, 2, 2, 2}, std::vector<short>(16, 1));
    try
    {
      feature->CalculateFeatures(fourD, fourD);
      FAIL() << "no exception for a 4-D image";
    }
    catch (const vexo::AccessByItkException &e)
    {
      EXPECT_STREQ(e.what(), "Dimension 4 is not in (2)(3)");
    }
  }

  TEST(GIFLocalIntensity, MissingMaskOrMaskOfAnotherSizeFails)
  {
    auto feature = GIFLocalIntensity::New();
    EXPECT_THROW(feature->CalculateFeatures(PeakImage(), nullptr), vexo::Exception);
    try
    {
      feature->CalculateFeatures(PeakImage(), MakeImage<unsigned char, 3>({7, 7, 6}, std::vector<unsigned char>(294, 1)));
      FAIL() << "no exception for a mask of another size";
    }
    catch (const vexo::Exception &e)
    {
      EXPECT_EQ(std::string(e.GetDescription()),
                std::string(vexo::LocalIntensityMaskSizeText) + "7x7x6" + vexo::MaskSizeImageText + "7x7x7");
    }
  }

  // The range option holds a float; the switch alone decides whether anything runs.
  TEST(GIFLocalIntensity, ParametersSetTheRangeWhenSwitchedOn)
  {
    auto feature = GIFLocalIntensity::New();
    FeatureValueList list = {{"earlier", 1.0}};

    feature->SetParameter({{"loci::range", us::Any(3.5f)}});
    feature->CalculateFeaturesUsingParameters(PeakImage(), PeakMask(), nullptr, list);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(feature->GetRange(), 6.2);

    feature->SetParameter({{"local-intensity", us::Any(false)}, {"loci::range", us::Any(3.5f)}});
    feature->CalculateFeaturesUsingParameters(PeakImage(), PeakMask(), nullptr, list);
    EXPECT_EQ(feature->GetRange(), 3.5);
    EXPECT_EQ(feature->GetCurrentFeatureEncoding(), "Range-3.5");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].first, "earlier");
    // Range 3.5 at 2 mm: squared offsets up to 3 (3.46 mm) are in, 4 (4 mm) is out: the 3x3x3 block.
    // A: (26 + 9) / 27; B keeps x = 0 and 1: (17 + 9) / 18 = 13 / 9, the larger; C keeps its octant of
    // 8 voxels, four of them 5: 24 / 8 = 3.
    EXPECT_DOUBLE_EQ(list[1].second, 13.0 / 9);
    EXPECT_DOUBLE_EQ(list[2].second, 3.0);

    feature->SetParameter({{"local-intensity", us::Any()}, {"loci::range", us::Any(2.5)}});
    EXPECT_THROW(feature->CalculateFeaturesUsingParameters(PeakImage(), PeakMask(), nullptr, list), us::BadAnyCastException);
    feature->SetParameter({{"local-intensity", us::Any()}, {"loci::range", us::Any(0.0f)}});
    EXPECT_THROW(feature->CalculateFeaturesUsingParameters(PeakImage(), PeakMask(), nullptr, list), vexo::Exception);
    EXPECT_EQ(feature->GetRange(), 3.5);
    EXPECT_EQ(list.size(), 3u);
  }

  TEST(GIFLocalIntensity, NamesEncodingOptionsAndClone)
  {
    auto feature = GIFLocalIntensity::New();
    EXPECT_STREQ(feature->GetNameOfClass(), "GIFLocalIntensity");
    EXPECT_EQ(feature->GetClassHierarchy().front(), "GIFLocalIntensity");
    EXPECT_EQ(feature->GetLongName(), "local-intensity");
    EXPECT_EQ(feature->GetOptionPrefix(), "loci");
    EXPECT_TRUE(feature->GetFeatureNames().empty());
    EXPECT_EQ(feature->GetCurrentFeatureEncoding(), "Range-6.2");

    feature->SetEncodeParameters(true);
    const FeatureValueList list = feature->CalculateFeatures(PeakImage(), PeakMask());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].first, "Local Intensity::Range-6.2::2. Local Intensity Peak");
    EXPECT_EQ(list[1].first, "Local Intensity::Range-6.2::2. Global Intensity Peak");

    feature->SetRange(1234567);
    EXPECT_EQ(feature->GetCurrentFeatureEncoding(), "Range-1.23457e+06");

    feature->SetRange(3);
    EXPECT_EQ(feature->Clone()->GetRange(), 6.2);

    vexoCommandLineParser parser;
    parser.setArgumentPrefix("--", "-");
    feature->SetPrefix("x");
    feature->AddArguments(parser);
    bool ok = false;
    const ParameterMap parsed = parser.parseArguments({"program", "--local-intensity", "--x::loci::range", "2.5"}, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(parsed.count("local-intensity"), 1u);
    EXPECT_EQ(us::any_cast<float>(parsed.at("x::loci::range")), 2.5f);
  }
} // namespace
