// VexoCLRandomSampling: keeps a random choice of the voxels of an image, by one rate, a rate per
// class, a number of voxels or a number per class; every other voxel becomes 0.

#include <iostream>
#include <string>

#include "samplingoptions.h"
#include "usmoduleinitialization.h"
#include "vexoprogramframe.h"
#include "vexorandomimagesampler.h"

US_INITIALIZE_MODULE("main")

namespace
{
  namespace sampling = vexo::sampling;

  int Run(int argc, char *argv[])
  {
    vexoCommandLineParser parser;
    sampling::SetUpSamplingParser(parser);
    ParameterMap parsed;
    if (const auto exitCode = vexo::ParseCommandLine(parser, argc, argv, parsed))
      return *exitCode;

    // Checked before the input is loaded: a wrong value costs no load.
    sampling::SamplingSettings settings;
    try
    {
      settings = sampling::ReadSamplingSettings(parsed);
    }
    catch (const sampling::SamplingUsageError &usage)
    {
      // The message and the help text on standard output; RunMain repeats the message on standard error.
      std::cout << usage.what() << std::endl << std::endl << parser.helpText();
      throw;
    }
    const auto inputPath = vexo::ReadValue<std::string>(parsed, sampling::InputOption);
    const auto outputPath = vexo::ReadValue<std::string>(parsed, sampling::OutputOption);

    vexo::Image::Pointer image = vexo::LoadImage(inputPath, sampling::InputOption);
    auto sampler = vexo::RandomImageSampler::New();
    sampler->SetInput(image);
    sampling::ConfigureSampler(*sampler, settings);
    sampler->Update();
    vexo::SaveOutput(sampler->GetOutput(), outputPath);
    return 0;
  }
} // namespace

int main(int argc, char *argv[])
{
  return vexo::RunMain([&] { return Run(argc, argv); });
}
