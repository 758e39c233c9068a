#ifndef SMALLTOOLTESTHELPERS_H
#define SMALLTOOLTESTHELPERS_H

// Shared by the end-to-end tests of the four small tools (empty-voxel removal, STAPLE, DICOM
// conversion, random sampling): images and DICOM folders written and read with ITK, a snapshot of
// a folder, and a fixture that runs a built program in a folder of its own. ITK's file templates
// are compiled once, in smalltooltesthelpers.cpp.

#include <itkCommonEnums.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "vexoprogramtesthelpers.h"

namespace smalltooltest
{
  namespace fs = std::filesystem;
  using Arguments = std::vector<std::string>;

  /** Writes an image of D dimensions with the given voxels (x fastest), spacing and origin on every
   *  axis and a direction (row by row; empty for the identity). Compiled for unsigned char, short,
   *  int, unsigned int and float in 3-D, unsigned char, short and float in 2-D and unsigned char in
   *  4-D. */
  template <typename T, unsigned int D>
  void WriteImage(const fs::path &path,
                  const std::array<unsigned int, D> &size,
                  const std::vector<T> &values,
                  double spacing = 1.0,
                  double origin = 0.0,
                  const std::vector<double> &direction = {});

  /** Writes a 3-D RGB image of unsigned char components, every voxel (10, 20, 30). */
  void WriteRgbImage(const fs::path &path, const std::array<unsigned int, 3> &size);

  /** What a test checks of an image file, read as double: the stored component type, the sizes,
   *  the geometry (direction row by row) and the voxels. */
  struct ImageFile
  {
    itk::IOComponentEnum component = itk::IOComponentEnum::UNKNOWNCOMPONENTTYPE;
    std::vector<unsigned int> size;
    std::vector<double> spacing;
    std::vector<double> origin;
    std::vector<double> direction;
    std::vector<double> values;
  };

  /** The file as an image of D dimensions; compiled for 2-D and 3-D. */
  template <unsigned int D>
  ImageFile ReadImage(const fs::path &path);

  /** Two DICOM series of 4 x 3 x 5 voxels in `folder` (prefixes "a" and "b", values from 100 and
   *  from 1000 on, each series' UIDs under `uidRoot`); returns the voxels of each series. */
  std::vector<std::vector<double>> WriteTwoDicomSeries(const fs::path &folder, const std::string &uidRoot);

  /** The damaged and malicious files of the file I/O's tests written into `folder`; returns the
   *  folder among them that holds one damaged DICOM file. */
  fs::path WriteFolderWithADamagedDicomFile(const fs::path &folder);

  /** A legacy VTK surface: the unit square in z = 0 as the triangles (0 1 2) and (0 2 3). */
  constexpr const char *SquareSurfaceFile = "# vtk DataFile Version 3.0\nsquare\nASCII\nDATASET POLYDATA\n"
                                            "POINTS 4 float\n0 0 0 1 0 0 1 1 0 0 1 0\nPOLYGONS 2 8\n3 0 1 2\n3 0 2 3\n";

  /** A planar figure: the triangle (0.5 0.5) (5 0.5) (0.5 5) on the plane z = 3 of the x and y axes. */
  constexpr const char *TriangleFigureFile = "<planarfigure version=\"1\"><plane><origin x=\"0\" y=\"0\" z=\"3\"/><axis x=\"1\" y=\"0\" z=\"0\"/>"
                                             "<axis x=\"0\" y=\"1\" z=\"0\"/></plane><polygon><point u=\"0.5\" v=\"0.5\"/><point u=\"5\" v=\"0.5\"/>"
                                             "<point u=\"0.5\" v=\"5\"/></polygon></planarfigure>\n";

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

  /** Writes `file` until its file system is full. */
  inline void FillDisk(const fs::path &file)
  {
    std::FILE *filler = std::fopen(file.c_str(), "wb");
    ASSERT_NE(nullptr, filler) << file;
    const std::string block(4096, 'x');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0)
    {
    }
    std::fclose(filler);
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
    /** Runs a case of an error table: exit 1, `fragment` on standard error, and no file of the
     *  folder added, removed or changed. */
    void ExpectCleanFailure(const char *program, const Arguments &arguments, const std::string &fragment) const
    {
      const auto before = Snapshot(Root());
      const auto run = Run(program, arguments);
      EXPECT_EQ(1, run.exitCode) << Joined(arguments) << "\n" << run.err;
      EXPECT_NE(std::string::npos, run.err.find(fragment)) << Joined(arguments) << "\nexpected: " << fragment << "\nstderr: " << run.err;
      EXPECT_EQ("", Changes(before, Snapshot(Root()))) << Joined(arguments);
    }
    const fs::path &Root() const { return m_Folder.Path(); }

    vexotest::ScratchFolder m_Folder{"vexo-smalltools"};
    bool m_Folders = fs::create_directory(m_Folder.Path() / "in") && fs::create_directory(m_Folder.Path() / "out");
  };
} // namespace smalltooltest

#endif
