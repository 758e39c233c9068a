#ifndef DRIVERTESTHELPERS_H
#define DRIVERTESTHELPERS_H

// Fixture files and table reading shared by the end-to-end tests of the feature-class test driver.

#include <itkImage.h>
#include <itkImageFileWriter.h>
#include <itkImageRegionIteratorWithIndex.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "vexoprogramtesthelpers.h"

namespace drivertest
{
  namespace fs = std::filesystem;

  template <class T, unsigned int D>
  void WriteItkImage(const fs::path &path, const itk::Image<T, D> *image)
  {
    auto writer = itk::ImageFileWriter<itk::Image<T, D>>::New();
    writer->SetInput(image);
    writer->SetFileName(path.string());
    writer->Update();
  }

  /** Writes an image of `size` whose voxels, first axis fastest, are `values`. */
  template <class T, unsigned int D>
  void WriteImage(const fs::path &path, const itk::Size<D> &size, const std::vector<T> &values)
  {
    auto image = itk::Image<T, D>::New();
    image->SetRegions(size);
    image->Allocate();
    std::copy(values.begin(), values.end(), image->GetBufferPointer());
    WriteItkImage(path, image.GetPointer());
  }

  /** Writes an image of `size` whose voxel at each index is value(index). */
  template <class T, unsigned int D, class TFunction>
  void WriteImageBy(const fs::path &path, const itk::Size<D> &size, TFunction value)
  {
    using ImageType = itk::Image<T, D>;
    auto image = ImageType::New();
    image->SetRegions(size);
    image->Allocate();
    for (itk::ImageRegionIteratorWithIndex<ImageType> it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
      it.Set(static_cast<T>(value(it.GetIndex())));
    WriteItkImage(path, image.GetPointer());
  }

  /** One table line cut at its ';' separators. */
  inline std::vector<std::string> Cells(const std::string &line)
  {
    std::vector<std::string> result;
    std::istringstream stream(line);
    for (std::string cell; std::getline(stream, cell, ';');)
      result.push_back(cell);
    return result;
  }

  /** The header line and the first value line of a table, each cut into cells. */
  struct HeaderAndRow
  {
    std::vector<std::string> header;
    std::vector<std::string> row;
  };

  inline HeaderAndRow ReadHeaderAndRow(const fs::path &table)
  {
    std::istringstream text(vexotest::ReadFile(table));
    std::string headerLine, valueLine;
    std::getline(text, headerLine);
    std::getline(text, valueLine);
    return {Cells(headerLine), Cells(valueLine)};
  }
} // namespace drivertest

#endif
