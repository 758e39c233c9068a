// vexo::CLUtil: Gaussian, difference-of-Gaussian, Laplacian-of-Gaussian and Hessian filters and local
// histograms.

#include "vexoclutil.h"

#include <itkMacro.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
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

  const double NaN = std::numeric_limits<double>::quiet_NaN();

  /** The voxels of an n^D image from f of the index relative to the centre. */
  template <unsigned int D>
  std::vector<double> Field(unsigned int n, const std::function<double(const double *)> &f)
  {
    std::vector<double> values;
    unsigned int total = 1;
    for (unsigned int d = 0; d < D; ++d)
      total *= n;
    for (unsigned int i = 0; i < total; ++i)
    {
      double p[3] = {0, 0, 0};
      unsigned int rest = i;
      for (unsigned int d = 0; d < D; ++d, rest /= n)
        p[d] = double(rest % n) - double(n / 2);
      values.push_back(f(p));
    }
    return values;
  }

  template <unsigned int D>
  std::size_t CentreIndex(unsigned int n)
  {
    std::size_t index = 0, stride = 1;
    for (unsigned int d = 0; d < D; ++d, stride *= n)
      index += (n / 2) * stride;
    return index;
  }
} // namespace

TEST(CLUtilGaussian, TheValueIsAVarianceInPhysicalUnits)
{
  // Variance 4 at spacing 2 is variance 1 at spacing 1: the same kernel in voxels.
  std::vector<double> values;
  for (unsigned int i = 0; i < 9 * 9 * 9; ++i)
    values.push_back(i % 7 == 0 ? 900.0 : 0.0);
  Image::Pointer wide = MakeImage<short, 3>({9, 9, 9}, values, {0.0, 2.0});
  Image::Pointer narrow = MakeImage<short, 3>({9, 9, 9}, values);
  Image::Pointer a, b;
  CLUtil::GaussianFilter(wide, a, 4.0);
  CLUtil::GaussianFilter(narrow, b, 1.0);
  EXPECT_EQ(GridOf(wide), GridOf(a));
  EXPECT_EQ((Values<short, 3>(b)), (Values<short, 3>(a)));
  EXPECT_NE(values, (Values<short, 3>(a)));
}

TEST(CLUtilGaussian, DifferenceOfGaussiansIsTakenInThePixelType)
{
  // An edge between 10 and 200: next to it the narrower smoothing is the larger one, so unsigned
  // char wraps around there.
  std::vector<double> values;
  for (unsigned int i = 0; i < 12 * 4 * 4; ++i)
    values.push_back(i % 12 < 6 ? 10.0 : 200.0);
  Image::Pointer image = MakeImage<unsigned char, 3>({12, 4, 4}, values);
  Image::Pointer dog, first, second;
  CLUtil::DifferenceOfGaussianFilter(image, dog, 2.0, 0.5);
  CLUtil::GaussianFilter(image, first, 2.0);
  CLUtil::GaussianFilter(image, second, 0.5);
  const std::vector<double> d = Values<unsigned char, 3>(dog), g1 = Values<unsigned char, 3>(first),
                            g2 = Values<unsigned char, 3>(second);
  bool wrapped = false;
  for (std::size_t i = 0; i < d.size(); ++i)
  {
    EXPECT_EQ(std::fmod(g1[i] - g2[i] + 256.0, 256.0), d[i]) << i;
    wrapped = wrapped || g1[i] < g2[i];
  }
  EXPECT_TRUE(wrapped);

  // Equal variances give 0; in float, swapping them negates.
  Image::Pointer floats = MakeImage<float, 3>({12, 4, 4}, values);
  CLUtil::DifferenceOfGaussianFilter(floats, dog, 1.5, 1.5);
  EXPECT_EQ(std::vector<double>(d.size(), 0.0), (Values<float, 3>(dog)));
  Image::Pointer swapped;
  CLUtil::DifferenceOfGaussianFilter(floats, dog, 2.0, 0.5);
  CLUtil::DifferenceOfGaussianFilter(floats, swapped, 0.5, 2.0);
  const std::vector<double> forward = Values<float, 3>(dog), backward = Values<float, 3>(swapped);
  for (std::size_t i = 0; i < forward.size(); ++i)
    EXPECT_EQ(forward[i], -backward[i]) << i;
}

TEST(CLUtilGaussian, LaplacianInTwoAndThreeDimensions)
{
  // The Laplacian of x^2 + y^2 is 4 and of x^2 + y^2 + z^2 is 6, whatever the pre-smoothing.
  Image::Pointer plane = MakeImage<float, 2>({33, 33}, Field<2>(33, [](const double *p) { return p[0] * p[0] + p[1] * p[1]; }));
  Image::Pointer out;
  CLUtil::LaplacianOfGaussianFilter(plane, out, 2.0);
  EXPECT_NEAR(4.0, (Values<float, 2>(out))[CentreIndex<2>(33)], 0.05);
  EXPECT_EQ(GridOf(plane), GridOf(out));

  Image::Pointer volume =
    MakeImage<double, 3>({21, 21, 21}, Field<3>(21, [](const double *p) { return p[0] * p[0] + p[1] * p[1] + p[2] * p[2]; }));
  CLUtil::LaplacianOfGaussianFilter(volume, out, 1.0);
  EXPECT_NEAR(6.0, (Values<double, 3>(out))[CentreIndex<3>(21)], 0.05);
}

TEST(CLUtilGaussian, AnIntegerLaplacianIsClampedToThePixelType)
{
  // A bright spot has a strongly negative Laplacian at its centre: 0 in unsigned char (not a wrapped
  // value), negative in short; the ring around it is positive in both.
  const auto spot = Field<2>(15, [](const double *p) { return p[0] == 0 && p[1] == 0 ? 200.0 : 0.0; });
  Image::Pointer uchar = MakeImage<unsigned char, 2>({15, 15}, spot), shorts = MakeImage<short, 2>({15, 15}, spot);
  Image::Pointer u, s;
  CLUtil::LaplacianOfGaussianFilter(uchar, u, 1.0);
  CLUtil::LaplacianOfGaussianFilter(shorts, s, 1.0);
  const std::vector<double> uv = Values<unsigned char, 2>(u), sv = Values<short, 2>(s);
  const std::size_t centre = CentreIndex<2>(15), ring = centre + 3;
  EXPECT_LT(sv[centre], -1.0);
  EXPECT_EQ(0.0, uv[centre]);
  EXPECT_GT(sv[ring], 0.0);
  EXPECT_EQ(sv[ring], uv[ring]);
}

TEST(CLUtilGaussian, ANegativeOrNaNVarianceFailsBeforeAnythingIsWritten)
{
  Image::Pointer image = MakeImage<float, 3>({4, 4, 4});
  struct Case
  {
    const char *operation;
    std::function<void(Image::Pointer &, double)> call;
  };
  std::vector<Image::Pointer> images;
  const Case cases[] = {
    {"GaussianFilter", [&](Image::Pointer &out, double v) { CLUtil::GaussianFilter(image, out, v); }},
    {"DifferenceOfGaussianFilter", [&](Image::Pointer &out, double v) { CLUtil::DifferenceOfGaussianFilter(image, out, 1.0, v); }},
    {"DifferenceOfGaussianFilter", [&](Image::Pointer &out, double v) { CLUtil::DifferenceOfGaussianFilter(image, out, v, 1.0); }},
    {"LaplacianOfGaussianFilter", [&](Image::Pointer &out, double v) { CLUtil::LaplacianOfGaussianFilter(image, out, v); }},
    {"HessianOfGaussianFilter", [&](Image::Pointer &, double v) { CLUtil::HessianOfGaussianFilter(image, images, v); }},
  };
  for (const Case &c : cases)
  {
    for (double variance : {-1.0, NaN})
    {
      Image::Pointer out;
      const std::string message = ErrorOf([&] { c.call(out, variance); });
      EXPECT_TRUE(clutiltest::StartsWith(message, std::string("vexo::CLUtil::") + c.operation + CLUtil::InvalidVarianceText))
        << message;
      EXPECT_TRUE(out.IsNull());
      EXPECT_TRUE(images.empty());
    }
  }
}

TEST(CLUtilHessian, EigenvaluesAscendBySignedValue)
{
  // f = (a x^2 + b y^2 + c z^2) / 2 has the Hessian diag(a, b, c).
  struct Case
  {
    double a, b, c;
    std::vector<double> expected;
  };
  const Case cases[] = {
    {4, 1, 9, {1, 4, 9}},       // ordered by value, not by axis
    {-5, 2, 7, {-5, 2, 7}},     // the smallest signed value first, not the smallest magnitude
    {-5, -3, -1, {-5, -3, -1}}, // a bright blob keeps its eigenvalues
    {0, 0, 0, {0, 0, 0}},
  };
  for (const Case &c : cases)
  {
    Image::Pointer image = MakeImage<double, 3>(
      {21, 21, 21}, Field<3>(21, [&](const double *p) { return 0.5 * (c.a * p[0] * p[0] + c.b * p[1] * p[1] + c.c * p[2] * p[2]); }));
    std::vector<Image::Pointer> out;
    CLUtil::HessianOfGaussianFilter(image, out, 1.0);
    ASSERT_EQ(3u, out.size());
    for (int i = 0; i < 3; ++i)
    {
      ASSERT_TRUE(clutiltest::HasPixelType<double>(out[i]));
      EXPECT_NEAR(c.expected[i], (Values<double, 3>(out[i]))[CentreIndex<3>(21)], 0.05)
        << "diag(" << c.a << ", " << c.b << ", " << c.c << "), image " << i;
    }
  }
}

TEST(CLUtilHessian, TwoDimensionsGiveTwoImagesAppendedAfterTheCallersOnes)
{
  // f = 1.5 x^2 + x y + 1.5 y^2: Hessian ((3, 1), (1, 3)), eigenvalues 2 and 4.
  Image::Pointer image = MakeImage<float, 2>(
    {21, 21}, Field<2>(21, [](const double *p) { return 1.5 * p[0] * p[0] + p[0] * p[1] + 1.5 * p[1] * p[1]; }), clutiltest::UnusualGrid);
  const Image::Pointer earlier = MakeImage<char, 2>({1, 1});
  std::vector<Image::Pointer> out{earlier};
  Image::Pointer unit = MakeImage<float, 2>(
    {21, 21}, Field<2>(21, [](const double *p) { return 1.5 * p[0] * p[0] + p[0] * p[1] + 1.5 * p[1] * p[1]; }));
  CLUtil::HessianOfGaussianFilter(unit, out, 2.0);
  ASSERT_EQ(3u, out.size());
  EXPECT_EQ(earlier, out[0]);
  EXPECT_NEAR(2.0, (Values<double, 2>(out[1]))[CentreIndex<2>(21)], 0.05);
  EXPECT_NEAR(4.0, (Values<double, 2>(out[2]))[CentreIndex<2>(21)], 0.05);

  // The images take the input's grid.
  CLUtil::HessianOfGaussianFilter(image, out, 1.0);
  ASSERT_EQ(5u, out.size());
  EXPECT_EQ(GridOf(image), GridOf(out[3]));
  EXPECT_EQ(GridOf(image), GridOf(out[4]));
}

TEST(CLUtilHessian, IntegerInputGivesTheSameDoubleImages)
{
  const auto values = Field<3>(9, [](const double *p) { return p[0] * p[0] - p[1] * p[2]; });
  Image::Pointer chars = MakeImage<char, 3>({9, 9, 9}, values), doubles = MakeImage<double, 3>({9, 9, 9}, values);
  std::vector<Image::Pointer> fromChars, fromDoubles;
  CLUtil::HessianOfGaussianFilter(chars, fromChars, 2.0);
  CLUtil::HessianOfGaussianFilter(doubles, fromDoubles, 2.0);
  ASSERT_EQ(3u, fromChars.size());
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ((Values<double, 3>(fromDoubles[i])), (Values<double, 3>(fromChars[i]))) << i;
}

TEST(CLUtilHessian, VarianceZeroRaisesITKsErrorAndAppendsNothing)
{
  Image::Pointer image = MakeImage<float, 3>({4, 4, 4});
  std::vector<Image::Pointer> out{MakeImage<char, 2>({1, 1})};
  const std::vector<Image::Pointer> before = out;
  EXPECT_THROW(CLUtil::HessianOfGaussianFilter(image, out, 0.0), itk::ExceptionObject);
  EXPECT_EQ(before, out);
}

TEST(CLUtilLocalHistogram, CountsTheNeighbourhoodInBinsOverTheImagesRange)
{
  // A 5x5 image holding 0 .. 24 (x + 5 y) in 5 bins of width 4.8: bin b holds 5 b .. 5 b + 4, the
  // maximum 24 included in the last one.
  std::vector<double> ramp;
  for (int v = 0; v < 25; ++v)
    ramp.push_back(v);
  Image::Pointer image = MakeImage<unsigned char, 2>({5, 5}, ramp, clutiltest::UnusualGrid);
  std::vector<Image::Pointer> out;
  CLUtil::LocalHistogram(image, out, 5, 0);
  ASSERT_EQ(5u, out.size());
  for (int b = 0; b < 5; ++b)
  {
    std::vector<double> expected;
    for (int v = 0; v < 25; ++v)
      expected.push_back(v / 5 == b ? 1 : 0);
    EXPECT_EQ(expected, (Values<unsigned char, 2>(out[b]))) << "bin " << b;
    EXPECT_EQ(GridOf(image), GridOf(out[b]));
  }

  // Radius 1: the corner reads 0 four times, 1 and 5 twice each and 6 once, positions outside the
  // image taking the nearest voxel. Appended after the first call's images.
  CLUtil::LocalHistogram(image, out, 5, 1);
  ASSERT_EQ(10u, out.size());
  const double corner[5] = {6, 3, 0, 0, 0};
  for (int b = 0; b < 5; ++b)
    EXPECT_EQ(corner[b], (Values<unsigned char, 2>(out[5 + b]))[0]) << "bin " << b;
}

TEST(CLUtilLocalHistogram, BinsBeyondElevenAndCountsBeyondThePixelType)
{
  std::vector<double> ramp;
  for (int v = 0; v < 25; ++v)
    ramp.push_back(v);
  std::vector<Image::Pointer> out;
  CLUtil::LocalHistogram(MakeImage<float, 2>({5, 5}, ramp), out, 12, 2);
  EXPECT_EQ(12u, out.size());

  // One intensity: every position counts into bin 0. 11^3 = 1331 positions do not fit unsigned char:
  // the count is stored as 255.
  out.clear();
  CLUtil::LocalHistogram(MakeImage<unsigned char, 3>({3, 3, 3}, std::vector<double>(27, 9)), out, 2, 5);
  ASSERT_EQ(2u, out.size());
  EXPECT_EQ(std::vector<double>(27, 255), (Values<unsigned char, 3>(out[0])));
  EXPECT_EQ(std::vector<double>(27, 0), (Values<unsigned char, 3>(out[1])));
}

TEST(CLUtilLocalHistogram, BadBinsOrSizeFailWithoutAppending)
{
  Image::Pointer image = MakeImage<short, 2>({3, 3});
  std::vector<Image::Pointer> out{MakeImage<short, 2>({1, 1})};
  const std::vector<Image::Pointer> before = out;
  EXPECT_THROW(CLUtil::LocalHistogram(image, out, 0, 1), itk::ExceptionObject);
  EXPECT_THROW(CLUtil::LocalHistogram(image, out, -3, 1), itk::ExceptionObject);
  EXPECT_THROW(CLUtil::LocalHistogram(image, out, 3, -1), itk::ExceptionObject);
  EXPECT_EQ(before, out);
}
