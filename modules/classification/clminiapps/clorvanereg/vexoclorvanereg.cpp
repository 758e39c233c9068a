// VexoCLOrvaneReg: registers a moving image to a fixed image with a deployed registration algorithm
// chosen by its index in the printed list, maps the moving image onto the fixed image's grid and
// saves it. Algorithm libraries are looked for in the home folder and in the program's own folder,
// never in the working folder: opening a library runs its code.

#include <iostream>
#include <string>
#include <vector>

#include "orvaneregtexts.h"
#include "orvdeployment.h"
#include "usmoduleinitialization.h"
#include "vexoalgorithmhelper.h"
#include "vexoimagemappinghelper.h"
#include "vexoprogramframe.h"

US_INITIALIZE_MODULE("main")

namespace
{
  using namespace vexo::orvanereg;

  void PrintLists(const orv::deployment::DLLDirectoryBrowser::DLLInfoListType &algorithms)
  {
    std::cout << std::endl << AlgorithmListHeader << std::endl;
    for (std::size_t index = 0; index < algorithms.size(); ++index)
      std::cout << AlgorithmLinePrefix << index << ": " << algorithms[index]->getAlgorithmUID().getName() << std::endl;
    std::cout << std::endl << InterpolationListHeader << std::endl;
    for (const char *line : InterpolationLines)
      std::cout << line << std::endl;
    std::cout << std::endl;
  }

  int Run(int argc, char *argv[])
  {
    vexoCommandLineParser parser;
    vexo::SetUpParser(parser, {ProgramTitle, ProgramCategory, ""});
    vexo::AddHelpOption(parser);
    parser.addArgument("moving", "m", vexoCommandLineParser::Directory, "Input folder:", "Input folder", us::Any(), false);
    parser.addArgument("fixed", "f", vexoCommandLineParser::Directory, "Input folder:", "Input folder", us::Any(), false);
    parser.addArgument("output", "o", vexoCommandLineParser::OutputFile, "Output file:", "Output file", us::Any(), false);
    parser.addArgument("reader", "r", vexoCommandLineParser::Int, "Reader ID", "Reader Name", us::Any(), false);
    parser.addArgument("interpolation", "interp", vexoCommandLineParser::Int, "Reader ID", "Reader Name", us::Any(), true);

    auto browser = orv::deployment::DLLDirectoryBrowser::New();
    for (const std::string &folder : orv::deployment::getDefaultAlgorithmFolders())
      browser->addDLLSearchLocation(folder);
    browser->update();
    const orv::deployment::DLLDirectoryBrowser::DLLInfoListType &algorithms = browser->getLibraryInfos();
    // The lists come before anything else, also for a command line that does not parse.
    PrintLists(algorithms);

    ParameterMap parsed;
    if (const auto exitCode = vexo::ParseCommandLine(parser, argc, argv, parsed))
      return *exitCode;

    const auto movingPath = vexo::ReadValue<std::string>(parsed, "moving");
    const auto fixedPath = vexo::ReadValue<std::string>(parsed, "fixed");
    const int choice = vexo::ReadValue<int>(parsed, "reader");
    const auto outputPath = vexo::ReadValue<std::string>(parsed, "output");
    const auto interpolator = InterpolatorOfChoice(vexo::ReadOptionalValue<int>(parsed, "interpolation").value_or(0));

    const vexo::Image::Pointer moving = vexo::LoadImage(movingPath, "moving");
    const vexo::Image::Pointer fixed = vexo::LoadImage(fixedPath, "fixed");

    if (choice < 0 || static_cast<std::size_t>(choice) >= algorithms.size())
    {
      quolog::PseudoStream(quolog::Error, __FILE__, __LINE__, "main") << NoAlgorithmText;
      return NoAlgorithmExitCode;
    }
    const orv::deployment::DLLInfo::ConstPointer entry = algorithms[static_cast<std::size_t>(choice)].GetPointer();

    // Declared in this order, so that the mapped image, the registration, the helper and the
    // algorithm go before the library's handle.
    const orv::deployment::DLLHandle::Pointer library = orv::deployment::openDeploymentDLL(entry->getLibraryFilePath());
    const orv::algorithm::RegistrationAlgorithmBase::Pointer algorithm = orv::deployment::getRegistrationAlgorithm(library);
    VEXO_PROGRAM_LOG << ProgressText;
    if (algorithm.IsNull())
    {
      quolog::PseudoStream(quolog::Error, __FILE__, __LINE__, "main") << NoAlgorithmInLibraryText;
      return NoAlgorithmInLibraryExitCode;
    }

    vexo::VEXOAlgorithmHelper helper(algorithm);
    helper.SetData(moving, fixed);
    const orv::core::RegistrationBase::Pointer registration = helper.GetRegistration();
    VEXO_PROGRAM_LOG << ProgressText;

    itk::LightObject::Pointer clone = fixed->GetGeometry(0)->Clone();
    const auto *geometry = dynamic_cast<const vexo::BaseGeometry *>(clone.GetPointer());
    const vexo::Image::Pointer mapped =
      vexo::ImageMappingHelper::map(moving, registration, false, 0.0, geometry, false, 0.0, interpolator);
    VEXO_PROGRAM_LOG << ProgressText;

    vexo::SaveOutput(mapped, outputPath);
    return 0;
  }
} // namespace

int main(int argc, char *argv[])
{
  return vexo::RunMain([&] { return Run(argc, argv); });
}
