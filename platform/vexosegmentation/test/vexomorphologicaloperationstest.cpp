#include "vexomorphologicaloperations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "vexoexception.h"
#include "vexosegmentationtesthelpers.h"

namespace
{
  using vexo::MorphologicalOperations;
  using vexotest::MakeImageFromValues;
  using vexotest::Voxels;

  /** An all-1 uchar mask of `size` voxels per axis (2 or 3 axes) with a hole of 0 wherever
   *  `inHole(offset from the centre)` holds. */
  template <typename InHole>
  vexo::Image::Pointer MaskWithHole(unsigned int dimension, int size, InHole inHole)
  {
    const int c = size / 2;
    std::vector<unsigned char> voxels;
    for (int z = 0; z < (dimension == 3 ? size : 1); ++z)
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
          voxels.push_back(inHole(x - c, y - c, dimension == 3 ? z - c : 0) ? 0 : 1);
    std::vector<unsigned int> sizes(dimension, static_cast<unsigned int>(size));
    return MakeImageFromValues<unsigned char>(sizes, voxels);
  }

  int HoleVoxels(const vexo::Image::Pointer &mask)
  {
    int count = 0;
    for (unsigned char v : Voxels<unsigned char>(mask))
      count += v == 0;
    return count;
  }

  // ITK's ball of radius 2 holds the offsets with x² + y² (+ z²) <= 2.5²: in 2-D the 5x5 square
  // without its corners (21 voxels), in 3-D 81 voxels. Closing keeps a hole of exactly that shape,
  // as the element fits into it, and fills the whole hole once one voxel of it is missing, which a
  // box, a cross or (in 3-D) a flat disc would not do.
  TEST(MorphologicalOperations, ClosingUsesADiscIn2DAndABallIn3D)
  {
    struct Case
    {
      const char *name;
      unsigned int dimension;
      bool (*inHole)(int, int, int);
      int holeBefore;
      int holeAfter;
    };
    const Case cases[] = {
      {"2-D disc hole kept", 2, [](int x, int y, int z) { return x * x + y * y + z * z <= 6; }, 21, 21},
      {"2-D disc without (2, 0) filled", 2,
       [](int x, int y, int z) { return x * x + y * y + z * z <= 6 && !(x == 2 && y == 0); }, 20, 0},
      {"3-D ball hole kept", 3, [](int x, int y, int z) { return x * x + y * y + z * z <= 6; }, 81, 81},
      {"3-D ball without its pole (0, 0, 2) filled", 3,
       [](int x, int y, int z) { return x * x + y * y + z * z <= 6 && !(x == 0 && y == 0 && z == 2); }, 80, 0},
    };
    for (const Case &c : cases)
    {
      SCOPED_TRACE(c.name);
      auto mask = MaskWithHole(c.dimension, 11, c.inHole);
      const vexo::Image *before = mask.GetPointer();
      ASSERT_EQ(HoleVoxels(mask), c.holeBefore);
      MorphologicalOperations::Closing(mask, 2, MorphologicalOperations::Ball);
      EXPECT_EQ(mask.GetPointer(), before) << "the closing works in place";
      ASSERT_TRUE(mask->GetPixelType(0) == vexo::ScalarPixelTypeOf<unsigned char>());
      EXPECT_EQ(mask->GetDimension(), c.dimension);
      EXPECT_EQ(HoleVoxels(mask), c.holeAfter);
    }
  }

  TEST(MorphologicalOperations, FillHolesFillsBackgroundCutOffFromTheBorderByFaces)
  {
    // (1, 1) touches the border background at (0, 0) by a corner only: a hole for face
    // connectivity. (3, 1) opens to the border at (4, 1) and stays; (2, 3) is enclosed.
    const std::vector<unsigned char> mask{
      0, 1, 1, 1, 1, //
      1, 0, 1, 0, 0, //
      1, 1, 1, 1, 1, //
      1, 1, 0, 1, 1, //
      1, 1, 1, 1, 1};
    const std::vector<unsigned char> filled{
      0, 1, 1, 1, 1, //
      1, 1, 1, 0, 0, //
      1, 1, 1, 1, 1, //
      1, 1, 1, 1, 1, //
      1, 1, 1, 1, 1};
    auto image = MakeImageFromValues<unsigned char>({5, 5}, mask);
    MorphologicalOperations::FillHoles(image);
    EXPECT_EQ(Voxels<unsigned char>(image), filled);

    // In 3-D a cavity enclosed on all six faces fills; the mask's other values stay.
    std::vector<unsigned char> cube(27, 2);
    cube[13] = 0;
    auto volume = MakeImageFromValues<unsigned char>({3, 3, 3}, cube);
    // Foreground is 1: a shell of 2 encloses nothing, so the cavity stays.
    MorphologicalOperations::FillHoles(volume);
    EXPECT_EQ(Voxels<unsigned char>(volume)[13], 0);
    std::fill(cube.begin(), cube.end(), 1);
    cube[13] = 0;
    volume = MakeImageFromValues<unsigned char>({3, 3, 3}, cube);
    MorphologicalOperations::FillHoles(volume);
    EXPECT_EQ(Voxels<unsigned char>(volume), std::vector<unsigned char>(27, 1));
  }

  TEST(MorphologicalOperations, RefusesOtherElementsRadiiAndMasks)
  {
    struct Case
    {
      const char *name;
      vexo::Image::Pointer image;
      int radius;
      int element;
      std::string message;
    };
    const auto mask = MakeImageFromValues<unsigned char>({3, 3}, std::vector<unsigned char>(9, 1));
    const Case cases[] = {
      {"element type 6", mask, 1, 6, std::string(vexo::MorphologyElementTypeText) + "6"},
      {"negative radius", mask, -1, 7, std::string(vexo::MorphologyRadiusText) + "-1"},
      {"short mask", MakeImageFromValues<short>({3, 3}, std::vector<short>(9, 1)), 1, 7,
       std::string(vexo::MorphologyPixelTypeText) + "scalar (short)"},
      {"4-D mask", MakeImageFromValues<unsigned char>({3, 3, 1, 2}, std::vector<unsigned char>(18, 1)), 1, 7,
       "Dimension 4 is not in (2)(3)"},
      {"no image", nullptr, 1, 7, vexo::MorphologyNoImageText},
    };
    for (const Case &c : cases)
    {
      SCOPED_TRACE(c.name);
      vexo::Image::Pointer image = c.image;
      try
      {
        MorphologicalOperations::Closing(image, c.radius, static_cast<MorphologicalOperations::StructuralElementType>(c.element));
        ADD_FAILURE() << "no exception";
      }
      catch (const std::exception &error)
      {
        EXPECT_EQ(std::string(error.what()), c.message);
      }
    }
    vexo::Image::Pointer shortMask = cases[2].image;
    EXPECT_THROW(MorphologicalOperations::FillHoles(shortMask), vexo::Exception);
  }
} // namespace
