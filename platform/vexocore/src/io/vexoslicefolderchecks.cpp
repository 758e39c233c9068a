// The folder check of the formats whose ITK readers gather a series from the file's folder: the
// readers built on ITK's IPLCommonImageIO (GE Signa 4 and 5, GE Advantage Windows, Siemens
// Vision) open every entry of the folder in their header pass, not in their probe.

#include "vexoimagefilechecks.h"
#include "vexoregularfile.h"

#include <filesystem>
#include <system_error>

namespace vexo
{
  namespace imagefilechecks
  {
    void CheckSliceFolder(const std::string &path)
    {
      namespace fs = std::filesystem;
      // The readers list the folder of the file's path with "." and ".." collapsed by name.
      fs::path folder = fs::path(path).lexically_normal().parent_path();
      if (folder.empty())
        folder = ".";
      std::error_code error;
      fs::directory_iterator entry(folder, error);
      for (; !error && entry != fs::directory_iterator(); entry.increment(error))
      {
        const std::string problem = SpecialFileProblem(entry->path().string(), fs::file_type::regular);
        if (!problem.empty())
          throw CheckFailure() << "the folder holds \"" << entry->path().string() << "\", which " << problem;
      }
      if (error)
        throw CheckFailure() << "the folder \"" << folder.string() << "\" cannot be listed: " << error.message();
    }
  } // namespace imagefilechecks
} // namespace vexo
