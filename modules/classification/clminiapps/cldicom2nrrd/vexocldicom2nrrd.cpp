// VexoCLDicom2Nrrd: loads a DICOM folder (or whatever the toolkit loads), optionally through a named
// reader, and writes every loaded object to a file named after the output path. All files appear
// together or none.

#include <string>
#include <vector>

#include "dicomoutputnames.h"
#include "usmoduleinitialization.h"
#include "vexoioutil.h"
#include "vexopreferencelistreaderoptionsfunctor.h"
#include "vexoprogramframe.h"

US_INITIALIZE_MODULE("main")

namespace
{
  namespace conversion = vexo::dicomconversion;

  int Run(int argc, char *argv[])
  {
    vexoCommandLineParser parser;
    conversion::SetUpDicomParser(parser);
    ParameterMap parsed;
    if (const auto exitCode = vexo::ParseCommandLine(parser, argc, argv, parsed))
      return *exitCode;
    const auto inputPath = vexo::ReadValue<std::string>(parsed, conversion::InputOption);
    const auto outputPath = vexo::ReadValue<std::string>(parsed, conversion::OutputOption);
    vexo::PreferenceListReaderOptionsFunctor::ListType preference;
    if (const auto reader = vexo::ReadOptionalValue<std::string>(parsed, conversion::ReaderOption))
      preference.push_back(*reader);

    // An extension that no writer of any kind takes is refused before anything is read.
    const conversion::OutputNames names = conversion::SplitOutputPath(outputPath);
    vexo::StagedFiles files;
    files.Add(conversion::ItemPath(names, 0));

    const vexo::PreferenceListReaderOptionsFunctor functor(preference, {});
    const std::vector<vexo::BaseData::Pointer> loaded = vexo::IOUtil::Load(inputPath, &functor);
    vexo::FirstLoadedObject(loaded, inputPath, conversion::InputOption);
    for (std::size_t i = 1; i < loaded.size(); ++i)
      files.Add(conversion::ItemPath(names, i));
    // Objects are saved as they are, so each must suit the extension before the first is written.
    for (std::size_t i = 0; i < loaded.size(); ++i)
      vexo::RequireSavable(loaded[i], conversion::ItemPath(names, i));
    for (std::size_t i = 0; i < loaded.size(); ++i)
      files.Save(loaded[i], conversion::ItemPath(names, i));
    files.Publish();
    return 0;
  }
} // namespace

int main(int argc, char *argv[])
{
  return vexo::RunMain([&] { return Run(argc, argv); });
}
