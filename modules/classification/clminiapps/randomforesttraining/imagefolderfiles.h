#ifndef IMAGEFOLDERFILES_H
#define IMAGEFOLDERFILES_H

// The input and output folders of the image-folder classification programs, and the files of an
// input folder that a selection picks.

#include <filesystem>
#include <string>
#include <vector>

namespace vexo::imagefolder
{
  /** The wildcard patterns of a selection text: the parts between single blanks, empty parts kept
   *  ("*.nrrd  *.vtk" gives "*.nrrd", "" and "*.vtk"; an empty pattern matches no file). */
  std::vector<std::string> SplitSelection(const std::string &selection);

  /** The names of the plain files of `folder` (symbolic links to plain files count; hidden files,
   *  whose names start with ".", do not) that match any pattern, letter case ignored, in name order
   *  ignoring case (names equal but for case in byte order). Patterns take "*", "?" and "[...]". */
  std::vector<std::string> ListMatchingFiles(const std::filesystem::path &folder, const std::vector<std::string> &patterns);

  /** The folder named by the option's value; "in" and "in/" are one folder. vexo::ProgramFailure
   *  naming the option when it does not exist or is something else ("\"in\" is not a folder (a
   *  regular file)", in the words of vexo::CheckFolder). */
  std::filesystem::path ExistingFolder(const std::string &text, const std::string &option);
} // namespace vexo::imagefolder

#endif
