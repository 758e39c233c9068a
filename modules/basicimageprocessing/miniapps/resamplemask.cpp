// VexoResampleMask: one mask resampled onto a grid of new voxel spacing; nearest neighbour keeps its
// labels, every other interpolator gives a double mask of 0 and 1.

#include "resamplingoptions.h"
#include "usmoduleinitialization.h"

US_INITIALIZE_MODULE("main")

namespace
{
  int Run(int argc, char *argv[])
  {
    vexoCommandLineParser parser;
    vexo::SetUpParser(parser, {"Mask  Outlier filtering", "Basic Image Processing"});
    vexo::AddHelpOption(parser);
    resampling::AddOptions(parser);

    ParameterMap parsed;
    if (const auto exitCode = vexo::ParseCommandLine(parser, argc, argv, parsed))
      return *exitCode;

    const auto imagePath = vexo::ReadValue<std::string>(parsed, "image");
    const auto outputPath = vexo::ReadValue<std::string>(parsed, "output");
    vexo::Image::Pointer mask = vexo::LoadImage(imagePath, "image", {"No Image Loaded", "Loaded data (image) is not of type image"});
    const vexo::Vector3D spacing = resampling::ReadSpacing(parsed);
    const auto interpolator = resampling::ReadInterpolator(parsed);
    const auto position = resampling::ReadGridPosition(parsed);

    const vexo::Image::Pointer result = vexo::TransformationOperation::ResampleMask(mask, spacing, interpolator, position);
    vexo::SaveOutput(result, outputPath);
    return 0;
  }
} // namespace

int main(int argc, char *argv[])
{
  return vexo::RunMain([&] { return Run(argc, argv); });
}
