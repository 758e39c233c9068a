// VexoCL2Dto3DImage: a 2-D image written as a 3-D image of one slice; a 3-D image passes unchanged.

#include <string>

#include "usmoduleinitialization.h"
#include "vexoconvert2dto3dimagefilter.h"
#include "vexoprogramframe.h"

US_INITIALIZE_MODULE("main")

namespace
{
  // The same constants register the options and look up their values, so the two cannot drift
  // apart.
  constexpr const char *InputOption = "input";
  constexpr const char *OutputOption = "output";

  void SetUpParser(vexoCommandLineParser &parser)
  {
    using P = vexoCommandLineParser;
    vexo::SetUpParser(parser, {"Dicom Loader", "Preprocessing Tools", ""});
    vexo::AddHelpOption(parser);
    parser.addArgument(InputOption, "i", P::Directory, "Input file:", "Input file", us::Any(), false);
    parser.addArgument(OutputOption, "o", P::OutputFile, "Output file:", "Output file", us::Any(), false);
  }

  int Run(int argc, char *argv[])
  {
    vexoCommandLineParser parser;
    SetUpParser(parser);
    ParameterMap parsed;
    // A value here means the run is already over and is its exit code; the options are read only
    // when there is none.
    if (const auto exitCode = vexo::ParseCommandLine(parser, argc, argv, parsed))
      return *exitCode;
    const auto inputPath = vexo::ReadValue<std::string>(parsed, InputOption);
    const auto outputPath = vexo::ReadValue<std::string>(parsed, OutputOption);

    // Loading and conversion come before the save, so if either throws, the output path has not
    // been touched.
    const vexo::Image::Pointer image = vexo::LoadImage(inputPath, InputOption);
    auto filter = vexo::Convert2Dto3DImageFilter::New();
    filter->SetInput(image);
    filter->Update();
    vexo::SaveOutput(filter->GetOutput(), outputPath);
    return 0;
  }
} // namespace

int main(int argc, char *argv[])
{
  // Run catches nothing itself: exceptions from loading, converting or saving pass through this
  // lambda to RunMain.
  return vexo::RunMain([&] { return Run(argc, argv); });
}
