#include "vexogreylevelgrid.h"

#include <gtest/gtest.h>

#include "featuretesthelpers.h"

#include <cmath>
#include <limits>
#include <vector>

#include "vexoexception.h"
#include "vexoimagebridgeinstances.h"

namespace
{
  using featuretest::MakeImage;
  using vexo::GreyLevelGrid;

  constexpr std::uint32_t Out = GreyLevelGrid::Outside;
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  const double Inf = std::numeric_limits<double>::infinity();

  TEST(GreyLevelGrid, GreyLevelRule)
  {
    const struct
    {
      double value, minimum, binSize;
      std::uint32_t bins, level;
    } cases[] = {
      {0.0, 0.0, 1.0, 10, 0},   {5.5, 0.0, 1.0, 10, 5},   {-3.0, 0.0, 1.0, 10, 0}, // below the minimum: level 0
      {10.0, 0.0, 1.0, 10, 9},  {1e30, 0.0, 1.0, 10, 9},  // the maximum and above: the last level
      {NaN, 0.0, 1.0, 10, 0},   {Inf, 0.0, 1.0, 10, 9},   {-Inf, 0.0, 1.0, 10, 0},
      {4.0, 4.0, 0.0, 256, 0},  // width 0: 0 / 0 is not a number, level 0
      {5.0, 4.0, 0.0, 256, 255}, {3.0, 4.0, 0.0, 256, 0}, {0.75, 0.5, 0.25, 4, 1},
    };
    for (const auto &c : cases)
      EXPECT_EQ(vexo::GreyLevelOf(c.value, c.minimum, c.binSize, c.bins), c.level) << c.value << " " << c.binSize;
  }

  vexo::GreyLevelFrame Frame(double minimum, double binSize, std::uint32_t bins, bool nanOutside = false)
  {
    vexo::GreyLevelFrame frame;
    frame.Minimum = minimum;
    frame.BinSize = binSize;
    frame.Bins = bins;
    frame.NaNOutside = nanOutside;
    return frame;
  }

  // A 3x2 float image with a border of one voxel: the 5x4 storage holds the region in its middle.
  TEST(GreyLevelGrid, LevelsOfMaskedVoxelsInsideABorder)
  {
    const auto image = vexo::ToItkImage<itk::Image<float, 2>>(
      MakeImage<float, 2>({3, 2}, {0.f, 1.f, 2.f, 3.f, static_cast<float>(NaN), 5.f}).GetPointer());
    // 256 is masked as unsigned short although an 8-bit type could not hold it.
    const auto mask = MakeImage<unsigned short, 2>({3, 2}, {1, 0, 256, 7, 1, 1});
    const GreyLevelGrid grid = vexo::MakeGreyLevelGrid(image.GetPointer(), mask.GetPointer(), Frame(0.0, 2.0, 3), 1);
    EXPECT_EQ(grid.Dimension, 2u);
    EXPECT_EQ(grid.Size, (std::array<std::int64_t, 3>{{3, 2, 1}}));
    EXPECT_EQ(grid.Padding, (std::array<std::int64_t, 3>{{1, 1, 0}}));
    EXPECT_EQ(grid.MaskedVoxels, 5u);
    // Values 0, 2, 3, NaN, 5 in bins of 2 from 0: levels 0, 1, 1, 0 (NaN), 2.
    const std::vector<std::uint32_t> expected = {Out, Out, Out, Out, Out, //
                                                 Out, 0,   Out, 1,   Out, //
                                                 Out, 1,   0,   2,   Out, //
                                                 Out, Out, Out, Out, Out};
    EXPECT_EQ(grid.Levels, expected);
    EXPECT_EQ(grid.IndexOf(2, 1, 0), 13);
    EXPECT_EQ(grid.StepOf({{-1, 1, 0}}), 4);

    // With NaN left out, the masked NaN voxel is Outside but still counted as masked.
    const GreyLevelGrid withoutNaN =
      vexo::MakeGreyLevelGrid(image.GetPointer(), mask.GetPointer(), Frame(0.0, 2.0, 3, true), 0);
    EXPECT_EQ(withoutNaN.Levels, (std::vector<std::uint32_t>{0, Out, 1, 1, Out, 2}));
    EXPECT_EQ(withoutNaN.MaskedVoxels, 5u);
  }

  TEST(GreyLevelGrid, MaskValuesInEveryPixelType)
  {
    const auto image =
      vexo::ToItkImage<itk::Image<short, 2>>(MakeImage<short, 2>({4, 1}, std::vector<short>(4, 0)).GetPointer());
    const struct
    {
      vexo::Image::Pointer mask;
      std::vector<std::uint32_t> levels;
    } cases[] = {
      {MakeImage<char, 2>({4, 1}, std::vector<int>{0, 1, -1, 2}), {Out, 0, 0, 0}},
      {MakeImage<unsigned char, 2>({4, 1}, std::vector<int>{0, 200, 1, 0}), {Out, 0, 0, Out}},
      {MakeImage<int, 2>({4, 1}, std::vector<int>{65536, 65537, -1, 0}), {Out, 0, 0, Out}}, // 65536 is 0 as unsigned short
      {MakeImage<float, 2>({4, 1}, std::vector<double>{0.5, 1.0, NaN, -1.5}), {Out, 0, 0, 0}},
      {MakeImage<double, 2>({4, 1}, std::vector<double>{-0.9, 70000.0, 0.0, 3.0}), {Out, 0, Out, 0}},
    };
    for (const auto &c : cases)
      EXPECT_EQ(vexo::MakeGreyLevelGrid(image.GetPointer(), c.mask.GetPointer(), Frame(0, 1, 4), 0).Levels, c.levels)
        << c.mask->GetPixelType(0).GetPixelTypeAsString();
  }

  // A computation handed an image whose requested region is part of it reads image and mask at that region's
  // indices only.
  TEST(GreyLevelGrid, RequestedRegionOfTheImage)
  {
    std::vector<int> values(20);
    for (int i = 0; i < 20; ++i)
      values[i] = i;
    auto image = vexo::ToItkImage<itk::Image<int, 2>>(MakeImage<int, 2>({5, 4}, values).GetPointer());
    itk::ImageRegion<2> part({{2, 1}}, {{2, 3}});
    image->SetRequestedRegion(part);
    std::vector<unsigned char> maskValues(20, 1);
    maskValues[2 + 5 * 2] = 0;
    const auto mask = MakeImage<unsigned char, 2>({5, 4}, maskValues);
    const GreyLevelGrid grid = vexo::MakeGreyLevelGrid(image.GetPointer(), mask.GetPointer(), Frame(0, 1, 100), 0);
    EXPECT_EQ(grid.Size, (std::array<std::int64_t, 3>{{2, 3, 1}}));
    EXPECT_EQ(grid.Levels, (std::vector<std::uint32_t>{7, 8, Out, 13, 17, 18}));
    EXPECT_EQ(grid.MaskedVoxels, 5u);
  }

  TEST(GreyLevelGrid, MaskOfAnotherDimensionIsRefused)
  {
    const auto image =
      vexo::ToItkImage<itk::Image<short, 3>>(MakeImage<short, 3>({2, 2, 1}, std::vector<short>(4, 0)).GetPointer());
    const auto mask = MakeImage<unsigned char, 2>({2, 2}, std::vector<unsigned char>(4, 1));
    EXPECT_THROW(vexo::MakeGreyLevelGrid(image.GetPointer(), mask.GetPointer(), Frame(0, 1, 4), 1), vexo::Exception);
  }

  // Zones of a 4x3 grid, levels first axis fastest (. unmasked):
  //   0 0 . 1
  //   1 0 1 1
  //   . 1 0 0
  // With the four half-neighbourhood offsets in both signs (8-connected) the 0s form one zone of 5 (the
  // corner link (1,1)-(2,2) joins them), the 1s one zone of 5 ((0,1) reaches (1,2) across the corner).
  // Along the first axis only the rows split into 0 0 | 1, 1 | 0 | 1 1 and 1 | 0 0: seven zones.
  TEST(GreyLevelGrid, WalkZonesFindsEachZoneOnceInScanOrder)
  {
    std::vector<int> levels = {0, 0, 9, 1, 1, 0, 1, 1, 9, 1, 0, 0};
    std::vector<unsigned char> maskValues(12, 1);
    maskValues[2] = maskValues[8] = 0;
    const auto image = vexo::ToItkImage<itk::Image<int, 2>>(MakeImage<int, 2>({4, 3}, levels).GetPointer());
    const auto mask = MakeImage<unsigned char, 2>({4, 3}, maskValues);

    const struct
    {
      std::vector<std::array<std::int64_t, 3>> offsets;
      std::vector<std::pair<std::uint32_t, std::int64_t>> zones;
    } cases[] = {
      {{{{-1, -1, 0}}, {{0, -1, 0}}, {{1, -1, 0}}, {{-1, 0, 0}}}, {{0, 5}, {1, 5}}},
      {{{{-1, 0, 0}}}, {{0, 2}, {1, 1}, {1, 1}, {0, 1}, {1, 2}, {1, 1}, {0, 2}}},
      {{{{0, 0, 0}}}, {{0, 1}, {0, 1}, {1, 1}, {1, 1}, {0, 1}, {1, 1}, {1, 1}, {1, 1}, {0, 1}, {0, 1}}},
      {{}, {{0, 1}, {0, 1}, {1, 1}, {1, 1}, {0, 1}, {1, 1}, {1, 1}, {1, 1}, {0, 1}, {0, 1}}},
    };
    for (const auto &c : cases)
    {
      GreyLevelGrid grid = vexo::MakeGreyLevelGrid(image.GetPointer(), mask.GetPointer(), Frame(0, 1, 9), 1);
      std::vector<std::pair<std::uint32_t, std::int64_t>> zones;
      std::int64_t voxels = 0;
      vexo::WalkZones(
        grid, vexo::ZoneSteps(grid, c.offsets), [&](std::int64_t) { ++voxels; },
        [&](std::uint32_t level, std::int64_t size) { zones.emplace_back(level, size); });
      EXPECT_EQ(zones, c.zones) << c.offsets.size();
      EXPECT_EQ(voxels, 10);
      for (const std::uint32_t level : grid.Levels)
        EXPECT_EQ(level, Out);
    }
  }
} // namespace
