// VexoRontixSimulationFromCT: simulated X-ray pictures of a CT image, its projections along each
// axis, once as it is and once with the voxels of a mask (or, inverted, outside it) replaced by a
// chosen CT value. Six files named by the output prefix; all of them appear or none.

#include <stdexcept>
#include <string>

#include "usmoduleinitialization.h"
#include "vexoaccessbyitkexception.h"
#include "vexoimageaccessbyitk.h"
#include "vexoimagebridgeinstances.h"
#include "vexoprogramframe.h"
#include "xrayprojections.h"

US_INITIALIZE_MODULE("main")

namespace
{
  constexpr const char *InputOption = "input";

  int Run(int argc, char *argv[])
  {
    vexoCommandLineParser parser;
    vexo::SetUpParser(parser, {"Dicom Loader", "Preprocessing Tools", "", vexo::ProgramContributor, "-", "-"});
    vexo::AddHelpOption(parser);
    parser.addArgument(InputOption, "i", vexoCommandLineParser::Directory, "Input image:", "Input folder", us::Any(), false);
    parser.addArgument("mask", "m", vexoCommandLineParser::Directory, "Input mask:", "Input folder", us::Any(), false);
    parser.addArgument("output", "o", vexoCommandLineParser::OutputFile, "Output file:", "Output file", us::Any(), false);
    parser.addArgument("invert", "invert", vexoCommandLineParser::Bool, "Input mask:", "Input folder", us::Any(), true);
    parser.addArgument("zero_value", "zero", vexoCommandLineParser::Float, "Output file:", "Output file", us::Any(), true);

    ParameterMap parsed;
    if (const auto exitCode = vexo::ParseCommandLine(parser, argc, argv, parsed))
      return *exitCode;
    const auto inputPath = vexo::ReadValue<std::string>(parsed, InputOption);
    VEXO_PROGRAM_LOG << inputPath;
    const auto maskPath = vexo::ReadValue<std::string>(parsed, "mask");
    VEXO_PROGRAM_LOG << maskPath;
    vexo::ProjectionParameters parameters;
    parameters.invert = parsed.count("invert") != 0;
    // A NaN would make every masked sum NaN; the value arrived as a float, so it stays exact.
    if (parsed.count("zero_value") != 0)
      parameters.zeroValue = static_cast<float>(vexo::ReadFiniteNumber(parsed, "zero_value"));
    const auto output = vexo::ReadValue<std::string>(parsed, "output");

    const vexo::Image::Pointer ct = vexo::LoadImage(inputPath, InputOption);
    const vexo::Image::Pointer mask = vexo::LoadImage(maskPath, "mask");
    try
    {
      vexo::AccessByItk(static_cast<const vexo::Image *>(ct), [&](auto *typedCt) {
        vexo::ComputeXRayProjections(typedCt, mask, output, parameters);
      });
    }
    catch (const vexo::AccessByItkException &error)
    {
      throw std::runtime_error("Cannot read \"" + inputPath + "\" (option \"input\") as a 2-D or 3-D scalar image: " + error.what());
    }
    return 0;
  }
} // namespace

int main(int argc, char *argv[])
{
  return vexo::RunMain([&] { return Run(argc, argv); });
}
