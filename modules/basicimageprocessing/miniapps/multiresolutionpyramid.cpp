// VexoMultiResolutionPyramid: every level of a multi-resolution pyramid of one image to a file of its
// own, numbered by the base-2 exponent of its shrink factor (0 for the input's own grid).

#include <string>
#include <vector>

#include "usmoduleinitialization.h"
#include "vexoexception.h"
#include "vexoprogramframe.h"
#include "vexotransformationoperation.h"

US_INITIALIZE_MODULE("main")

namespace
{
  using P = vexoCommandLineParser;

  /** The library takes at most this many levels; asked for more it refuses with its own text. The
   *  tool refuses first, before it stages a file for every level. */
  constexpr unsigned int MaximumLevels = 32;

  int Run(int argc, char *argv[])
  {
    vexoCommandLineParser parser;
    vexo::SetUpParser(parser, {"Multi-Resolution Pyramid", "Basic Image Processing"});
    vexo::AddHelpOption(parser);
    parser.addArgument("image", "i", P::File, "Input image:", "Input Image", us::Any(), false);
    parser.addArgument("output", "o", P::OutputFile, "Output file:", "Output Mask", us::Any(), false);
    parser.addArgument("output-extension", "e", P::OutputFile, "Output file:", "Output Mask", us::Any(), false);
    parser.addArgument("number-of-levels", "levels", P::Int, "Numbers of pyramid levels", "Number of pyramid levels", us::Any(), false);
    parser.addArgument("as-double", "double", P::Bool, "Result Image as Type Double", "Result Image as Type Double", false, true);

    ParameterMap parsed;
    if (const auto exitCode = vexo::ParseCommandLine(parser, argc, argv, parsed))
      return *exitCode;

    const auto imagePath = vexo::ReadValue<std::string>(parsed, "image");
    const auto output = vexo::ReadValue<std::string>(parsed, "output");
    const auto extension = vexo::ReadValue<std::string>(parsed, "output-extension");
    const unsigned int levels = vexo::ReadCount(parsed, "number-of-levels");
    const bool asDouble = vexo::ReadSwitch(parsed, "as-double");
    // An extension that no image writer takes is refused before anything is read.
    if (levels > 0)
      vexo::RequireImageExtension(extension);
    vexo::Image::Pointer image = vexo::LoadImage(imagePath, "image", {"No Image Loaded", "Loaded data (image) is not of type image"});

    if (levels > MaximumLevels)
      vexoThrow() << vexo::PyramidLevelsText << levels;

    // Place k of the library's list is shrunk by 2^(levels - 1 - k): the coarsest comes first.
    vexo::StagedFiles files;
    for (unsigned int k = 0; k < levels; ++k)
      files.Add(output + std::to_string(levels - 1 - k) + extension);
    if (levels > 0)
      vexo::RequireWritableExtension(image, extension, asDouble);

    const std::vector<vexo::Image::Pointer> results = vexo::TransformationOperation::MultiResolution(image, levels, asDouble);
    const std::vector<std::string> targets = files.Targets();
    if (results.size() != targets.size())
      vexoThrow() << "The pyramid gave " << results.size() << " levels instead of " << targets.size();
    for (std::size_t k = 0; k < results.size(); ++k)
      files.Save(results[k], targets[k]);
    files.Publish();
    return 0;
  }
} // namespace

int main(int argc, char *argv[])
{
  return vexo::RunMain([&] { return Run(argc, argv); });
}
