// VexoCLResampleImageToReference: resamples an image (moving) onto the grid of another (fix), with
// no registration, and writes it in the reference's pixel type.

#include <string>
#include <type_traits>

#include "resampleimagetoreference.h"
#include "usmoduleinitialization.h"
#include "vexoimageaccessbyitk.h"
#include "vexoimagebridgeinstances.h"
#include "vexoprogramframe.h"

US_INITIALIZE_MODULE("main")

namespace
{
  // Each name serves three times: as the long option name in SetUpParser, as the key that reads
  // the value back from the parsed map, and as the option named in error messages.
  constexpr const char *FixOption = "fix";
  constexpr const char *MovingOption = "moving";
  constexpr const char *OutputOption = "output";

  void SetUpParser(vexoCommandLineParser &parser)
  {
    using P = vexoCommandLineParser;
    vexo::SetUpParser(parser, {"Resample Image To Reference", "Classification Tools",
                               "Resamples an image (moving) to an given image (fix) without additional registration."});
    parser.addArgument(FixOption, "f", P::InputImage, "Input Image", "Reference image (fix): the result takes its grid and pixel type",
                       us::Any(), false, false, false);
    parser.addArgument(MovingOption, "m", P::InputImage, "Moving Image", "Moving image: the image that is resampled", us::Any(), false,
                       false, false);
    parser.addArgument(OutputOption, "o", P::OutputFile, "Output Image", "Path of the resampled image", us::Any(), false, false, false);
  }

  // Works in a fixed order: parse, load the reference, load the moving image, then resample and
  // write in one call. An error leaves as an exception, so 0 is returned only after the resampling
  // call has come back.
  int Run(int argc, char *argv[])
  {
    vexoCommandLineParser parser;
    SetUpParser(parser);
    ParameterMap parsed;
    // An exit code from the parser ends the run here, before either image is read.
    if (const auto exitCode = vexo::ParseCommandLine(parser, argc, argv, parsed))
      return *exitCode;

    const vexo::Image::Pointer reference = vexo::LoadImage(vexo::ReadValue<std::string>(parsed, FixOption), FixOption);
    const vexo::Image::Pointer moving = vexo::LoadImage(vexo::ReadValue<std::string>(parsed, MovingOption), MovingOption);
    // The dispatch runs on the reference, so the lambda's `view` carries the reference's type at
    // compile time, while `moving` stays an untyped image.
    vexo::AccessByItk(static_cast<const vexo::Image *>(reference), [&](auto *view) {
      // `view` is a pointer, so the pointer has to be stripped before ImageDimension can be read.
      // With a 3-D reference D is 3, and a 2-D moving image is refused by the check below.
      constexpr unsigned int D = std::remove_pointer_t<decltype(view)>::ImageDimension;
      // The conversion would otherwise fail with the dispatch's text about the moving image alone.
      if (moving->GetDimension() != D)
        vexo::ThrowInvalidOption(MovingOption, vexo::ReadValue<std::string>(parsed, MovingOption),
                                 "the moving image has " + std::to_string(moving->GetDimension()) +
                                   " dimensions, the reference image (\"fix\") " + std::to_string(D));
      vexo::ResampleImageToReferenceFunction(view, moving, vexo::ReadValue<std::string>(parsed, OutputOption));
    });
    return 0;
  }
} // namespace

int main(int argc, char *argv[])
{
  return vexo::RunMain([&] { return Run(argc, argv); });
}
