// vexo::CLUtil: morphology of masks and grey images.

#include "vexoclutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "clutiltesthelpers.h"
#include "vexoexception.h"

namespace
{
  using clutiltest::ErrorOf;
  using clutiltest::GridOf;
  using clutiltest::MakeImage;
  using clutiltest::Values;
  using vexo::CLUtil;
  using vexo::Image;
  using Dimensions = CLUtil::MorphologicalDimensions;

  /** A 5x5x3 volume: slice 1 is the middle one. */
  constexpr unsigned int X = 5, Y = 5, Z = 3;

  /** The voxels of a 5x5x3 volume that `inside` selects, as 1, all others 0. */
  std::vector<double> Volume(const std::function<bool(int, int, int)> &inside)
  {
    std::vector<double> values;
    for (int z = 0; z < int(Z); ++z)
      for (int y = 0; y < int(Y); ++y)
        for (int x = 0; x < int(X); ++x)
          values.push_back(inside(x, y, z) ? 1.0 : 0.0);
    return values;
  }

  bool Within(int v, int low, int high) { return v >= low && v <= high; }
} // namespace

TEST(CLUtilMorphology, ThePlaneValueFlattensTheBall)
{
  // A single voxel at (2, 2, 1) dilated with radius 1. The element of radius r is the ellipsoid of
  // semi-axes r + 1/2 inside its box: radius 1 gives the full 3x3 square in a plane, and in 3-D the
  // 3x3x3 cube without its corners.
  const std::vector<double> point = Volume([](int x, int y, int z) { return x == 2 && y == 2 && z == 1; });
  const auto square = [](int x, int y, int z) { return z == 1 && Within(x, 1, 3) && Within(y, 1, 3); };
  const auto ball = [](int x, int y, int z) {
    const int d = (x - 2) * (x - 2) + (y - 2) * (y - 2) + (z - 1) * (z - 1);
    return d <= 2;
  };
  struct Case
  {
    int value;
    std::function<bool(int, int, int)> expected;
  };
  const Case cases[] = {
    {CLUtil::PlaneXY, square},
    {3, square},
    {CLUtil::PlaneXZ, [](int x, int y, int) { return y == 2 && Within(x, 1, 3); }},
    {CLUtil::PlaneYZ, [](int x, int y, int) { return x == 2 && Within(y, 1, 3); }},
    {4, ball},
    {-1, ball},
  };
  for (const Case &c : cases)
  {
    Image::Pointer mask = MakeImage<unsigned char, 3>({X, Y, Z}, point), out;
    CLUtil::DilateBinary(mask, out, 1, static_cast<Dimensions>(c.value));
    EXPECT_EQ(Volume(c.expected), (Values<unsigned char, 3>(out))) << "dimensions value " << c.value;
  }
}

TEST(CLUtilMorphology, PlaneXYKeepsSlicesApart)
{
  // Eroding a volume slice by slice gives what eroding each slice as a volume of its own gives.
  std::vector<double> values;
  for (unsigned int i = 0; i < X * Y * Z; ++i)
    values.push_back(static_cast<double>((i * 37) % 23) - 5.0);
  Image::Pointer volume = MakeImage<short, 3>({X, Y, Z}, values), eroded;
  CLUtil::ErodeGrayscale(volume, 1, CLUtil::PlaneXY, eroded);
  const std::vector<double> all = Values<short, 3>(eroded);
  for (unsigned int z = 0; z < Z; ++z)
  {
    const auto begin = values.begin() + z * X * Y;
    Image::Pointer slice = MakeImage<short, 3>({X, Y, 1}, std::vector<double>(begin, begin + X * Y)), erodedSlice;
    CLUtil::ErodeGrayscale(slice, 1, static_cast<Dimensions>(3), erodedSlice);
    EXPECT_EQ(std::vector<double>(all.begin() + z * X * Y, all.begin() + (z + 1) * X * Y), (Values<short, 3>(erodedSlice)))
      << "slice " << z;
  }
}

TEST(CLUtilMorphology, BinaryOperationsTakeOneAsForeground)
{
  // A 3x3 square of foreground in the middle slice.
  const std::vector<double> square = Volume([](int x, int y, int z) { return z == 1 && Within(x, 1, 3) && Within(y, 1, 3); });
  const std::vector<double> centre = Volume([](int x, int y, int z) { return x == 2 && y == 2 && z == 1; });
  const std::vector<double> none = Volume([](int, int, int) { return false; });

  Image::Pointer mask = MakeImage<unsigned char, 3>({X, Y, Z}, square, clutiltest::UnusualGrid), out;
  CLUtil::ErodeBinary(mask, out, 1, CLUtil::PlaneXY);
  EXPECT_EQ(centre, (Values<unsigned char, 3>(out)));
  EXPECT_EQ(GridOf(mask), GridOf(out));
  // The ball also reaches the empty slices above and below.
  CLUtil::ErodeBinary(mask, out, 1, static_cast<Dimensions>(9));
  EXPECT_EQ(none, (Values<unsigned char, 3>(out)));
  // Closing a square with the square element gives the square.
  CLUtil::ClosingBinary(mask, out, 1, CLUtil::PlaneXY);
  EXPECT_EQ(square, (Values<unsigned char, 3>(out)));

  // A float mask works with 1.0.
  Image::Pointer floats = MakeImage<float, 3>({X, Y, Z}, centre);
  CLUtil::DilateBinary(floats, out, 1, CLUtil::PlaneXY);
  EXPECT_EQ(square, (Values<float, 3>(out)));

  // Foreground stored as 255 is no foreground: every operation returns the input.
  std::vector<double> bright = square;
  for (double &v : bright)
    v *= 255.0;
  Image::Pointer brightMask = MakeImage<unsigned char, 3>({X, Y, Z}, bright);
  for (auto operation : {CLUtil::ClosingBinary, CLUtil::DilateBinary, CLUtil::ErodeBinary})
  {
    Image::Pointer result;
    operation(brightMask, result, 1, CLUtil::PlaneXY);
    EXPECT_EQ(bright, (Values<unsigned char, 3>(result)));
  }
}

TEST(CLUtilMorphology, GreyOperationsWithRadiusZeroReturnTheInput)
{
  const std::vector<double> values{0.5, -3.25, 7, 1e300, -1e-300, 2, 0, 4};
  Image::Pointer image = MakeImage<double, 3>({2, 2, 2}, values, clutiltest::UnusualGrid);
  for (auto operation : {CLUtil::DilateGrayscale, CLUtil::ErodeGrayscale})
  {
    for (int d : {0, 1, 2, 3, 7})
    {
      Image::Pointer out;
      operation(image, 0, static_cast<Dimensions>(d), out);
      EXPECT_EQ(values, (Values<double, 3>(out))) << d;
      EXPECT_EQ(GridOf(image), GridOf(out));
    }
  }
}

TEST(CLUtilMorphology, FillHoleFillsCavitiesThatDoNotReachTheBorder)
{
  // A 5x5x3 block of 4 around a cavity of 1 at (2, 2, 1): the cavity is filled to 4. In a volume one
  // slice thick every voxel lies on the border, so a ring there is not a hole.
  std::vector<double> block(X * Y * Z, 4.0);
  block[2 + 2 * X + 1 * X * Y] = 1.0;
  Image::Pointer image = MakeImage<float, 3>({X, Y, Z}, block), out;
  CLUtil::FillHoleGrayscale(image, out);
  EXPECT_EQ(std::vector<double>(X * Y * Z, 4.0), (Values<float, 3>(out)));

  const std::vector<double> ring = Volume([](int x, int y, int) { return (x == 1 || x == 3 || y == 1 || y == 3) && Within(x, 1, 3) && Within(y, 1, 3); });
  Image::Pointer slice = MakeImage<unsigned char, 3>({X, Y, 1}, std::vector<double>(ring.begin() + X * Y, ring.begin() + 2 * X * Y));
  CLUtil::FillHoleGrayscale(slice, out);
  EXPECT_EQ((Values<unsigned char, 3>(slice)), (Values<unsigned char, 3>(out)));
}

TEST(CLUtilMorphology, TheHeadCTSequenceRunsInPlace)
{
  // Erode 1, dilate 3, fill holes, each time with one handle as input and output: the same image
  // object ends with what three separate results give.
  std::vector<double> values;
  for (unsigned int i = 0; i < 7 * 7 * 3; ++i)
    values.push_back(std::fmod(i * 0.37, 1.0));
  Image::Pointer map = MakeImage<double, 3>({7, 7, 3}, values);
  const Image::Pointer object = map;
  Image::Pointer other = object;
  CLUtil::ErodeGrayscale(map, 1, CLUtil::PlaneXY, map);
  CLUtil::DilateGrayscale(map, 3, CLUtil::PlaneXY, map);
  CLUtil::FillHoleGrayscale(map, map);
  EXPECT_EQ(object, map);

  Image::Pointer step1, step2, step3, source = MakeImage<double, 3>({7, 7, 3}, values);
  CLUtil::ErodeGrayscale(source, 1, CLUtil::PlaneXY, step1);
  CLUtil::DilateGrayscale(step1, 3, CLUtil::PlaneXY, step2);
  CLUtil::FillHoleGrayscale(step2, step3);
  EXPECT_EQ((Values<double, 3>(step3)), (Values<double, 3>(other)));
  EXPECT_NE(values, (Values<double, 3>(other)));
}

TEST(CLUtilMorphology, ARadiusOutsideTheElementsRangeFailsBeforeItIsBuilt)
{
  Image::Pointer image = MakeImage<unsigned char, 3>({2, 2, 2});
  Image::Pointer out;
  const auto error = [](const char *operation, const char *text, long long radius) {
    return std::string("vexo::CLUtil::") + operation + text + std::to_string(radius);
  };
  EXPECT_EQ(error("DilateBinary", CLUtil::InvalidRadiusText, -1),
            ErrorOf([&] { CLUtil::DilateBinary(image, out, -1, CLUtil::PlaneXY); }));
  EXPECT_EQ(error("ClosingBinary", CLUtil::InvalidRadiusText, -2147483648LL),
            ErrorOf([&] { CLUtil::ClosingBinary(image, out, -2147483647 - 1, CLUtil::PlaneXY); }));
  EXPECT_EQ(error("ErodeGrayscale", CLUtil::InvalidRadiusText, 4294967295LL),
            ErrorOf([&] { CLUtil::ErodeGrayscale(image, 4294967295u, CLUtil::PlaneXY, out); }));
  // A disc of radius 23170 has 46341^2 > 2^31 voxels; a ball already from radius 645 (1291^3).
  EXPECT_EQ(error("DilateGrayscale", CLUtil::ElementTooLargeText, 23170),
            ErrorOf([&] { CLUtil::DilateGrayscale(image, 23170, CLUtil::PlaneYZ, out); }));
  EXPECT_EQ(error("ErodeBinary", CLUtil::ElementTooLargeText, 645),
            ErrorOf([&] { CLUtil::ErodeBinary(image, out, 645, static_cast<Dimensions>(5)); }));
  EXPECT_TRUE(out.IsNull());
}
