/*
 * Checks the distance image that CalculateDistanceImage derives from a mask: background voxels get
 * 0, and an inside voxel gets its chessboard distance, in voxel steps, to the nearest background
 * voxel. Most tests build a mask from a flat list, run it through Calculate and compare the copied
 * values and the maximum with numbers worked out by hand. The tests of geometry and of the
 * unsupported dimension call the function directly, because they look at the output image itself.
 * The last test compares random masks with an exhaustive search.
 */
#include "vexodistancetoborder.h"

#include <gtest/gtest.h>

#include "featuretesthelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

#include "vexoaccessbyitkexception.h"
#include "vexoimagebridgeinstances.h"

namespace
{
  using featuretest::MakeImage;

  /** The distance image of `mask` as values, first axis fastest, with its maximum. */
  struct Distances
  {
    std::vector<unsigned short> values;
    // No distance is negative, so a maximum that was not written shows up in the comparisons.
    int maximum = -1;
  };

  // D can't be deduced from the untyped mask, so callers name it. It has to be the mask's
  // dimension, because the result is read back as an ITK image of that dimension.
  template <unsigned int D>
  Distances Calculate(const vexo::Image::Pointer &mask)
  {
    vexo::Image::Pointer image = vexo::Image::New();
    Distances result;
    vexo::CalculateDistanceImage(mask, image, result.maximum);
    const auto typed = vexo::ToItkImage<itk::Image<unsigned short, D>>(static_cast<const vexo::Image *>(image.GetPointer()));
    const auto n = typed->GetLargestPossibleRegion().GetNumberOfPixels();
    // The values are copied because the typed image is local and ends with this function.
    result.values.assign(typed->GetBufferPointer(), typed->GetBufferPointer() + n);
    return result;
  }

  // Rows 1 to 3 of columns 0 to 2 inside a 5x5 image: the middle row holds 2, 2, 1, since the image edge at
  // column 0 is no border; rows 1 and 3 touch the background rows 0 and 4.
  TEST(DistanceToBorder, ImageEdgeIsNoBorder)
  {
    std::vector<unsigned char> mask(25, 0);
    for (int y = 1; y <= 3; ++y)
      for (int x = 0; x <= 2; ++x)
        mask[x + 5 * y] = 1;
    const Distances d = Calculate<2>(MakeImage<unsigned char, 2>({5, 5}, mask));
    // Column 1 of the middle row is two steps from column 3 and from rows 0 and 4, so it gets 2.
    // Column 2 touches column 3 and gets 1.
    const std::vector<unsigned short> expected = {0, 0, 0, 0, 0, //
                                                  1, 1, 1, 0, 0, //
                                                  2, 2, 1, 0, 0, //
                                                  1, 1, 1, 0, 0, //
                                                  0, 0, 0, 0, 0};
    EXPECT_EQ(d.values, expected);
    EXPECT_EQ(d.maximum, 2);
  }

  // A mask without any background voxel is measured to the image edge: positions outside read as background.
  TEST(DistanceToBorder, FullMaskIsMeasuredToTheImageEdge)
  {
    const Distances d2 = Calculate<2>(MakeImage<short, 2>({5, 4}, std::vector<short>(20, 1)));
    const std::vector<unsigned short> expected = {1, 1, 1, 1, 1, //
                                                  1, 2, 2, 2, 1, //
                                                  1, 2, 2, 2, 1, //
                                                  1, 1, 1, 1, 1};
    EXPECT_EQ(d2.values, expected);
    EXPECT_EQ(d2.maximum, 2);

    // 5x5x5: shells 1, 2 and the centre 3; a single slice of a 3-D image is all at distance 1.
    const Distances d3 = Calculate<3>(MakeImage<float, 3>({5, 5, 5}, std::vector<float>(125, 1.f)));
    EXPECT_EQ(d3.maximum, 3);
    // Index 62 is 2 + 5 * 2 + 25 * 2, the centre (2, 2, 2), three steps from position -1 on each
    // axis.
    EXPECT_EQ(d3.values[62], 3);
    EXPECT_EQ(d3.values[1 + 5 * 1 + 25 * 1], 2);
    EXPECT_EQ(d3.values[2 + 5 * 2 + 25 * 0], 1);
    // With one slice, the positions in front of and behind it are one step from every voxel, so
    // the inner ones get 1 too.
    const Distances slice = Calculate<3>(MakeImage<float, 3>({4, 4, 1}, std::vector<float>(16, 1.f)));
    EXPECT_EQ(slice.values, std::vector<unsigned short>(16, 1));
  }

  TEST(DistanceToBorder, SmallMasksByHand)
  {
    // No inside voxel: all 0.
    EXPECT_EQ(Calculate<2>(MakeImage<int, 2>({3, 3}, std::vector<int>(9, 0))).values, std::vector<unsigned short>(9, 0));
    // The maximum is written even when nothing is inside: 0, not the initial -1.
    EXPECT_EQ(Calculate<2>(MakeImage<int, 2>({3, 3}, std::vector<int>(9, 0))).maximum, 0);
    // One inside voxel: 1.
    const Distances single = Calculate<2>(MakeImage<int, 2>({3, 3}, std::vector<int>{0, 0, 0, 0, 5, 0, 0, 0, 0}));
    // The mask value 5 counts as inside just as 1 does.
    EXPECT_EQ(single.values[4], 1);
    EXPECT_EQ(single.maximum, 1);
    // The only background voxel touches the others at a corner only: 1 there, 2 beyond.
    std::vector<int> corner(16, 1);
    corner[0] = 0;
    const Distances c = Calculate<2>(MakeImage<int, 2>({4, 4}, corner));
    // Indices 5, 10 and 15 are (1, 1), (2, 2) and (3, 3), where the larger axis offset from (0, 0)
    // is 1, 2 and 3. The last lies on the image edge and still gets 3, since a background voxel
    // exists.
    EXPECT_EQ(c.values[5], 1);
    EXPECT_EQ(c.values[10], 2);
    EXPECT_EQ(c.values[15], 3);
    EXPECT_EQ(c.maximum, 3);
    std::vector<int> corner3(27, 1);
    corner3[0] = 0;
    // Index 13 is the centre (1, 1, 1), which shares only a corner with the background voxel.
    EXPECT_EQ(Calculate<3>(MakeImage<int, 3>({3, 3, 3}, corner3)).values[13], 1);
  }

  TEST(DistanceToBorder, SquareAndCubeInBackgroundGiveRings)
  {
    std::vector<unsigned char> square(81, 0);
    for (int y = 2; y < 7; ++y)
      for (int x = 2; x < 7; ++x)
        square[x + 9 * y] = 1;
    const Distances d2 = Calculate<2>(MakeImage<unsigned char, 2>({9, 9}, square));
    EXPECT_EQ(d2.maximum, 3);
    // Along row 4 the nearest background is column 1, so columns 2, 3 and 4 are 1, 2 and 3 steps
    // away.
    EXPECT_EQ(d2.values[2 + 9 * 4], 1);
    EXPECT_EQ(d2.values[3 + 9 * 4], 2);
    EXPECT_EQ(d2.values[4 + 9 * 4], 3);

    std::vector<unsigned char> cube(343, 0);
    for (int z = 1; z < 6; ++z)
      for (int y = 1; y < 6; ++y)
        for (int x = 1; x < 6; ++x)
          cube[x + 7 * y + 49 * z] = 1;
    const Distances d3 = Calculate<3>(MakeImage<unsigned char, 3>({7, 7, 7}, cube));
    EXPECT_EQ(d3.maximum, 3);
    EXPECT_EQ(d3.values[1 + 7 * 3 + 49 * 3], 1);
    EXPECT_EQ(d3.values[2 + 7 * 2 + 49 * 3], 2);
    EXPECT_EQ(d3.values[3 + 7 * 3 + 49 * 3], 3);
  }

  // Background is a value below 1 in the mask's own type.
  TEST(DistanceToBorder, BackgroundRuleOfEachPixelType)
  {
    // Every comparison with NaN is false, so NaN is not below 1 and counts as inside.
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    // The tested voxel is the middle one of a 3x1 row whose ends are inside: 0 when it is background, else 1.
    const struct
    {
      vexo::Image::Pointer mask;
      // Each row that expects 1 has a 0 at one end at least, so the 1 is a step to a real
      // background voxel. The values 200 and 4000000000 would turn negative in a signed type of
      // the same width and read as background.
      unsigned short middle;
    } cases[] = {
      {MakeImage<float, 2>({3, 1}, std::vector<double>{1, 0.5, 1}), 0},
      {MakeImage<double, 2>({3, 1}, std::vector<double>{1, 0.999, 0}), 0},
      {MakeImage<double, 2>({3, 1}, std::vector<double>{1, 1.0, 0}), 1},
      {MakeImage<float, 2>({3, 1}, std::vector<double>{0, NaN, 1}), 1},
      {MakeImage<char, 2>({3, 1}, std::vector<int>{1, -1, 1}), 0},
      {MakeImage<short, 2>({3, 1}, std::vector<int>{0, 3, 1}), 1},
      {MakeImage<int, 2>({3, 1}, std::vector<int>{1, -7, 1}), 0},
      {MakeImage<unsigned char, 2>({3, 1}, std::vector<int>{0, 200, 0}), 1},
      {MakeImage<unsigned int, 2>({3, 1}, std::vector<unsigned int>{0, 4000000000u, 1}), 1},
    };
    for (const auto &c : cases)
      EXPECT_EQ(Calculate<2>(c.mask).values[1], c.middle) << c.mask->GetPixelType(0).GetPixelTypeAsString();
  }

  TEST(DistanceToBorder, ResultHasTheMasksGeometryAndIgnoresSpacing)
  {
    std::vector<float> values(4 * 4 * 3, 1.f);
    // Voxel (0, 0, 0) is the only background, so the farthest voxel (3, 3, 2) gives the maximum of
    // 3.
    values[0] = 0.f;
    auto typedMask = featuretest::MakeItkImage<float, 3>({{4, 4, 3}}, values, {{1.0, 1.0, 5.0}});
    itk::Point<double, 3> origin;
    origin[0] = 1.5;
    origin[1] = -2;
    origin[2] = 7;
    // The origin is set before the conversion so that the converted mask carries it.
    typedMask->SetOrigin(origin);
    vexo::Image::Pointer mask;
    vexo::ItkImageToVexoImage(typedMask.GetPointer(), mask);

    vexo::Image::Pointer distance = vexo::Image::New();
    int maximum = 0;
    vexo::CalculateDistanceImage(mask, distance, maximum);
    EXPECT_EQ(maximum, 3);
    EXPECT_EQ(distance->GetDimension(), 3u);
    EXPECT_EQ(distance->GetPixelType(0), vexo::ScalarPixelTypeOf<unsigned short>());
    const auto typed = vexo::ToItkImage<itk::Image<unsigned short, 3>>(static_cast<const vexo::Image *>(distance.GetPointer()));
    EXPECT_EQ(typed->GetLargestPossibleRegion(), typedMask->GetLargestPossibleRegion());
    EXPECT_EQ(typed->GetSpacing(), typedMask->GetSpacing());
    EXPECT_EQ(typed->GetOrigin(), typedMask->GetOrigin());
    // Steps count alike along the 5 mm axis: (1, 1, 1) is one step from the corner.
    EXPECT_EQ(typed->GetPixel({{1, 1, 1}}), 1);
    EXPECT_EQ(typed->GetPixel({{2, 2, 2}}), 2);
  }

  TEST(DistanceToBorder, UnsupportedMaskLeavesTheOutputsAlone)
  {
    auto typed4 = itk::Image<unsigned char, 4>::New();
    typed4->SetRegions(itk::Size<4>{{2, 2, 2, 2}});
    typed4->Allocate();
    typed4->FillBuffer(1);
    vexo::Image::Pointer mask4;
    vexo::ItkImageToVexoImage(typed4.GetPointer(), mask4);
    // Left null, unlike in the other tests, so that an output image created before the exception
    // would be noticed.
    vexo::Image::Pointer distance;
    int maximum = 17;
    try
    {
      vexo::CalculateDistanceImage(mask4, distance, maximum);
      ADD_FAILURE() << "no exception for a 4-D mask";
    }
    catch (const vexo::AccessByItkException &e)
    {
      EXPECT_STREQ(e.what(), "Dimension 4 is not in (2)(3)");
    }
    EXPECT_EQ(maximum, 17);
    EXPECT_TRUE(distance.IsNull());
  }

  /** The chessboard distance of every inside voxel to the nearest background voxel by trying them all. */
  std::vector<unsigned short> BruteForce(const std::vector<int> &mask, const std::array<int, 3> &size)
  {
    std::vector<unsigned short> result(mask.size(), 0);
    // Inverts k = x + size[0] * (y + size[1] * z). For size 9, 8, 7, k = 100 gives (1, 3, 1). A
    // 2-D mask has size[2] = 1, so z stays 0.
    auto coordinates = [&](int k) { return std::array<int, 3>{{k % size[0], (k / size[0]) % size[1], k / (size[0] * size[1])}}; };
    for (int p = 0; p < static_cast<int>(mask.size()); ++p)
    {
      if (mask[p] < 1)
        continue;
      // Stays at this value if the mask has no background voxel, so callers must supply at least
      // one.
      int nearest = std::numeric_limits<int>::max();
      for (int b = 0; b < static_cast<int>(mask.size()); ++b)
        if (mask[b] < 1)
        {
          const auto pc = coordinates(p), bc = coordinates(b);
          nearest = std::min(nearest, std::max({std::abs(pc[0] - bc[0]), std::abs(pc[1] - bc[1]), std::abs(pc[2] - bc[2])}));
        }
      result[p] = static_cast<unsigned short>(nearest);
    }
    return result;
  }

  // Random blobs (few background voxels, so distances grow beyond 1) against the brute force, in 2-D and 3-D.
  TEST(DistanceToBorder, MatchesTheNearestBackgroundVoxelOnRandomMasks)
  {
    // The fixed seed repeats the same masks on every run.
    std::mt19937 random(12);
    for (int round = 0; round < 12; ++round)
    {
      const bool threeD = round % 2 == 1;
      const std::array<int, 3> size = threeD ? std::array<int, 3>{{9, 8, 7}} : std::array<int, 3>{{17, 13, 1}};
      std::vector<int> mask(static_cast<std::size_t>(size[0] * size[1] * size[2]));
      // The integer division gives each 2-D round and the 3-D round after it the same share, from
      // 0.01 in rounds 0 and 1 to 0.16 in rounds 10 and 11.
      const double background = 0.01 + 0.03 * (round / 2);
      std::bernoulli_distribution isBackground(background);
      for (int &m : mask)
        m = isBackground(random) ? 0 : 1;
      // Guarantees a background voxel. Without one, the brute force finds no nearest voxel, while
      // the tested function measures to the image edge.
      mask[random() % mask.size()] = 0;
      const std::vector<unsigned short> expected = BruteForce(mask, size);
      // The sizes are written out again and must agree with `size`, which the brute force uses.
      const Distances d = threeD ? Calculate<3>(MakeImage<int, 3>({9, 8, 7}, mask)) : Calculate<2>(MakeImage<int, 2>({17, 13}, mask));
      EXPECT_EQ(d.values, expected) << "round " << round;
      EXPECT_EQ(d.maximum, *std::max_element(expected.begin(), expected.end())) << "round " << round;
    }
  }
} // namespace
