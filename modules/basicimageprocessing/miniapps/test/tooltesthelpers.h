/*
 * Gives tests a way to put small scalar images on disk, start a program on them and look at what
 * it leaves behind. WriteCube makes up voxel values and hands them to WriteImage; ReadImage goes
 * the other way and turns the voxels into doubles, so one kind of comparison serves the pixel
 * types it handles. ToolTest supplies the folder: its SetUp creates the subfolders that In and Out
 * point into, and Run starts a program with that folder as its root.
 */
#ifndef TOOLTESTHELPERS_H
#define TOOLTESTHELPERS_H

// Small images written and read through the toolkit's file facade, and a folder for the runs of the
// built tools.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "vexocoreimage.h"
#include "vexogeometry.h"
#include "vexoioutil.h"
#include "vexopixeltypetraits.h"
#include "vexoprogramtesthelpers.h"

namespace tooltest
{
  namespace fs = std::filesystem;

  /** What a test reads back from an image file. */
  struct ImageFile
  {
    // Stays UNKNOWNCOMPONENTTYPE when the file held no image.
    itk::IOComponentEnum component = itk::IOComponentEnum::UNKNOWNCOMPONENTTYPE;
    // One entry per image dimension, whereas origin and spacing hold three axes whatever the
    // dimension.
    std::vector<unsigned int> sizes;
    std::array<double, 3> origin{};
    std::array<double, 3> spacing{};
    std::vector<double> values;
  };

  // Replaces what `values` held. T must match the image's component type, because the cast from
  // the raw buffer is unchecked. Only one volume's worth of voxels is copied, so later time steps
  // are left out.
  template <typename T>
  void AppendValues(const vexo::Image &image, std::vector<double> &values)
  {
    const T *data = static_cast<const T *>(image.GetChannelData()->GetData());
    values.assign(data, data + image.GetNumberOfVoxelsPerVolume());
  }

  inline ImageFile ReadImage(const fs::path &path)
  {
    const auto loaded = vexo::IOUtil::Load(path.string());
    // at(0) throws when nothing was loaded. The raw pointer is valid only as long as `loaded`
    // keeps the object alive.
    const auto *image = dynamic_cast<const vexo::Image *>(loaded.at(0).GetPointer());
    ImageFile file;
    if (image == nullptr)
    {
      // ADD_FAILURE marks the test as failed but does not leave the function, so the default
      // ImageFile has to be returned explicitly.
      ADD_FAILURE() << path << " holds no image";
      return file;
    }
    file.component = image->GetPixelType().GetComponentType();
    file.sizes.assign(image->GetDimensions(), image->GetDimensions() + image->GetDimension());
    const vexo::BaseGeometry *geometry = image->GetGeometry();
    for (unsigned int i = 0; i < 3; ++i)
    {
      file.origin[i] = geometry->GetOrigin()[i];
      file.spacing[i] = geometry->GetSpacing()[i];
    }
    using C = itk::IOComponentEnum;
    // Turns the component type known at run time into the template argument of AppendValues. A
    // type without a case fails the test and leaves `values` empty, with the other fields already
    // filled.
    switch (file.component)
    {
      case C::CHAR:
        AppendValues<char>(*image, file.values);
        break;
      case C::UCHAR:
        AppendValues<unsigned char>(*image, file.values);
        break;
      case C::SHORT:
        AppendValues<short>(*image, file.values);
        break;
      case C::USHORT:
        AppendValues<unsigned short>(*image, file.values);
        break;
      case C::INT:
        AppendValues<int>(*image, file.values);
        break;
      case C::UINT:
        AppendValues<unsigned int>(*image, file.values);
        break;
      case C::FLOAT:
        AppendValues<float>(*image, file.values);
        break;
      case C::DOUBLE:
        AppendValues<double>(*image, file.values);
        break;
      default:
        ADD_FAILURE() << path << " has a pixel type the tests do not read";
    }
    return file;
  }

  /** An image of pixel type T with the given sizes (first axis fastest) and values; origin and spacing
   *  of the first three axes. */
  template <typename T>
  void WriteImage(const fs::path &path,
                  const std::vector<unsigned int> &sizes,
                  const std::vector<T> &values,
                  const std::array<double, 3> &origin = {0, 0, 0},
                  const std::array<double, 3> &spacing = {1, 1, 1})
  {
    auto image = vexo::Image::New();
    image->InitializeLayout(vexo::ScalarPixelTypeOf<T>(), static_cast<unsigned int>(sizes.size()), sizes.data());
    std::vector<T> voxels = values;
    // Fits the buffer to the layout, so that the import cannot read past its end: three values for
    // a 2x2x2 image are followed by five zeros, and surplus values are cut off.
    voxels.resize(image->GetNumberOfVoxelsPerVolume() * image->GetTimeSteps());
    // The image gets its own copy, since `voxels` is a local buffer.
    image->ImportBuffer(voxels.data(), vexo::Image::CopyMemory);
    vexo::BaseGeometry *geometry = image->GetGeometry();
    vexo::Point3D point;
    vexo::Vector3D step;
    for (unsigned int i = 0; i < 3; ++i)
    {
      point[i] = origin[i];
      step[i] = spacing[i];
    }
    geometry->SetSpacing(step);
    geometry->SetOrigin(point);
    vexo::IOUtil::Save(image, path.string());
  }

  /** A cube of `side` voxels holding 0, 1, 2, ... modulo 97. */
  template <typename T>
  void WriteCube(const fs::path &path, unsigned int side, unsigned int dimension = 3, const std::array<double, 3> &origin = {0, 0, 0})
  {
    std::vector<unsigned int> sizes(dimension, side);
    std::size_t count = 1;
    for (unsigned int size : sizes)
      count *= size;
    std::vector<T> values(count);
    // The remainder is at most 96, which fits even a signed char. With side 5 in 3-D there are 125
    // voxels: index 96 holds 96, index 97 starts again at 0 and the last one, index 124, holds 27.
    for (std::size_t i = 0; i < count; ++i)
      values[i] = static_cast<T>(i % 97);
    WriteImage<T>(path, sizes, values, origin);
  }

  /** Every file below a folder with its content. */
  inline std::map<std::string, std::string> Snapshot(const fs::path &folder)
  {
    // Keys are paths relative to the folder, and the map sorts them, so two snapshots compare
    // equal whatever order the directory is walked in.
    std::map<std::string, std::string> files;
    for (const auto &entry : fs::recursive_directory_iterator(folder))
      files[fs::relative(entry.path(), folder).string()] = entry.is_regular_file() ? vexotest::ReadFile(entry.path()) : "(folder)";
    return files;
  }

  /** Runs the tools in a scratch folder: inputs in "in/", outputs in "out/"; the runs' standard
   *  output and error files lie beside them. */
  class ToolTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      fs::create_directories(m_Root / "in");
      fs::create_directories(m_Root / "out");
    }

    vexotest::ProgramRun Run(const std::string &program, const std::vector<std::string> &arguments) const
    {
      return vexotest::RunProgram(m_Root, program, arguments);
    }

    fs::path In(const std::string &name) const { return m_Root / "in" / name; }
    fs::path Out(const std::string &name) const { return m_Root / "out" / name; }

    // Must be declared before m_Root, which is initialised from it; members are initialised in the
    // order of declaration.
    vexotest::ScratchFolder m_Scratch{"basictools-test"};
    fs::path m_Root = m_Scratch.Path();
  };
} // namespace tooltest

#endif
