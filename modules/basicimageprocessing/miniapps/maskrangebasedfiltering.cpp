// VexoMaskRangeBasedFiltering: removes from a mask every voxel whose image value lies below a lower or
// above an upper limit; either limit may be left out, not both.

#include <optional>

#include "usmoduleinitialization.h"
#include "vexomaskcleaningoperation.h"
#include "vexoprogramframe.h"

// Clears mask voxels by intensity limits and saves the new mask. Run loads the image and then the
// mask, requires at least one limit, and hands both to MaskCleaningOperation::RangeBasedMasking
// with a flag per limit.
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
    parser.addArgument("lower-limit", "lL", P::Float, "Lower Limit", "Lower Limit", us::Any(), true);
    parser.addArgument("upper-limit", "ul", P::Float, "Upper Limit", "Upper Limit", us::Any(), true);

    ParameterMap parsed;
    if (const auto exitCode = vexo::ParseCommandLine(parser, argc, argv, parsed))
      return *exitCode;

    const auto imagePath = vexo::ReadValue<std::string>(parsed, "image");
    const auto maskPath = vexo::ReadValue<std::string>(parsed, "mask");
    const auto outputPath = vexo::ReadValue<std::string>(parsed, "output");
    // The mask is loaded only once the image has loaded and is an image.
    vexo::Image::Pointer image = vexo::LoadImage(imagePath, "image", {"No Image Loaded", "Loaded data (image) is not of type image"});
    vexo::Image::Pointer mask = vexo::LoadImage(maskPath, "mask", {"No Mask Loaded", "Loaded data (mask) is not of type image"});

    // Kept optional so that a limit given as 0 stays distinct from an absent one.
    const std::optional<float> lower = vexo::ReadOptionalValue<float>(parsed, "lower-limit");
    const std::optional<float> upper = vexo::ReadOptionalValue<float>(parsed, "upper-limit");
    if (!lower && !upper)
      throw vexo::ProgramFailure("No limit specified. Specify either lower or upper limit");

    // The 0.0f stands in for an absent limit and is ignored because its flag is false. Limits
    // widen from float to double: 0.1 becomes 0.10000000149011612, so a double voxel of exactly
    // 0.1 lies below that lower limit and is removed. The limits are not compared with each other;
    // lower 10 with upper 5 clears every voxel whose intensity is a number, since it is below 10
    // or above 5.
    const vexo::Image::Pointer result = vexo::MaskCleaningOperation::RangeBasedMasking(
      image, mask, lower.has_value(), lower.value_or(0.0f), upper.has_value(), upper.value_or(0.0f));
    vexo::SaveOutput(result, outputPath);
    return 0;
  }
} // namespace

int main(int argc, char *argv[])
{
  return vexo::RunMain([&] { return Run(argc, argv); });
}
