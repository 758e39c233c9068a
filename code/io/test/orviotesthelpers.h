#ifndef ORVIOTESTHELPERS_H
#define ORVIOTESTHELPERS_H

// Images written for the tests of the image readers, and what their exceptions must hold.

#include "orvexceptionobject.h"

#include <itkImage.h>
#include <itkImageFileWriter.h>
#include <itkImageRegionConstIterator.h>
#include <itkImageRegionIteratorWithIndex.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

namespace orviotest
{
  namespace fs = std::filesystem;

  /** An image of `size` whose voxel at index (x, y, z) holds first + x + 10 y + 20 z. */
  template <class T, unsigned int D>
  typename itk::Image<T, D>::Pointer MakeImage(const itk::Size<D> &size, T first = 0)
  {
    using ImageType = itk::Image<T, D>;
    auto image = ImageType::New();
    image->SetRegions(size);
    image->Allocate();
    for (itk::ImageRegionIteratorWithIndex<ImageType> it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
    {
      double value = static_cast<double>(first);
      for (unsigned int i = 0; i < D; ++i)
        value += (i == 0 ? 1 : 10 * i) * static_cast<double>(it.GetIndex()[i]);
      it.Set(static_cast<T>(value));
    }
    return image;
  }

  /** Writes `image` with the image I/O ITK's factories choose for the name. */
  template <class ImageType>
  void WriteTestImage(const ImageType *image, const fs::path &path)
  {
    auto writer = itk::ImageFileWriter<ImageType>::New();
    writer->SetInput(image);
    writer->SetFileName(path.string());
    writer->Update();
  }

  /** The smallest and largest voxel of an image. */
  template <class ImageType>
  std::pair<double, double> Extremes(const ImageType *image)
  {
    std::pair<double, double> extremes(1e300, -1e300);
    for (itk::ImageRegionConstIterator<ImageType> it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
    {
      extremes.first = std::min<double>(extremes.first, it.Get());
      extremes.second = std::max<double>(extremes.second, it.Get());
    }
    return extremes;
  }

  /** The description of the framework's exception that `run` throws ("" when it throws none). */
  inline std::string FrameworkError(const std::function<void()> &run)
  {
    try
    {
      run();
    }
    catch (const orv::core::ExceptionObject &error)
    {
      return error.GetDescription();
    }
    catch (const std::exception &error)
    {
      ADD_FAILURE() << "not the framework's exception: " << error.what();
      return error.what();
    }
    ADD_FAILURE() << "no exception";
    return "";
  }

  /** The description's text after the thrower: "Exception: " + class + "(" + address + "): " + text,
   *  matched by prefix since the address varies. Empty when the description has another form. */
  inline std::string TextAfterThrower(const std::string &description, const std::string &className)
  {
    const std::string prefix = "Exception: " + className + "(";
    const auto end = description.find("): ");
    if (description.compare(0, prefix.size(), prefix) != 0 || end == std::string::npos)
      return "";
    return description.substr(end + 3);
  }
} // namespace orviotest

#endif
