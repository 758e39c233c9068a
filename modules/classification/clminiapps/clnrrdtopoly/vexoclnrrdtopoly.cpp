// VexoCLNrrdToPoly: the surface of a segmentation, the iso-surface at 0.5 between the mask's voxels
// of 1 and of 0, written as a surface file.

#include <string>

#include "masksurface.h"
#include "usmoduleinitialization.h"
#include "vexoimageaccessbyitk.h"
#include "vexoimagebridgeinstances.h"
#include "vexoprogramframe.h"

US_INITIALIZE_MODULE("main")

namespace
{
  constexpr const char *MaskOption = "mask";
  constexpr const char *OutputOption = "output";
  constexpr double Version = 1.0;

  void SetUpParser(vexoCommandLineParser &parser)
  {
    using P = vexoCommandLineParser;
    vexo::SetUpParser(parser, {"Segmentation to Mask", "Classification Tools", "Estimates a Mesh from a segmentation"});
    parser.addArgument(MaskOption, "m", P::InputImage, "Input Mask", "Mask Image that specifies the area over for the statistic, (Values = 1)",
                       us::Any(), false);
    parser.addArgument(OutputOption, "o", P::OutputFile, "Output text file", "Target file. The output statistic is appended to this file.",
                       us::Any(), false);
  }

  int Run(int argc, char *argv[])
  {
    vexoCommandLineParser parser;
    SetUpParser(parser);
    ParameterMap parsed;
    if (const auto exitCode = vexo::ParseCommandLine(parser, argc, argv, parsed))
      return *exitCode;
    const auto maskPath = vexo::ReadValue<std::string>(parsed, MaskOption);
    const auto outputPath = vexo::ReadValue<std::string>(parsed, OutputOption);

    VEXO_PROGRAM_LOG << "Version: " << Version;
    const vexo::Image::Pointer mask = vexo::LoadImage(maskPath, MaskOption);
    // A mask is one of the scalar types of the dispatch, in 2-D or 3-D.
    vexo::AccessByItk(static_cast<const vexo::Image *>(mask), [](auto *) {});
    const vexo::Surface::Pointer surface = vexo::nrrdtopoly::MaskSurface(mask);
    vexo::SaveOutput(surface, outputPath);
    return 0;
  }
} // namespace

int main(int argc, char *argv[])
{
  return vexo::RunMain([&] { return Run(argc, argv); });
}
