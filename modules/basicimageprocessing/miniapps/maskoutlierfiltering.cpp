// VexoMaskOutlierFiltering: removes from a mask every voxel whose image value lies more than three
// standard deviations from the mean of the image values inside the mask.

#include "usmoduleinitialization.h"
#include "vexomaskcleaningoperation.h"
#include "vexoprogramframe.h"

US_INITIALIZE_MODULE("main")

namespace
{
  using P = vexoCommandLineParser;

  int Run(int argc, char *argv[])
  {
    vexoCommandLineParser parser;
    vexo::SetUpParser(parser, {"Mask  Outlier filtering", "Basic Image Processing"});
    vexo::AddHelpOption(parser);
    parser.addArgument("image", "i", P::File, "Input image:", "Input Image", us::Any(), false);
    parser.addArgument("mask", "m", P::File, "Input mask:", "Input Mask", us::Any(), false);
    parser.addArgument("output", "o", P::OutputFile, "Output file:", "Output Mask", us::Any(), false);

    ParameterMap parsed;
    if (const auto exitCode = vexo::ParseCommandLine(parser, argc, argv, parsed))
      return *exitCode;

    const auto imagePath = vexo::ReadValue<std::string>(parsed, "image");
    const auto maskPath = vexo::ReadValue<std::string>(parsed, "mask");
    const auto outputPath = vexo::ReadValue<std::string>(parsed, "output");
    // The mask is loaded only once the image has loaded and is an image.
    vexo::Image::Pointer image = vexo::LoadImage(imagePath, "image", {"No Image Loaded", "Loaded data (image) is not of type image"});
    vexo::Image::Pointer mask = vexo::LoadImage(maskPath, "mask", {"No Mask Loaded", "Loaded data (mask) is not of type image"});

    const vexo::Image::Pointer result = vexo::MaskCleaningOperation::MaskOutlierFiltering(image, mask);
    vexo::SaveOutput(result, outputPath);
    return 0;
  }
} // namespace

int main(int argc, char *argv[])
{
  return vexo::RunMain([&] { return Run(argc, argv); });
}
