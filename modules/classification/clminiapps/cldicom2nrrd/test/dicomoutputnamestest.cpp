// The file names VexoCLDicom2Nrrd derives from its output path, in process.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dicomoutputnames.h"

namespace
{
  namespace conversion = vexo::dicomconversion;

  TEST(DicomOutputNames, SplitAtTheLastSlashAndTheFirstDotOfTheFileName)
  {
    struct Case
    {
      const char *output;
      const char *folder;
      const char *baseName;
      const char *extension;
      const char *first;
      const char *second;
    };
    const Case cases[] = {
      {"out/ct.nrrd", "out", "ct", ".nrrd", "out/ct.nrrd", "out/ct_1.nrrd"},
      // Backslashes are slashes; the extension starts at the first dot of the file name only.
      {"out\\ct.nii.gz", "out", "ct", ".nii.gz", "out/ct.nii.gz", "out/ct_1.nii.gz"},
      {"a.b/c\\scan.v2.nrrd", "a.b/c", "scan", ".v2.nrrd", "a.b/c/scan.v2.nrrd", "a.b/c/scan_1.v2.nrrd"},
      // No folder: the working folder, never the root.
      {"ct.nrrd", "", "ct", ".nrrd", "ct.nrrd", "ct_1.nrrd"},
      // The root keeps one slash; doubled slashes collapse.
      {"/ct.nrrd", "/", "ct", ".nrrd", "/ct.nrrd", "/ct_1.nrrd"},
      {"out//deep\\\\ct.mha", "out/deep", "ct", ".mha", "out/deep/ct.mha", "out/deep/ct_1.mha"},
      // A drive letter is a folder named "C:" here.
      {"C:\\ct.nrrd", "C:", "ct", ".nrrd", "C:/ct.nrrd", "C:/ct_1.nrrd"},
      {"out/ct", "out", "ct", "", "out/ct", "out/ct_1"},
      // A trailing slash is dropped: the last folder becomes the base name.
      {"out/ct/", "out", "ct", "", "out/ct", "out/ct_1"},
    };
    for (const Case &c : cases)
    {
      SCOPED_TRACE(c.output);
      const conversion::OutputNames names = conversion::SplitOutputPath(c.output);
      EXPECT_EQ(c.folder, names.folder);
      EXPECT_EQ(c.baseName, names.baseName);
      EXPECT_EQ(c.extension, names.extension);
      EXPECT_EQ(c.first, conversion::ItemPath(names, 0));
      EXPECT_EQ(c.second, conversion::ItemPath(names, 1));
    }
    EXPECT_EQ("out/ct_12.nrrd", conversion::ItemPath(conversion::SplitOutputPath("out/ct.nrrd"), 12));
  }

  TEST(DicomOutputNames, ALeadingTildeIsTheHomeFolder)
  {
    const char *home = std::getenv("HOME");
    if (home == nullptr || std::string(home).empty() || std::string(home) == "/")
      GTEST_SKIP() << "no home folder";
    const conversion::OutputNames names = conversion::SplitOutputPath("~/scans/ct.nrrd");
    EXPECT_EQ(std::string(home) + "/scans", names.folder);
    EXPECT_EQ(std::string(home) + "/scans/ct.nrrd", conversion::ItemPath(names, 0));
  }
} // namespace
