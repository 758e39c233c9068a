/*
 * Declares the converter's command line and works out the names of its output files:
 * SplitOutputPath takes the given path apart, and ItemPath joins the parts again with a number for
 * each item after the first.
 */
#include "dicomoutputnames.h"

#include <itksys/SystemTools.hxx>

#include <filesystem>

#include "vexoprogramframe.h"

namespace vexo
{
  namespace dicomconversion
  {
    void SetUpDicomParser(vexoCommandLineParser &parser)
    {
      using P = vexoCommandLineParser;
      vexo::SetUpParser(parser, {Title, Category, ""});
      vexo::AddHelpOption(parser);
      parser.addArgument(InputOption, "i", P::Directory, "Input folder:", "Input folder", us::Any(), false);
      parser.addArgument(OutputOption, "o", P::OutputFile, "Output file:", "Output file", us::Any(), false);
      parser.addArgument(ReaderOption, "r", P::String, "Reader Name", "Reader Name", us::Any(), true);
    }

    OutputNames SplitOutputPath(const std::string &output)
    {
      std::string path = output;
      // Must come before the search for '/', which would miss backslashes.
      itksys::SystemTools::ConvertToUnixSlashes(path);
      OutputNames names;
      const std::size_t slash = path.rfind('/');
      const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
      if (slash != std::string::npos)
        names.folder = slash == 0 ? "/" : path.substr(0, slash);
      // The first dot counts, so "scan.nii.gz" gives "scan" and ".nii.gz". Without a dot the whole
      // name is the base name.
      const std::size_t dot = fileName.find('.');
      names.baseName = fileName.substr(0, dot);
      if (dot != std::string::npos)
        names.extension = fileName.substr(dot);
      return names;
    }

    std::string ItemPath(const OutputNames &names, std::size_t position)
    {
      std::string fileName = names.baseName;
      // With "scan.nrrd", position 0 keeps the name and position 2 gives "scan_2.nrrd".
      if (position > 0)
        fileName += "_" + std::to_string(position);
      fileName += names.extension;
      return (std::filesystem::path(names.folder) / fileName).string();
    }
  } // namespace dicomconversion
} // namespace vexo
