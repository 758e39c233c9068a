#include "lungregiongrowing.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "quolog.h"
#include "vexoexception.h"
#include "vexoimageaccessor.h"

namespace
{
  template <typename T, unsigned int D>
  using ImageType = itk::Image<T, D>;

  /** A zero-filled ITK image of `size` voxels with the given spacing; `voxels` sets values at
   *  offsets from the centre (the half size of each axis, rounded down). */
  template <typename T, unsigned int D>
  typename ImageType<T, D>::Pointer MakeMask(const std::array<itk::SizeValueType, D> &size,
                                              const std::array<double, D> &spacing,
                                              const std::vector<std::pair<std::array<int, D>, T>> &voxels)
  {
    auto image = ImageType<T, D>::New();
    typename ImageType<T, D>::SizeType itkSize;
    typename ImageType<T, D>::SpacingType itkSpacing;
    for (unsigned int d = 0; d < D; ++d)
    {
      itkSize[d] = size[d];
      itkSpacing[d] = spacing[d];
    }
    image->SetRegions(itkSize);
    image->SetSpacing(itkSpacing);
    image->Allocate(true);
    for (const auto &[offset, value] : voxels)
    {
      typename ImageType<T, D>::IndexType index;
      for (unsigned int d = 0; d < D; ++d)
        index[d] = static_cast<itk::IndexValueType>(size[d] / 2) + offset[d];
      image->SetPixel(index, value);
    }
    return image;
  }

  template <typename T>
  std::vector<T> Voxels(const vexo::Image *image)
  {
    vexo::ImageReadAccessor access(image);
    std::vector<T> voxels(image->GetByteSize() / sizeof(T));
    std::memcpy(voxels.data(), access.GetData(), voxels.size() * sizeof(T));
    return voxels;
  }

  /** What one growing gives: the logged seed (empty when none), the error text (empty when
   *  none) and the result. */
  struct Growing
  {
    std::string seedRecord;
    std::string error;
    vexo::Image::Pointer result;
  };

  template <typename T, unsigned int D>
  Growing Grow(const ImageType<T, D> *mask)
  {
    Growing growing;
    quolog::ScopedCapture capture;
    try
    {
      vexo::StartRegionGrowing(mask, growing.result);
    }
    catch (const vexo::Exception &error)
    {
      growing.error = error.what();
    }
    for (const quolog::Message &message : capture.Messages())
      if (message.function == vexo::lung::RegionGrowingFunction && message.level == quolog::Info)
        growing.seedRecord += message.text;
    return growing;
  }

  const std::string NoSeedInWindow = std::string(vexo::lung::NoSeedText) + vexo::lung::NoSeedInWindowText;
  const std::string NoSeedBound = std::string(vexo::lung::NoSeedText) + vexo::lung::NoSeedBoundText + "0";

  TEST(FindMinimumValue, GivesTheSmallestValueAndSkipsNaN)
  {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double largest = std::numeric_limits<double>::max();
    struct Case
    {
      const char *name;
      std::array<itk::SizeValueType, 3> size;
      std::vector<double> values;
      double minimum;
    };
    const Case cases[] = {
      {"whole numbers", {3, 1, 1}, {5.0, -3024.0, 7.0}, -3024.0},
      {"NaN first", {2, 2, 1}, {nan, 2.5, -1.25, nan}, -1.25},
      {"only NaN", {1, 1, 1}, {nan}, largest},
      {"no voxel", {0, 4, 4}, {}, largest},
    };
    for (const Case &c : cases)
    {
      SCOPED_TRACE(c.name);
      auto image = MakeMask<double, 3>(c.size, {1.0, 1.0, 1.0}, {});
      std::copy(c.values.begin(), c.values.end(), image->GetBufferPointer());
      double minimum = 0.0;
      vexo::FindMinimumValue(image.GetPointer(), minimum);
      EXPECT_EQ(minimum, c.minimum);
    }
    // The 2-D short instance reads the same way.
    auto image = MakeMask<short, 2>({2, 2}, {1.0, 1.0}, {{{0, 0}, -1024}, {{-1, -1}, -3000}});
    double minimum = 0.0;
    vexo::FindMinimumValue(image.GetPointer(), minimum);
    EXPECT_EQ(minimum, -3000.0);
  }

  TEST(FindMinimumValue, OffsetIsOneOnlyBelowMinus3000)
  {
    const std::pair<double, int> cases[] = {
      {-3000.0, 0}, {-3000.5, 1}, {-3024.0, 1}, {-1024.0, 0}, {std::numeric_limits<double>::max(), 0}};
    for (const auto &[minimum, offset] : cases)
      EXPECT_EQ(vexo::lung::OtsuClassOffset(minimum), offset) << minimum;
  }

  TEST(StartRegionGrowing, DistanceBoundIsTheTruncatedSpacingSumTimes2500)
  {
    // Worked by hand: ((s1 + s0) + s2) x 2500 in 3-D, (s0 + s1) x 2500 in 2-D, truncated toward zero.
    const std::pair<std::array<double, 3>, double> volumes[] = {
      {{1.0, 1.0, 1.0}, 7500.0},
      {{0.7, 0.7, 2.5}, 9750.0},
      {{0.0001, 0.0001, 0.0001}, 0.0}, // 0.75
      {{1e10, 1.0, 1.0}, 25000000005000.0}, // far beyond a 32-bit int, kept exactly
    };
    for (const auto &[spacing, bound] : volumes)
      EXPECT_EQ(vexo::lung::SeedDistanceBound<3>(itk::Vector<double, 3>(spacing.data())), bound) << spacing[0] << " " << spacing[2];
    // A 2-D mask has no third spacing term.
    const std::pair<std::array<double, 2>, double> slices[] = {
      {{1.0, 2.0}, 7500.0},
      {{0.0001, 0.0002}, 0.0}, // 0.75
    };
    for (const auto &[spacing, bound] : slices)
      EXPECT_EQ(vexo::lung::SeedDistanceBound<2>(itk::Vector<double, 2>(spacing.data())), bound) << spacing[0];
  }

  TEST(StartRegionGrowing, SeedSearchIn3D)
  {
    using Voxel = std::pair<std::array<int, 3>, short>;
    struct Case
    {
      const char *name;
      std::array<itk::SizeValueType, 3> size;
      std::array<double, 3> spacing;
      std::vector<Voxel> voxels;
      std::string expected; // the seed record, or the error
    };
    const Case cases[] = {
      // (-1, 0, 0) weighs 0.7 and the centre 0: both truncate to 0, the earlier in scan order wins.
      {"0.7/0.7/2.5 picks the voxel before the centre", {9, 9, 5}, {0.7, 0.7, 2.5}, {{{0, 0, 0}, 1}, {{-1, 0, 0}, 1}}, "Seedpoint: [3, 4, 2]"},
      {"(0, 0, -1) wins over (0, 0, 1)", {9, 9, 5}, {1.0, 1.0, 1.0}, {{{0, 0, 1}, 1}, {{0, 0, -1}, 1}}, "Seedpoint: [4, 4, 1]"},
      {"(-1, 0, 0) wins over (1, 0, 0)", {9, 9, 5}, {1.0, 1.0, 1.0}, {{{1, 0, 0}, 1}, {{-1, 0, 0}, 1}}, "Seedpoint: [3, 4, 2]"},
      // The window's far corner weighs 2500 + 2500 + 400 = 5400, below the bound 7500.
      {"unit spacing reaches the window's corner", {100, 100, 40}, {1.0, 1.0, 1.0}, {{{-50, -50, -20}, 1}}, "Seedpoint: [0, 0, 0]"},
      {"the nearest of several wins", {100, 100, 40}, {1.0, 1.0, 1.0}, {{{-50, -50, -20}, 1}, {{3, 0, -2}, 1}, {{0, 2, 2}, 1}}, "Seedpoint: [50, 52, 22]"},
      // Only the candidates inside a 3x3x3 mask are read; (-1, -1, -1) is its first voxel.
      {"mask smaller than the window", {3, 3, 3}, {1.0, 1.0, 1.0}, {{{-1, -1, -1}, 1}}, "Seedpoint: [0, 0, 0]"},
      // Distances of 1e10 and more stay exact in double: (0, 3, 0) weighs 9, (-1, 0, 0) 1e10.
      {"spacing 1e10", {9, 9, 5}, {1e10, 1.0, 1.0}, {{{-1, 0, 0}, 1}, {{0, 3, 0}, 1}}, "Seedpoint: [4, 7, 2]"},
      {"negative values are background", {9, 9, 5}, {1.0, 1.0, 1.0}, {{{0, 0, 0}, -5}, {{2, 0, 0}, 3}}, "Seedpoint: [6, 4, 2]"},
      {"empty window", {9, 9, 5}, {1.0, 1.0, 1.0}, {}, NoSeedInWindow},
      // x = -60 lies outside the window's -50..49.
      {"foreground only outside the window", {120, 3, 3}, {1.0, 1.0, 1.0}, {{{-60, 0, 0}, 1}}, NoSeedInWindow},
      // (0.0001 + 0.0001) + 0.0001 = 0.0003, x 2500 = 0.75, truncated to 0.
      {"spacing sum below 0.0004", {9, 9, 5}, {0.0001, 0.0001, 0.0001}, {{{0, 0, 0}, 1}}, NoSeedBound},
    };
    for (const Case &c : cases)
    {
      SCOPED_TRACE(c.name);
      const auto mask = MakeMask<short, 3>(c.size, c.spacing, c.voxels);
      const Growing growing = Grow(mask.GetPointer());
      EXPECT_EQ(growing.error.empty() ? growing.seedRecord : growing.error, c.expected);
      EXPECT_EQ(growing.result.IsNull(), !growing.error.empty()) << "a result exactly when a seed was found";
    }
  }

  TEST(StartRegionGrowing, SeedSearchIn2DHasNoThirdAxis)
  {
    using Voxel = std::pair<std::array<int, 2>, unsigned char>;
    struct Case
    {
      const char *name;
      std::array<double, 2> spacing;
      std::vector<Voxel> voxels;
      std::string expected;
    };
    const Case cases[] = {
      // (-1, 0) weighs 1 x 1, (0, -1) weighs 1 x 2.
      {"spacing weighs the axes", {1.0, 2.0}, {{{0, -1}, 1}, {{-1, 0}, 1}}, "Seedpoint: [2, 2]"},
      // Bound (0.0001 + 0.0002) x 2500 = 0.75 -> 0; a third spacing of 1 would have made it 2500.
      {"bound from two spacings", {0.0001, 0.0002}, {{{0, 0}, 1}}, NoSeedBound},
    };
    for (const Case &c : cases)
    {
      SCOPED_TRACE(c.name);
      const auto mask = MakeMask<unsigned char, 2>({7, 5}, c.spacing, c.voxels);
      const Growing growing = Grow(mask.GetPointer());
      EXPECT_EQ(growing.error.empty() ? growing.seedRecord : growing.error, c.expected);
    }
  }

  TEST(StartRegionGrowing, GrowsFaceConnectedVoxelsFrom1To255)
  {
    // A 5x1x3 short mask around the centre (2, 0, 1): the seed (the centre, 300) lies outside
    // [1, 255], so nothing grows, although it was chosen as the seed.
    {
      const auto mask = MakeMask<short, 3>({5, 1, 3}, {1.0, 1.0, 1.0}, {{{0, 0, 0}, 300}, {{1, 0, 0}, 1}});
      const Growing growing = Grow(mask.GetPointer());
      EXPECT_EQ(growing.seedRecord, "Seedpoint: [2, 0, 1]");
      ASSERT_TRUE(growing.result.IsNotNull());
      ASSERT_TRUE(growing.result->GetPixelType(0) == vexo::ScalarPixelTypeOf<short>());
      EXPECT_EQ(Voxels<short>(growing.result), std::vector<short>(15, 0));
    }
    // Row of 7: 1 (seed) joins 255 and 7 by faces; 256 stops the growing; the 1 beyond is apart.
    {
      const auto mask = MakeMask<int, 2>({7, 1}, {1.0, 1.0},
                                         {{{-3, 0}, 1}, {{-2, 0}, 256}, {{-1, 0}, 7}, {{0, 0}, 1}, {{1, 0}, 255}, {{2, 0}, 0}, {{3, 0}, 1}});
      const Growing growing = Grow(mask.GetPointer());
      EXPECT_EQ(growing.seedRecord, "Seedpoint: [3, 0]");
      EXPECT_EQ(Voxels<int>(growing.result), (std::vector<int>{0, 0, 1, 1, 1, 0, 0}));
    }
    // In char the upper threshold is 127: the seed 1 and its neighbour 127 both grow. A diagonal
    // neighbour is not face-connected.
    {
      const auto mask = MakeMask<char, 2>({3, 3}, {1.0, 1.0}, {{{0, 0}, 1}, {{1, 0}, 127}, {{-1, -1}, 5}});
      const Growing growing = Grow(mask.GetPointer());
      EXPECT_EQ(Voxels<char>(growing.result), (std::vector<char>{0, 0, 0, 0, 1, 1, 0, 0, 0}));
    }
    // A NaN in the window is no foreground; the result is filled into the handle's own image.
    {
      const float nan = std::numeric_limits<float>::quiet_NaN();
      const auto mask = MakeMask<float, 2>({3, 1}, {1.0, 1.0}, {{{0, 0}, nan}, {{1, 0}, 2.0f}});
      vexo::Image::Pointer result = vexo::Image::New();
      const vexo::Image *given = result.GetPointer();
      quolog::ScopedCapture quiet;
      vexo::StartRegionGrowing(mask.GetPointer(), result);
      EXPECT_EQ(result.GetPointer(), given);
      EXPECT_EQ(Voxels<float>(result), (std::vector<float>{0.0f, 0.0f, 1.0f}));
    }
  }
} // namespace
