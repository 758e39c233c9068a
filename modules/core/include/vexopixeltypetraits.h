#ifndef VEXOPIXELTYPETRAITS_H
#define VEXOPIXELTYPETRAITS_H

#include <itkImageIOBase.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <type_traits>

#include "vexopixeltype.h"

namespace vexo
{
  /** ITK's component code of a scalar type. */
  template <typename T>
  constexpr itk::IOComponentEnum ScalarComponentCode()
  {
    return itk::ImageIOBase::MapPixelType<T>::CType;
  }

  /** The descriptor of scalar type T with `components` components: ITK's component code, scalar pixel
   *  kind, sizeof(T), the component count, ITK's name of the component type, no pixel-type name. */
  template <typename T>
  PixelType ScalarPixelTypeOf(std::size_t components = 1)
  {
    constexpr itk::IOComponentEnum code = ScalarComponentCode<T>();
    static_assert(code != itk::IOComponentEnum::UNKNOWNCOMPONENTTYPE, "not a scalar pixel type");
    return PixelType(code, itk::IOPixelEnum::SCALAR, sizeof(T), components, itk::ImageIOBase::GetComponentTypeAsString(code), "");
  }

  /** `value` as a pixel value of type T: integer types truncate toward zero, a value beyond the range
   *  of T becomes its extreme instead of an undefined conversion, and NaN becomes 0 in an integer
   *  type. A double passes unchanged. */
  template <typename T>
  T ToPixelValue(double value)
  {
    if constexpr (std::is_same_v<T, double>)
      return value;
    else
    {
      if (std::isnan(value))
        return std::is_integral_v<T> ? T(0) : static_cast<T>(value);
      if (value <= static_cast<double>(std::numeric_limits<T>::lowest()))
        return std::numeric_limits<T>::lowest();
      if (value >= static_cast<double>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
      return static_cast<T>(value);
    }
  }
} // namespace vexo

/** Expands `step(T, D)` for the eight scalar types in dimension D: explicit instances of a typed step. */
#define VEXO_FOR_SCALAR_TYPES(step, D) \
  step(char, D)                        \
  step(unsigned char, D)               \
  step(short, D)                       \
  step(unsigned short, D)              \
  step(int, D)                         \
  step(unsigned int, D)                \
  step(float, D)                       \
  step(double, D)

#endif
