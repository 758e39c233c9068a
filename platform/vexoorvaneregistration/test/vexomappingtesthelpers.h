#ifndef VEXOMAPPINGTESTHELPERS_H
#define VEXOMAPPINGTESTHELPERS_H

// Small images and grids of the mapping tests, built in code.

#include <gtest/gtest.h>

#include <vector>

#include "vexocoreimage.h"
#include "vexogeometry.h"
#include "vexoimagetesthelpers.h"
#include "vexopixeltypetraits.h"

namespace vexotest
{
  /** A toolkit image of T with the given sizes, voxels (first axis fastest), spacing and origin. */
  template <typename T>
  vexo::Image::Pointer MakeImage(const std::vector<unsigned int> &sizes,
                                 const std::vector<T> &voxels,
                                 const std::vector<double> &spacing,
                                 const std::vector<double> &origin)
  {
    auto image = vexo::Image::New();
    image->InitializeLayout(vexo::ScalarPixelTypeOf<T>(), static_cast<unsigned int>(sizes.size()), sizes.data());
    image->ImportBuffer(const_cast<T *>(voxels.data()), vexo::Image::CopyMemory);
    vexo::Vector3D s(1.0);
    vexo::Point3D o(0.0);
    for (std::size_t i = 0; i < spacing.size(); ++i)
    {
      s[i] = spacing[i];
      o[i] = origin[i];
    }
    image->GetGeometry(0)->SetSpacing(s);
    image->GetGeometry(0)->SetOrigin(o);
    return image;
  }

  /** A geometry of `sizes` voxels (three axes) with the given spacing and origin. */
  inline vexo::BaseGeometry::Pointer MakeGrid(const std::vector<unsigned int> &sizes,
                                              const std::vector<double> &spacing,
                                              const std::vector<double> &origin)
  {
    auto geometry = vexo::BaseGeometry::New();
    geometry->SetSpacing(vexo::Vector3D(spacing.data()));
    geometry->SetOrigin(vexo::Point3D(origin.data()));
    geometry->SetExtentInIndexUnits({sizes[0], sizes[1], sizes[2]});
    return geometry;
  }

  template <typename T>
  std::vector<T> ReadVoxels(const vexo::Image::Pointer &image)
  {
    EXPECT_TRUE(image->GetPixelType(0) == vexo::ScalarPixelTypeOf<T>());
    return ImageVoxels<T>(image);
  }
} // namespace vexotest

#endif
