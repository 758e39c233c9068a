#ifndef VEXOREADSINGLEVOXEL_H
#define VEXOREADSINGLEVOXEL_H

#include <cstdint>
#include <type_traits>
#include <utility>

#include "vexocoreimage.h"
#include "vexoimagepixelaccessor.h"

namespace vexo
{
  /** Access option that the shape features pass to the voxel read accessor. */
  constexpr int ReadSingleVoxelAccessOptions = 4;

  /**
   * Reads component `component` of the voxel (x, y, z) of a three-dimensional image as a double,
   * through a read accessor of element type T on `item` (the image's volume 0 of channel 0 when
   * null), stores it in `value` and returns it. `pixelType` is not read. Throws vexo::Exception when
   * the item is not three-dimensional or the image's components are not of type T; the index is not
   * checked. Opens an accessor per call: a walk over many voxels holds one accessor instead.
   */
  template <typename T>
  double ReadSingleVoxel(PixelType /*pixelType*/,
                         Image::Pointer image,
                         const ImageDataItem *item,
                         std::int64_t x,
                         std::int64_t y,
                         std::int64_t z,
                         double &value,
                         unsigned int component = 0)
  {
    ImageDataItem::Pointer volume;
    if (item == nullptr)
    {
      volume = image->GetVolumeData(0, 0);
      item = volume.GetPointer();
    }
    const ImagePixelReadAccessor<T, 3> accessor(image.GetPointer(), item, ReadSingleVoxelAccessOptions);
    itk::Index<3> index;
    index[0] = x;
    index[1] = y;
    index[2] = z;
    value = static_cast<double>(accessor.GetPixelComponentByIndex(index, component));
    return value;
  }

  /** Calls f with a value of the element type that a voxel read uses for the component type of
   *  `type`: the type itself for char, unsigned char, short, unsigned short, int, unsigned int,
   *  long, unsigned long, float and double, and double for any other. */
  template <typename F>
  decltype(auto) WithVoxelElementType(const PixelType &type, F &&f)
  {
    switch (type.GetComponentType())
    {
      case itk::IOComponentEnum::CHAR:
        return std::forward<F>(f)(static_cast<char>(0));
      case itk::IOComponentEnum::UCHAR:
        return std::forward<F>(f)(static_cast<unsigned char>(0));
      case itk::IOComponentEnum::SHORT:
        return std::forward<F>(f)(static_cast<short>(0));
      case itk::IOComponentEnum::USHORT:
        return std::forward<F>(f)(static_cast<unsigned short>(0));
      case itk::IOComponentEnum::INT:
        return std::forward<F>(f)(static_cast<int>(0));
      case itk::IOComponentEnum::UINT:
        return std::forward<F>(f)(static_cast<unsigned int>(0));
      case itk::IOComponentEnum::LONG:
        return std::forward<F>(f)(static_cast<long>(0));
      case itk::IOComponentEnum::ULONG:
        return std::forward<F>(f)(static_cast<unsigned long>(0));
      case itk::IOComponentEnum::FLOAT:
        return std::forward<F>(f)(static_cast<float>(0));
      default:
        return std::forward<F>(f)(static_cast<double>(0));
    }
  }
} // namespace vexo

#endif
