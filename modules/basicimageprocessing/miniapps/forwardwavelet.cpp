// VexoForwardWavelet: the isotropic wavelet decomposition of one image, every image of it to a file of
// its own, numbered by its place: the level-by-band high-pass images first, the low-pass image last.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "usmoduleinitialization.h"
#include "vexoexception.h"
#include "vexophysicalmemory.h"
#include "vexoprogramframe.h"
#include "vexotransformationoperation.h"

// Decomposes one image into wavelet bands and writes the resulting images under numbered names.
// Run parses the options, checks the extension, loads the image, maps the option numbers to
// library enums and compares the requested counts with the machine's memory. It then registers the
// target names in a StagedFiles object, calls WaveletForward, saves result k under target k and
// publishes last. The memory check has to precede the staging loop, whose length grows with levels
// times bands.
US_INITIALIZE_MODULE("main")

namespace
{
  using P = vexoCommandLineParser;

  /** The option's numbering runs opposite to the library's; other values take Shannon. */
  vexo::WaveletType WaveletOf(int value)
  {
    // Option 1 becomes Simoncelli, whose enum value is 2, and option 3 becomes Held, whose value
    // is 0; a plain cast of the option would select another profile.
    switch (value)
    {
      case 1:
        return vexo::Simoncelli;
      case 2:
        return vexo::Vow;
      case 3:
        return vexo::Held;
      default:
        return vexo::Shannon;
    }
  }

  // The numbers 0 to 2 match vexo::BorderCondition, but the fallback does not: 7 or -1 gives
  // Constant here, while the library treats an unknown value as ZeroFluxNeumann.
  vexo::BorderCondition BorderOf(int value)
  {
    switch (value)
    {
      case 1:
        return vexo::Periodic;
      case 2:
        return vexo::ZeroFluxNeumann;
      default:
        return vexo::Constant;
    }
  }

  /** Refuses counts whose results could never be held, before one file is staged for each. */
  void CheckResultsFitIntoMemory(const vexo::Image &image, unsigned int levels, unsigned int bands)
  {
    // This is a lower bound, so passing the check does not promise that the results fit; it stops
    // requests that cannot.
    const long double bytes = vexo::WaveletForwardResultBytes(image, levels, bands);
    const std::uint64_t memory = vexo::PhysicalMemory();
    // The message caps the byte figure at 1.8e19, just below 2^64 (about 1.845e19), because
    // converting a larger long double to a 64-bit integer is undefined.
    if (bytes > static_cast<long double>(memory))
      vexoThrow() << "\"number-of-levels\" " << levels << " and \"number-of-bands\" " << bands << " ask for "
                  << static_cast<std::uint64_t>(levels) * bands + 1 << " images of at least "
                  << static_cast<std::uint64_t>(std::min<long double>(bytes, 1.8e19L)) << " bytes together, more than the memory of the machine ("
                  << memory << " bytes)";
  }

  int Run(int argc, char *argv[])
  {
    vexoCommandLineParser parser;
    vexo::SetUpParser(parser, {"Multi-Resolution Pyramid", "Basic Image Processing"});
    vexo::AddHelpOption(parser);
    parser.addArgument("image", "i", P::File, "Input image:", "Input Image", us::Any(), false);
    parser.addArgument("output", "o", P::OutputFile, "Output file:", "Output Mask", us::Any(), false);
    parser.addArgument("output-extension", "e", P::OutputFile, "Output file:", "Output Mask", us::Any(), false);
    parser.addArgument("number-of-levels", "levels", P::Int, "Numbers of pyramid levels", "Number of pyramid levels", us::Any(), false);
    parser.addArgument("number-of-bands", "bands", P::Int, "Numbers of pyramid levels", "Number of pyramid levels", us::Any(), false);
    parser.addArgument("wavelet", "w", P::Int, "0: Shannon, 1: Simocelli, 2: Vow, 3: Held", "0: Shannon, 1: Simocelli, 2: Vow, 3: Held", us::Any(),
                       false);
    parser.addArgument("border-condition", "border", P::Int, "0: Constant, 1: Periodic, 2: Zero Flux Neumann",
                       "0: Constant, 1: Periodic, 2: Zero Flux Neumann", us::Any(), false);

    ParameterMap parsed;
    if (const auto exitCode = vexo::ParseCommandLine(parser, argc, argv, parsed))
      return *exitCode;

    const auto imagePath = vexo::ReadValue<std::string>(parsed, "image");
    const auto output = vexo::ReadValue<std::string>(parsed, "output");
    const auto extension = vexo::ReadValue<std::string>(parsed, "output-extension");
    // An extension that no image writer takes is refused before anything is read.
    vexo::RequireImageExtension(extension);
    vexo::Image::Pointer image = vexo::LoadImage(imagePath, "image", {"No Image Loaded", "Loaded data (image) is not of type image"});

    const unsigned int levels = vexo::ReadCount(parsed, "number-of-levels");
    const unsigned int bands = vexo::ReadCount(parsed, "number-of-bands");
    const vexo::WaveletType wavelet = WaveletOf(vexo::ReadValue<int>(parsed, "wavelet"));
    const vexo::BorderCondition border = BorderOf(vexo::ReadValue<int>(parsed, "border-condition"));
    CheckResultsFitIntoMemory(*image, levels, bands);

    // Every file is staged before the computation, so that a run that cannot finish writes nothing.
    vexo::StagedFiles files;
    // Widened before multiplying: 65536 levels times 65536 bands would wrap to 0 in 32 bits. With
    // 2 levels and 3 bands the count is 7; number 4 is level 1, band 2, and number 6 is the
    // low-pass image.
    const std::uint64_t count = static_cast<std::uint64_t>(levels) * bands + 1;
    for (std::uint64_t k = 0; k < count; ++k)
      files.Add(output + std::to_string(k) + extension);
    // Passes true because the decomposition's results are double whatever the input's pixel type.
    vexo::RequireWritableExtension(image, extension, true);

    const std::vector<vexo::Image::Pointer> results = vexo::TransformationOperation::WaveletForward(image, levels, bands, border, wavelet);
    const std::vector<std::string> targets = files.Targets();
    // The loop below pairs results and targets by index, so unequal counts must stop the run
    // first.
    if (results.size() != targets.size())
      vexoThrow() << "The wavelet decomposition gave " << results.size() << " images instead of " << targets.size();
    for (std::size_t k = 0; k < results.size(); ++k)
    {
      VEXO_PROGRAM_LOG << "Saving to " << targets[k];
      files.Save(results[k], targets[k]);
    }
    // Reached only after the whole save loop; an exception from an earlier step skips it.
    files.Publish();
    return 0;
  }
} // namespace

int main(int argc, char *argv[])
{
  return vexo::RunMain([&] { return Run(argc, argv); });
}
