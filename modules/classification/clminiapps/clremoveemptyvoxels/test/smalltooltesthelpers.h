#ifndef SMALLTOOLTESTHELPERS_H
#define SMALLTOOLTESTHELPERS_H

// Shared by the end-to-end tests of the four small tools (empty-voxel removal, STAPLE, DICOM
// conversion, random sampling): images written and read with ITK, a snapshot of a folder, and a
// fixture that runs a built program in a folder of its own.

#include <itkImage.h>
#include <itkImageFileReader.h>
#include <itkImageFileWriter.h>
#include <itkImageIOFactory.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "vexoprogramtesthelpers.h"

namespace smalltooltest
{
  namespace fs = std::filesystem;
  using Arguments = std::vector<std::string>;

  /** Writes an image of D dimensions with the given voxels (x fastest), spacing and origin. */
  template <typename T, unsigned int D>
  void WriteImage(const fs::path &path,
                  const itk::Size<D> &size,
                  const std::vector<T> &values,
                  double spacing = 1.0,
                  double origin = 0.0,
                  const typename itk::Image<T, D>::DirectionType *direction = nullptr)
  {
    auto image = itk::Image<T, D>::New();
    image->SetRegions(size);
    image->Allocate();
    std::copy(values.begin(), values.end(), image->GetBufferPointer());
    image->SetSpacing(spacing);
    typename itk::Image<T, D>::PointType point;
    point.Fill(origin);
    image->SetOrigin(point);
    if (direction != nullptr)
      image->SetDirection(*direction);
    auto writer = itk::ImageFileWriter<itk::Image<T, D>>::New();
    writer->SetInput(image);
    writer->SetFileName(path.string());
    writer->Update();
  }

  /** What a test checks of an image file: its stored component type, sizes, geometry and voxels. */
  template <unsigned int D = 3>
  struct ImageFile
  {
    itk::IOComponentEnum component = itk::IOComponentEnum::UNKNOWNCOMPONENTTYPE;
    typename itk::Image<double, D>::Pointer image;

    std::vector<double> Values() const
    {
      const double *data = image->GetBufferPointer();
      return std::vector<double>(data, data + image->GetLargestPossibleRegion().GetNumberOfPixels());
    }
    itk::Size<D> Size() const { return image->GetLargestPossibleRegion().GetSize(); }
  };

  template <unsigned int D = 3>
  ImageFile<D> ReadImage(const fs::path &path)
  {
    ImageFile<D> file;
    auto io = itk::ImageIOFactory::CreateImageIO(path.c_str(), itk::IOFileModeEnum::ReadMode);
    if (io.IsNull())
    {
      ADD_FAILURE() << "no ITK reader for " << path;
      return file;
    }
    io->SetFileName(path.string());
    io->ReadImageInformation();
    file.component = io->GetComponentType();
    auto reader = itk::ImageFileReader<itk::Image<double, D>>::New();
    reader->SetFileName(path.string());
    reader->Update();
    file.image = reader->GetOutput();
    return file;
  }

  /** Every file under `folder` (the runs' stdout.txt and stderr.txt aside) with its content. */
  inline std::map<std::string, std::string> Snapshot(const fs::path &folder)
  {
    std::map<std::string, std::string> files;
    if (!fs::exists(folder))
      return files;
    for (const auto &entry : fs::recursive_directory_iterator(folder))
    {
      const std::string name = fs::relative(entry.path(), folder).string();
      if (name == "stdout.txt" || name == "stderr.txt")
        continue;
      files[name] = entry.is_regular_file() ? vexotest::ReadFile(entry.path()) : std::string("<folder>");
    }
    return files;
  }

  /** The names that differ between two snapshots ("+" added, "-" removed, "*" changed); empty when
   *  none does. */
  inline std::string Changes(const std::map<std::string, std::string> &before, const std::map<std::string, std::string> &after)
  {
    std::string changes;
    for (const auto &[name, content] : after)
    {
      const auto earlier = before.find(name);
      if (earlier == before.end())
        changes += "+" + name + " ";
      else if (earlier->second != content)
        changes += "*" + name + " ";
    }
    for (const auto &[name, content] : before)
      if (after.count(name) == 0)
        changes += "-" + name + " ";
    return changes;
  }

  inline std::string Joined(const Arguments &arguments)
  {
    std::string text;
    for (const std::string &argument : arguments)
      text += argument + " ";
    return text;
  }

  /** A scratch folder with "in/" and "out/" in which the built programs run. */
  class SmallToolTest : public ::testing::Test
  {
  protected:
    vexotest::ProgramRun Run(const char *program, const Arguments &arguments) const
    {
      return vexotest::RunProgram(m_Folder.Path(), program, arguments);
    }
    fs::path Path(const std::string &name) const { return m_Folder.Path() / name; }
    const fs::path &Root() const { return m_Folder.Path(); }

    vexotest::ScratchFolder m_Folder{"vexo-smalltools"};
    bool m_Folders = fs::create_directory(m_Folder.Path() / "in") && fs::create_directory(m_Folder.Path() / "out");
  };
} // namespace smalltooltest

#endif
