// VexoLaplacianOfGaussian: the Laplacian of Gaussian of one image at a given sigma.

#include "usmoduleinitialization.h"
#include "vexoprogramframe.h"
#include "vexotransformationoperation.h"

// Filters one image with TransformationOperation::LaplacianOfGaussian and saves the result. Run
// parses the options, loads the image, reads a finite sigma and passes both on with the pixel type
// choice.
US_INITIALIZE_MODULE("main")

namespace
{
  using P = vexoCommandLineParser;

  int Run(int argc, char *argv[])
  {
    vexoCommandLineParser parser;
    vexo::SetUpParser(parser, {"Laplacian of Gaussian", "Basic Image Processing"});
    vexo::AddHelpOption(parser);
    parser.addArgument("image", "i", P::File, "Input image:", "Input Image", us::Any(), false);
    parser.addArgument("output", "o", P::OutputFile, "Output file:", "Output Mask", us::Any(), false);
    parser.addArgument("sigma", "s", P::Float, "Sigma for Gaussian", "Sigma for Gaussian", us::Any(), false);
    parser.addArgument("as-double", "double", P::Bool, "Result Image as Type Double", "Result Image as Type Double", false, true);

    ParameterMap parsed;
    // Tests whether an exit code is present, not whether it is nonzero, so a code of 0 ends the
    // run here too.
    if (const auto exitCode = vexo::ParseCommandLine(parser, argc, argv, parsed))
      return *exitCode;

    const auto imagePath = vexo::ReadValue<std::string>(parsed, "image");
    const auto outputPath = vexo::ReadValue<std::string>(parsed, "output");
    vexo::Image::Pointer image = vexo::LoadImage(imagePath, "image", {"No Image Loaded", "Loaded data (image) is not of type image"});
    // ITK refuses sigma <= 0 itself but lets NaN through to an all-NaN image.
    const double sigma = vexo::ReadFiniteNumber(parsed, "sigma");
    const bool asDouble = vexo::ReadSwitch(parsed, "as-double");

    // Sigma is in physical units, not voxels: at a spacing of 0.5, sigma 2 spans four voxels.
    // Without "as-double" an integer image loses fractions, so a response of 0.8 is stored as 0.
    const vexo::Image::Pointer result = vexo::TransformationOperation::LaplacianOfGaussian(image, sigma, asDouble);
    vexo::SaveOutput(result, outputPath);
    return 0;
  }
} // namespace

int main(int argc, char *argv[])
{
  return vexo::RunMain([&] { return Run(argc, argv); });
}
