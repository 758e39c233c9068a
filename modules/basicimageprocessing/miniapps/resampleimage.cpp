// VexoResampleImage: one image resampled onto a grid of new voxel spacing.

#include "resamplingoptions.h"
#include "usmoduleinitialization.h"

// Run takes the command line to a saved file: it parses the options, loads the image, hands it
// with the option values to ResampleImage and saves the result. main wraps Run in RunMain, whose
// return value becomes the exit code. The options have to be registered before ParseCommandLine
// runs, and the Read calls work on the map it fills.
US_INITIALIZE_MODULE("main")

namespace
{
  using P = vexoCommandLineParser;

  int Run(int argc, char *argv[])
  {
    vexoCommandLineParser parser;
    vexo::SetUpParser(parser, {"Mask  Outlier filtering", "Basic Image Processing"});
    vexo::AddHelpOption(parser);
    resampling::AddOptions(parser);
    // These two switches stay out of the shared AddOptions because ResampleMask takes neither of
    // them.
    parser.addArgument("as-double", "double", P::Bool, "Result Image as Type Double", "Result Image as Type Double", false, true);
    parser.addArgument("round", "round", P::Bool, "Round output", "round output", false, true);

    ParameterMap parsed;
    // The test asks whether there is an exit code, not whether it is nonzero, so a code of 0 ends
    // the run here too, before the image is loaded.
    if (const auto exitCode = vexo::ParseCommandLine(parser, argc, argv, parsed))
      return *exitCode;

    const auto imagePath = vexo::ReadValue<std::string>(parsed, "image");
    const auto outputPath = vexo::ReadValue<std::string>(parsed, "output");
    vexo::Image::Pointer image = vexo::LoadImage(imagePath, "image", {"No Image Loaded", "Loaded data (image) is not of type image"});
    const vexo::Vector3D spacing = resampling::ReadSpacing(parsed);
    const auto interpolator = resampling::ReadInterpolator(parsed);
    const auto position = resampling::ReadGridPosition(parsed);
    const bool asDouble = vexo::ReadSwitch(parsed, "as-double");
    const bool round = vexo::ReadSwitch(parsed, "round");

    const vexo::Image::Pointer result = vexo::TransformationOperation::ResampleImage(image, spacing, interpolator, position, asDouble, round);
    vexo::SaveOutput(result, outputPath);
    return 0;
  }
} // namespace

int main(int argc, char *argv[])
{
  return vexo::RunMain([&] { return Run(argc, argv); });
}
