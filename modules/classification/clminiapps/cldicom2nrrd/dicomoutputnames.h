#ifndef DICOMOUTPUTNAMES_H
#define DICOMOUTPUTNAMES_H

// The options of VexoCLDicom2Nrrd and the file names it derives from its output path: the first
// loaded object under the output's own name, the others with "_" and their position before the
// extension.

#include <cstddef>
#include <string>

#include "vexocommandlineparser.h"

namespace vexo
{
  namespace dicomconversion
  {
    constexpr const char *Title = "Dicom Loader";
    constexpr const char *Category = "Preprocessing Tools";
    constexpr const char *InputOption = "input";
    constexpr const char *OutputOption = "output";
    constexpr const char *ReaderOption = "reader";

    /** Title, category and the options "help", "input", "output" and "reader". */
    void SetUpDicomParser(vexoCommandLineParser &parser);

    struct OutputNames
    {
      /** Empty for the working folder. */
      std::string folder;
      std::string baseName;
      /** From the first dot of the file name on, the dot included; empty without a dot. */
      std::string extension;
    };

    /** The output path normalised with KWSys's slash rule (backslashes become slashes, doubled
     *  slashes collapse, a leading tilde becomes the home folder, a trailing slash is dropped), then
     *  cut into folder, base name and extension: "out\ct.nii.gz" gives "out", "ct", ".nii.gz". */
    OutputNames SplitOutputPath(const std::string &output);

    /** The file of the loaded object at `position`: folder joined with base name, "_" and the
     *  position when it is not 0, and the extension. */
    std::string ItemPath(const OutputNames &names, std::size_t position);
  } // namespace dicomconversion
} // namespace vexo

#endif
