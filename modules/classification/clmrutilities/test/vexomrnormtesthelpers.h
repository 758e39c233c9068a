#ifndef VEXOMRNORMTESTHELPERS_H
#define VEXOMRNORMTESTHELPERS_H

#include <itkImage.h>
#include <itkImageRegionIterator.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "vexoimagebridgeinstances.h"
#include "vexoimagecast.h"
#include "vexoimageaccessor.h"

namespace mrnormtest
{
  /** A toolkit image of pixel type T and dimension D holding `values`, first index fastest; unit
   *  spacing and the given origin. */
  template <typename T, unsigned int D = 3>
  vexo::Image::Pointer MakeImage(const itk::Size<D> &size, const std::vector<double> &values, double origin = 0.0)
  {
    auto image = itk::Image<T, D>::New();
    image->SetRegions(size);
    typename itk::Image<T, D>::PointType point;
    point.Fill(origin);
    image->SetOrigin(point);
    image->Allocate();
    EXPECT_EQ(values.size(), image->GetLargestPossibleRegion().GetNumberOfPixels());
    auto value = values.begin();
    for (itk::ImageRegionIterator<itk::Image<T, D>> it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
      it.Set(value != values.end() ? static_cast<T>(*value++) : T(0));
    vexo::Image::Pointer result;
    vexo::ItkImageToVexoImage(image.GetPointer(), result);
    return result;
  }

  /** A line of voxels as a 3-D image (n x 1 x 1). */
  template <typename T>
  vexo::Image::Pointer MakeLine(const std::vector<double> &values, double origin = 0.0)
  {
    return MakeImage<T, 3>(itk::Size<3>{{values.size(), 1, 1}}, values, origin);
  }

  /** The voxels of a toolkit image of pixel type T, as doubles. Read through an accessor, not an ITK
   *  view, which would update a filter's output first. */
  template <typename T>
  std::vector<double> Voxels(const vexo::Image *image)
  {
    EXPECT_EQ(image->GetPixelType(0), vexo::ScalarPixelTypeOf<T>());
    vexo::ImageReadAccessor read(image);
    const auto *data = static_cast<const T *>(read.GetData());
    return std::vector<double>(data, data + image->GetNumberOfVoxelsPerVolume());
  }

  /** A copy of every byte of an image's memory (zero-filled on first access). */
  inline std::vector<unsigned char> Bytes(const vexo::Image *image)
  {
    vexo::ImageReadAccessor read(image);
    const auto *data = static_cast<const unsigned char *>(read.GetData());
    return std::vector<unsigned char>(data, data + image->GetByteSize());
  }

  /** The message of the exception that `run` throws, or "" when it throws none. */
  inline std::string MessageOf(const std::function<void()> &run)
  {
    try
    {
      run();
    }
    catch (const std::exception &error)
    {
      return error.what();
    }
    return "";
  }
} // namespace mrnormtest

#endif
