#ifndef VEXOPIXELTYPETRAITS_H
#define VEXOPIXELTYPETRAITS_H

#include <itkImageIOBase.h>

#include <cstddef>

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
} // namespace vexo

#endif
