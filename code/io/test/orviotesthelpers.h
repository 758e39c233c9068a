#ifndef ORVIOTESTHELPERS_H
#define ORVIOTESTHELPERS_H

// Files written for the tests of the image readers, and what their exceptions must hold. The
// writing (ITK's file, series and DICOM templates, the damaged files) is compiled once, in
// orviotesthelpers.cpp; the tests see plain values.

#include "orvexceptionobject.h"

#include <itkImage.h>
#include <itkImageIOBase.h>
#include <itkImageRegionConstIterator.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace orviotest
{
  namespace fs = std::filesystem;

  /** Writes an image of `sizes` voxels (2 to 4 axes) with the image I/O that ITK's factories choose
   *  for the name: each component of the voxel at (x, y, z, t) holds first + x + 10 y + 20 z + 30 t,
   *  converted to the component type. More than one component makes a vector image. */
  void WriteTestImage(const fs::path &path,
                      itk::IOComponentEnum componentType,
                      const std::vector<itk::SizeValueType> &sizes,
                      double first = 0.0,
                      unsigned int components = 1);

  /** vexotest::WriteDicomSeries: a 4 x 3 x 5 volume of shorts, first + linear index, in the files
   *  prefix001.dcm to prefix005.dcm. */
  void WriteDicomSeries(const fs::path &folder, const std::string &prefix, const std::string &seriesUid, short first);

  /** vexo_hostile::WriteHostileFiles: the damaged files every reader must refuse. */
  struct HostileFile
  {
    std::string label;
    fs::path path;
  };
  std::vector<HostileFile> WriteHostileFiles(const fs::path &folder);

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
