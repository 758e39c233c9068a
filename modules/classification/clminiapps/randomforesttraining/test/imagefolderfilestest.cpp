// The listing of an input folder's files by a selection of wildcard patterns.

#include "imagefolderfiles.h"

#include <gtest/gtest.h>

#include <fstream>

#include "vexoprogramframe.h"
#include "vexoprogramtesthelpers.h"

namespace
{
  namespace fs = std::filesystem;
  using vexo::imagefolder::ListMatchingFiles;
  using vexo::imagefolder::SplitSelection;
  using Names = std::vector<std::string>;

  // Two blanks in a row leave an empty pattern between them, and an empty selection gives one
  // empty pattern. The listing has to cope with both.
  TEST(ImageFolderFiles, TheSelectionIsSplitAtEverySingleBlank)
  {
    EXPECT_EQ(SplitSelection("*.nrrd"), (Names{"*.nrrd"}));
    EXPECT_EQ(SplitSelection("*.nrrd *.vtk *test*"), (Names{"*.nrrd", "*.vtk", "*test*"}));
    EXPECT_EQ(SplitSelection("a  b"), (Names{"a", "", "b"}));
    EXPECT_EQ(SplitSelection(""), (Names{""}));
  }

  // One folder content serves all selections, so each case differs only in its patterns.
  TEST(ImageFolderFiles, ListsMatchingPlainFilesByNameIgnoringCase)
  {
    vexotest::ScratchFolder scratch("imagefolderfiles");
    const fs::path &folder = scratch.Path();
    // "b.Nrrd" and "B.nrrd" are two files only where the file system tells letter case apart.
    // Elsewhere they would be one, and the expected lists would not hold.
    for (const char *name : {"f2.nrrd", "F3.NRRD", "f1.nrrd", "notes.txt", ".hidden.nrrd", "b.Nrrd", "B.nrrd"})
      std::ofstream(folder / name) << "x";
    fs::create_directory(folder / "folder.nrrd");
    fs::create_symlink(folder / "f1.nrrd", folder / "link.nrrd");

    const struct
    {
      const char *selection;
      Names files;
    } cases[] = {
      // Hidden files and folders never; links to files do. "B.nrrd" and "b.Nrrd" tie without case: byte order.
      {"*.nrrd", {"B.nrrd", "b.Nrrd", "f1.nrrd", "f2.nrrd", "F3.NRRD", "link.nrrd"}},
      {"*.txt *.NRRD", {"B.nrrd", "b.Nrrd", "f1.nrrd", "f2.nrrd", "F3.NRRD", "link.nrrd", "notes.txt"}},
      {"f?.nrrd", {"f1.nrrd", "f2.nrrd", "F3.NRRD"}},
      {"[F]2*", {"f2.nrrd"}},
      {"*.vtk", {}},
      {"", {}},
      {"notes.txt  notes.txt", {"notes.txt"}},
    };
    // All cases share this line, so the selection is printed to tell which one failed. A file
    // matched by two patterns is still expected only once.
    for (const auto &c : cases)
      EXPECT_EQ(ListMatchingFiles(folder, SplitSelection(c.selection)), c.files) << '"' << c.selection << '"';
  }

  TEST(ImageFolderFiles, AFolderOptionNamesAnExistingFolder)
  {
    vexotest::ScratchFolder scratch("imagefolderfiles");
    std::ofstream(scratch.Path() / "file") << "x";
    // ExistingFolder returns the text as given, and fs::path compares "in" and "in/" as different,
    // so the expected path needs the slash too.
    EXPECT_EQ(vexo::imagefolder::ExistingFolder(scratch.Path().string() + "/", "inputdir"), fs::path(scratch.Path().string() + "/"));
    EXPECT_THROW(vexo::imagefolder::ExistingFolder((scratch.Path() / "file").string(), "inputdir"), vexo::ProgramFailure);
    EXPECT_THROW(vexo::imagefolder::ExistingFolder((scratch.Path() / "missing").string(), "inputdir"), vexo::ProgramFailure);
    EXPECT_THROW(vexo::imagefolder::ExistingFolder("", "inputdir"), vexo::ProgramFailure);
  }
} // namespace
