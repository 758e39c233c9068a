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
#include "vexoimageaccessor.h"
#include "vexoimagebridgeinstances.h"
#include "vexoimagecast.h"

namespace vexotest
{
  /** A toolkit image of T with the given sizes (first axis fastest) and voxels, spacing 0.5, 1.5, ...,
   *  origin -3, -2, ... and, from 2-D on, a direction that swaps the first two axes. */
  template <typename T, unsigned int D>
  vexo::Image::Pointer MakeImage(const itk::Size<D> &size, const std::vector<T> &voxels)
  {
    using ImageType = itk::Image<T, D>;
    auto itkImage = ImageType::New();
    itkImage->SetRegions(size);
    typename ImageType::SpacingType spacing;
    typename ImageType::PointType origin;
    typename ImageType::DirectionType direction;
    direction.SetIdentity();
    for (unsigned int i = 0; i < D; ++i)
    {
      spacing[i] = 0.5 + i;
      origin[i] = -3.0 + i;
    }
    if (D >= 2)
    {
      direction[0][0] = direction[1][1] = 0.0;
      direction[0][1] = direction[1][0] = 1.0;
    }
    itkImage->SetSpacing(spacing);
    itkImage->SetOrigin(origin);
    itkImage->SetDirection(direction);
    itkImage->Allocate();
    EXPECT_EQ(voxels.size(), itkImage->GetLargestPossibleRegion().GetNumberOfPixels());
    std::memcpy(itkImage->GetBufferPointer(), voxels.data(), voxels.size() * sizeof(T));
    vexo::Image::Pointer image;
    vexo::ItkImageToVexoImage(itkImage.GetPointer(), image);
    return image;
  }

  /** A 2 x 2 image with the voxels a, b, c, d in buffer order. */
  template <typename T>
  vexo::Image::Pointer MakeImage2x2(T a, T b, T c, T d)
  {
    return MakeImage<T, 2>({{2, 2}}, {a, b, c, d});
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

  /** Exact for integers, equal to a few units in the last place for floating types, NaN equal to NaN. */
  template <typename T>
  void ExpectPixelEq(T actual, T expected)
  {
    if constexpr (std::is_same_v<T, float>)
    {
      if (std::isnan(expected) || std::isinf(expected))
        EXPECT_TRUE(std::isnan(expected) ? std::isnan(actual) : actual == expected) << actual << " vs " << expected;
      else
        EXPECT_FLOAT_EQ(actual, expected);
    }
    else if constexpr (std::is_same_v<T, double>)
    {
      if (std::isnan(expected) || std::isinf(expected))
        EXPECT_TRUE(std::isnan(expected) ? std::isnan(actual) : actual == expected) << actual << " vs " << expected;
      else
        EXPECT_DOUBLE_EQ(actual, expected);
    }
    else
      EXPECT_EQ(+actual, +expected);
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
