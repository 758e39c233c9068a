#ifndef SHAPETESTHELPERS_H
#define SHAPETESTHELPERS_H

// Volumes for the tests of the shape features: blocks and balls on small grids.

#include <itkImage.h>
#include <itkImageRegionIteratorWithIndex.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vexofeaturevaluelist.h"
#include "vexoimagecast.h"
#include "vexopixeltypetraits.h"

namespace shapetest
{
  /** A 3-D toolkit image of pixel type T with the given size, spacing and origin whose voxel at
   *  (x, y, z) is value(x, y, z) converted to T. */
  template <typename T>
  vexo::Image::Pointer Volume(const std::array<unsigned int, 3> &size,
                              const std::function<double(int, int, int)> &value,
                              const std::array<double, 3> &spacing = {1.0, 1.0, 1.0},
                              const std::array<double, 3> &origin = {0.0, 0.0, 0.0})
  {
    using ImageType = itk::Image<T, 3>;
    auto image = ImageType::New();
    typename ImageType::SizeType itkSize;
    typename ImageType::SpacingType itkSpacing;
    typename ImageType::PointType itkOrigin;
    for (unsigned int i = 0; i < 3; ++i)
    {
      itkSize[i] = size[i];
      itkSpacing[i] = spacing[i];
      itkOrigin[i] = origin[i];
    }
    image->SetRegions(itkSize);
    image->SetSpacing(itkSpacing);
    image->SetOrigin(itkOrigin);
    image->Allocate();
    for (itk::ImageRegionIteratorWithIndex<ImageType> it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
    {
      const auto &index = it.GetIndex();
      it.Set(static_cast<T>(value(static_cast<int>(index[0]), static_cast<int>(index[1]), static_cast<int>(index[2]))));
    }
    vexo::Image::Pointer result;
    vexo::ItkImageToVexoImage(image.GetPointer(), result);
    return result;
  }

  /** A zero-filled image of any pixel type, for the types that ITK views do not cover. */
  inline vexo::Image::Pointer ZeroImage(const vexo::PixelType &type, std::vector<unsigned int> dims)
  {
    auto image = vexo::Image::New();
    image->InitializeLayout(type, static_cast<unsigned int>(dims.size()), dims.data());
    return image;
  }

  /** 1 inside the block of voxels [low, low + size) on each axis, 0 elsewhere. */
  inline std::function<double(int, int, int)> Block(std::array<int, 3> low, std::array<int, 3> size)
  {
    return [=](int x, int y, int z) {
      const int at[3] = {x, y, z};
      for (int i = 0; i < 3; ++i)
        if (at[i] < low[i] || at[i] >= low[i] + size[i])
          return 0.0;
      return 1.0;
    };
  }

  /** 1 within `radius` voxels of the voxel `centre`, 0 elsewhere. */
  inline std::function<double(int, int, int)> Ball(int centre, double radius)
  {
    return [=](int x, int y, int z) {
      const double dx = x - centre, dy = y - centre, dz = z - centre;
      return dx * dx + dy * dy + dz * dz <= radius * radius ? 1.0 : 0.0;
    };
  }

  inline std::function<double(int, int, int)> Constant(double value)
  {
    return [=](int, int, int) { return value; };
  }

  /** The value of the entry named `name`; a missing name fails the test. */
  inline double Value(const vexo::FeatureValueList &features, const std::string &name)
  {
    for (const auto &feature : features)
      if (feature.first == name)
        return feature.second;
    ADD_FAILURE() << "no feature " << name;
    return std::nan("");
  }
} // namespace shapetest

#endif
