#ifndef ARITHMETICTESTHELPERS_H
#define ARITHMETICTESTHELPERS_H

#include <itkImage.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "vexoarithmeticoperation.h"
#include "vexogeometry.h"
#include "vexoimageaccessor.h"
#include "vexoimagebridgeinstances.h"
#include "vexoimagecast.h"

namespace vexotest
{
  /** A toolkit image of T with the given sizes (first axis fastest) and voxels, spacing 0.5, 1.5, 2.5,
   *  origin -3, -2, -1 and, from 2-D on, a direction that swaps the first two axes. */
  template <typename T>
  vexo::Image::Pointer MakeImage(const std::vector<unsigned int> &sizes, const std::vector<T> &voxels)
  {
    auto image = vexo::Image::New();
    const auto dimension = static_cast<unsigned int>(sizes.size());
    image->InitializeLayout(vexo::ScalarPixelTypeOf<T>(), dimension, sizes.data());
    EXPECT_EQ(image->GetByteSize(), voxels.size() * sizeof(T));
    image->ImportBuffer(const_cast<T *>(voxels.data()), vexo::Image::CopyMemory);
    const double spacing[3] = {0.5, dimension > 1 ? 1.5 : 1.0, dimension > 2 ? 2.5 : 1.0};
    vexo::BaseGeometry::MatrixType matrix;
    matrix.SetIdentity();
    for (unsigned int i = 0; i < 3; ++i)
      matrix[i][i] = spacing[i];
    if (dimension > 1)
    {
      matrix[0][0] = matrix[1][1] = 0.0;
      matrix[1][0] = spacing[0];
      matrix[0][1] = spacing[1];
    }
    vexo::Point3D origin;
    origin[0] = -3.0;
    origin[1] = dimension > 1 ? -2.0 : 0.0;
    origin[2] = dimension > 2 ? -1.0 : 0.0;
    image->GetGeometry(0)->GetIndexToWorldTransform()->SetMatrix(matrix);
    image->GetGeometry(0)->SetOrigin(origin);
    return image;
  }

  /** A 2 x 2 image with the voxels a, b, c, d in buffer order. */
  template <typename T>
  vexo::Image::Pointer MakeImage2x2(T a, T b, T c, T d)
  {
    return MakeImage<T>({2, 2}, {a, b, c, d});
  }

  /** A 2 x 2 image with all voxels `value`. */
  template <typename T>
  vexo::Image::Pointer MakeFilledImage2x2(T value)
  {
    return MakeImage2x2<T>(value, value, value, value);
  }

  /** Every voxel of an image whose pixel type must be T. */
  template <typename T>
  std::vector<T> ReadVoxels(const vexo::Image::Pointer &image)
  {
    if (image.IsNull())
    {
      ADD_FAILURE() << "no image";
      return {};
    }
    const vexo::PixelType expected = vexo::ScalarPixelTypeOf<T>();
    if (!(image->GetPixelType(0) == expected))
    {
      ADD_FAILURE() << "pixel type " << image->GetPixelType(0).GetPixelTypeAsString() << ", expected "
                    << expected.GetPixelTypeAsString();
      return {};
    }
    vexo::ImageReadAccessor access(image);
    std::vector<T> voxels(image->GetByteSize() / sizeof(T));
    std::memcpy(voxels.data(), access.GetData(), voxels.size() * sizeof(T));
    return voxels;
  }

  /** Same sizes, origin and index-to-world matrix. */
  inline void ExpectSameGeometry(const vexo::Image::Pointer &actual, const vexo::Image::Pointer &expected)
  {
    ASSERT_TRUE(actual.IsNotNull());
    ASSERT_EQ(actual->GetDimension(), expected->GetDimension());
    for (unsigned int i = 0; i < expected->GetDimension(); ++i)
      EXPECT_EQ(actual->GetDimension(static_cast<int>(i)), expected->GetDimension(static_cast<int>(i))) << "axis " << i;
    EXPECT_EQ(actual->GetGeometry(0)->GetOrigin(), expected->GetGeometry(0)->GetOrigin());
    EXPECT_EQ(actual->GetGeometry(0)->GetIndexToWorldTransform()->GetMatrix(),
              expected->GetGeometry(0)->GetIndexToWorldTransform()->GetMatrix());
  }

  /** A double result as the test expects it in a pixel of type T: the nearest float, or for an
   *  integer type NaN as 0, the type's extreme beyond its range and truncation toward zero. */
  template <typename T>
  T ExpectedPixel(double value)
  {
    if constexpr (std::is_floating_point_v<T>)
      return static_cast<T>(value);
    else
    {
      if (std::isnan(value))
        return 0;
      if (value >= static_cast<double>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
      if (value <= static_cast<double>(std::numeric_limits<T>::lowest()))
        return std::numeric_limits<T>::lowest();
      return static_cast<T>(std::trunc(value));
    }
  }

  /** Equal, NaN counting as equal to NaN. Every result the tests compare is formed by the same
   *  double operation as its reference, so no tolerance is needed. */
  inline bool SameValue(double actual, double expected)
  {
    return actual == expected || (std::isnan(actual) && std::isnan(expected));
  }

  /** The voxels of an image whose pixel type must be T, as doubles, which hold each of the eight
   *  pixel types exactly. */
  template <typename T>
  std::vector<double> ReadAsDoubles(const vexo::Image::Pointer &image)
  {
    const std::vector<T> voxels = ReadVoxels<T>(image);
    return std::vector<double>(voxels.begin(), voxels.end());
  }

  inline void ExpectSameValues(const std::vector<double> &actual, const std::vector<double> &expected)
  {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
      EXPECT_PRED2(SameValue, actual[i], expected[i]) << "voxel " << i;
  }

  /** A divisor that ITK's almost-zero test in its own type takes for zero. */
  template <typename T>
  bool IsZeroDivisor(T b)
  {
    if constexpr (std::is_floating_point_v<T>)
      return std::fabs(b) <= 0.1 * std::numeric_limits<T>::epsilon();
    else
      return b == 0;
  }

  /** The low bits of `value` as a T of their width, read as two's complement when T is signed. */
  template <typename T>
  T Wrap(__int128 value)
  {
    constexpr int width = 8 * sizeof(T);
    const auto one = static_cast<unsigned __int128>(1);
    const unsigned __int128 low = static_cast<unsigned __int128>(value) & ((one << width) - 1);
    if (std::is_signed_v<T> && low >> (width - 1))
      return static_cast<T>(static_cast<__int128>(low) - static_cast<__int128>(one << width));
    return static_cast<T>(low);
  }

  /** Two-image arithmetic worked out independently: integer pairs with an integer output exactly in
   *  128 bits, wrapped to the output width; everything else in double, converted as ExpectedPixel. */
  template <typename TA, typename TB, typename TOut>
  TOut BinaryReference(vexo::ArithmeticOperationType op, TA a, TB b)
  {
    using Op = vexo::ArithmeticOperationType;
    if (op == Op::Divide && IsZeroDivisor(b))
      return std::numeric_limits<TOut>::max();
    auto apply = [op](auto x, auto y) {
      return op == Op::Add ? x + y : op == Op::Subtract ? x - y : op == Op::Multiply ? x * y : x / y;
    };
    if constexpr (std::is_integral_v<TA> && std::is_integral_v<TB> && std::is_integral_v<TOut>)
      return Wrap<TOut>(apply(static_cast<__int128>(a), static_cast<__int128>(b)));
    else
      return ExpectedPixel<TOut>(apply(static_cast<double>(a), static_cast<double>(b)));
  }

  template <typename T>
  std::string TypeName()
  {
    return vexo::ScalarPixelTypeOf<T>().GetComponentTypeAsString();
  }
} // namespace vexotest

#endif
