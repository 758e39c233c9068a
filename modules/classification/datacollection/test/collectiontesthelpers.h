#ifndef COLLECTIONTESTHELPERS_H
#define COLLECTIONTESTHELPERS_H

// Small collections built in code: 3-D images of a few voxels and trees of named items.

#include <itkImage.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "vexodatacollection.h"
#include "vexoimageaccessor.h"
#include "vexoimagebridgeinstances.h"
#include "vexoioutil.h"

namespace vexotest
{
  /** An itk::Image<T,3> of `size`, voxels `values` in buffer order (first axis fastest); a single
   *  value fills the image, no value leaves it 0. */
  template <typename T>
  typename itk::Image<T, 3>::Pointer MakeItkImage(itk::Size<3> size, std::vector<T> values = {})
  {
    auto image = itk::Image<T, 3>::New();
    image->SetRegions(size);
    image->Allocate(true);
    const std::size_t count = image->GetLargestPossibleRegion().GetNumberOfPixels();
    T *buffer = image->GetBufferPointer();
    for (std::size_t i = 0; i < count && !values.empty(); ++i)
      buffer[i] = values.size() == 1 ? values[0] : values.at(i);
    return image;
  }

  /** The same voxels as a toolkit image. */
  template <typename T>
  vexo::Image::Pointer MakeToolkitImage(itk::Size<3> size, std::vector<T> values = {})
  {
    vexo::Image::Pointer image;
    vexo::ItkImageToVexoImage(MakeItkImage<T>(size, std::move(values)).GetPointer(), image);
    return image;
  }

  using Items = std::vector<std::pair<std::string, itk::DataObject::Pointer>>;

  /** A collection holding `items` in order, with empty file paths. */
  inline vexo::DataCollection::Pointer MakeCollection(const Items &items, const std::string &name = "")
  {
    auto collection = vexo::DataCollection::New();
    collection->SetName(name);
    for (const auto &item : items)
      collection->AddData(item.second, item.first, "");
    return collection;
  }

  /** The voxels, in buffer order, of the itk::Image<T,3> stored under `name`. */
  template <typename T>
  std::vector<T> VoxelsOf(vexo::DataCollection *collection, const std::string &name)
  {
    auto *image = dynamic_cast<itk::Image<T, 3> *>(collection->GetData(name).GetPointer());
    if (image == nullptr)
      return {};
    const T *buffer = image->GetBufferPointer();
    return std::vector<T>(buffer, buffer + image->GetLargestPossibleRegion().GetNumberOfPixels());
  }

  /** The sub-collection stored under `name`. */
  inline vexo::DataCollection *Sub(vexo::DataCollection *collection, const std::string &name)
  {
    return dynamic_cast<vexo::DataCollection *>(collection->GetData(name).GetPointer());
  }

  /** The voxels of a toolkit image of doubles, in buffer order. */
  inline std::vector<double> ToolkitVoxels(itk::DataObject *data)
  {
    auto *image = dynamic_cast<vexo::Image *>(data);
    if (image == nullptr)
      return {};
    vexo::ImageReadAccessor read(image);
    const auto *values = static_cast<const double *>(read.GetData());
    return std::vector<double>(values, values + image->GetNumberOfVoxelsPerVolume());
  }

  /** Saves a 2x1x1 image of doubles as `path` (folders made as needed). */
  inline void SaveImage(const std::filesystem::path &path, std::vector<double> values)
  {
    std::filesystem::create_directories(path.parent_path());
    vexo::IOUtil::Save(MakeToolkitImage<double>({{2, 1, 1}}, std::move(values)), path.string());
  }

  inline void WriteText(const std::filesystem::path &path, const std::string &text) { std::ofstream(path, std::ios::binary) << text; }

  /** The paths below `folder`, relative to it, sorted; symbolic links are listed, not followed. */
  inline std::vector<std::string> Listing(const std::filesystem::path &folder)
  {
    std::vector<std::string> entries;
    if (!std::filesystem::exists(folder))
      return entries;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder))
      entries.push_back(entry.path().lexically_relative(folder).generic_string());
    std::sort(entries.begin(), entries.end());
    return entries;
  }
} // namespace vexotest

#endif
