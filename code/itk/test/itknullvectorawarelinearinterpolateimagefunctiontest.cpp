#include "itknullvectorawarelinearinterpolateimagefunction.h"

#include <itkImage.h>
#include <itkVectorLinearInterpolateImageFunction.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{
  using Field = itk::Image<itk::Vector<double, 2>, 2>;
  using Interpolator = itk::orv::NULLVectorAwareLinearInterpolateImageFunction<Field, double>;
  using Vector = Field::PixelType;

  Vector V(double x, double y)
  {
    Vector vector;
    vector[0] = x;
    vector[1] = y;
    return vector;
  }

  Interpolator::ContinuousIndexType At(double x, double y)
  {
    Interpolator::ContinuousIndexType index;
    index[0] = x;
    index[1] = y;
    return index;
  }

  /** A 6 x 6 field whose pixel (x, y) holds (x, y); pixel (3, 4) holds the marker (-5, -5). */
  Field::Pointer MarkedField()
  {
    auto field = Field::New();
    field->SetRegions(Field::SizeType{{6, 6}});
    field->Allocate();
    for (itk::IndexValueType y = 0; y < 6; ++y)
      for (itk::IndexValueType x = 0; x < 6; ++x)
        field->SetPixel({{x, y}}, V(static_cast<double>(x), static_cast<double>(y)));
    field->SetPixel({{3, 4}}, V(-5, -5));
    return field;
  }

  Interpolator::Pointer MarkerAware(const Field *field, bool use, const Vector &nullVector)
  {
    auto interpolator = Interpolator::New();
    interpolator->SetInputImage(field);
    interpolator->UseNullVector = use;
    interpolator->NullVector = nullVector;
    return interpolator;
  }
} // namespace

TEST(NULLVectorAwareLinearInterpolateImageFunction, AMarkerWithWeightIsReturnedInsteadOfBlended)
{
  auto field = MarkedField();
  struct Case
  {
    const char *name;
    bool use;
    double x, y;
    Vector expected;
  };
  const Case cases[] = {
    // Half way between the marker (3, 4) and (4, 4).
    {"between marker and neighbour, on", true, 3.5, 4.0, V(-5, -5)},
    {"between marker and neighbour, off", false, 3.5, 4.0, V((-5 + 4) / 2.0, (-5 + 4) / 2.0)},
    // On the grid point (2, 4) beside the marker only that pixel has weight.
    {"on the grid point beside it", true, 2.0, 4.0, V(2, 4)},
    // (2.5, 3.5) draws on (2, 3), (3, 3), (2, 4) and (3, 4): the marker has weight 1/4.
    {"a quarter of weight", true, 2.5, 3.5, V(-5, -5)},
    // Beyond the last pixel the last one is the upper neighbour: index 5.25 blends (5, 1) with itself.
    {"beyond the last pixel", true, 5.25, 1.0, V(5, 1)},
  };
  for (const Case &c : cases)
  {
    const Vector result = MarkerAware(field, c.use, V(-5, -5))->EvaluateAtContinuousIndex(At(c.x, c.y));
    EXPECT_EQ(c.expected, result) << c.name;
  }
}

TEST(NULLVectorAwareLinearInterpolateImageFunction, WithTheDefaultNullVectorItIsLinearInterpolation)
{
  auto field = MarkedField();
  auto aware = Interpolator::New();
  aware->SetInputImage(field);
  EXPECT_TRUE(aware->UseNullVector);
  EXPECT_EQ(std::numeric_limits<double>::lowest(), aware->NullVector[0]);
  EXPECT_EQ(std::numeric_limits<double>::lowest(), aware->NullVector[1]);
  auto linear = itk::VectorLinearInterpolateImageFunction<Field, double>::New();
  linear->SetInputImage(field);
  std::mt19937 engine(3);
  std::uniform_real_distribution<double> position(-0.5, 5.5);
  for (int i = 0; i < 200; ++i)
  {
    const auto index = At(position(engine), position(engine));
    EXPECT_EQ(linear->EvaluateAtContinuousIndex(index), aware->EvaluateAtContinuousIndex(index));
  }
  // EvaluateAtIndex is the stored pixel, the marker included.
  EXPECT_EQ(V(-5, -5), aware->EvaluateAtIndex({{3, 4}}));
}

TEST(NULLVectorAwareLinearInterpolateImageFunction, ANaNComponentNeverMatches)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto field = MarkedField();
  field->SetPixel({{3, 4}}, V(nan, 5));
  const Vector result = MarkerAware(field, true, V(nan, 5))->EvaluateAtContinuousIndex(At(3.5, 4.0));
  // Not the marker (NaN, 5) but the blend with (4, 4).
  EXPECT_TRUE(std::isnan(result[0]));
  EXPECT_EQ(4.5, result[1]);
}
