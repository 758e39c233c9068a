// VexoCLLungSegmentation: a lung mask from a chest CT image. The intensities are split into Otsu
// classes, the class of air and lungs is grown from a seed near the image centre, and the grown
// region is filled and closed.

#include <string>

#include "lungregiongrowing.h"
#include "usmoduleinitialization.h"
#include "vexoexception.h"
#include "vexoimageaccessbyitk.h"
#include "vexoimagebridgeinstances.h"
#include "vexolabelsetimage.h"
#include "vexomorphologicaloperations.h"
#include "vexootsusegmentationfilter.h"
#include "vexoprogramframe.h"

US_INITIALIZE_MODULE("main")

namespace
{
  constexpr const char *InputOption = "input";
  constexpr const char *OutputOption = "output";
  constexpr const char *OtsuFailureText = "itkOtsuFilter error (image dimension must be in {2, 3} and image must not be RGB)";
  constexpr const char *GrowingFailureText = "The region growing from the seed point failed: there is no lung mask to save";
  constexpr int ClosingRadius = 5;

  // The arguments are declared under the same constants with which Run reads them back, so a
  // renamed option stays consistent in both places.
  void SetUpParser(vexoCommandLineParser &parser)
  {
    using P = vexoCommandLineParser;
    vexo::SetUpParser(parser, {"Dicom Loader", "Preprocessing Tools", ""});
    vexo::AddHelpOption(parser);
    parser.addArgument(InputOption, "i", P::Directory, "Input folder:", "Input folder", us::Any(), false);
    parser.addArgument(OutputOption, "o", P::OutputFile, "Output file:", "Output file", us::Any(), false);
  }

  /** The Otsu classes of the image: `offset` + 1 thresholds over 128 bins. */
  vexo::Image::Pointer OtsuClasses(const vexo::Image::Pointer &image, int offset)
  {
    auto otsu = vexo::OtsuSegmentationFilter::New();
    // n thresholds give n + 1 classes, numbered from 0 in order of intensity. Offset 1 gives two
    // thresholds and the classes 0, 1, 2; offset 0 gives one threshold and the classes 0, 1. In
    // both cases the class wanted by Run has the number `offset`.
    otsu->SetNumberOfThresholds(static_cast<unsigned int>(offset + 1));
    otsu->SetValleyEmphasis(false);
    otsu->SetNumberOfBins(128);
    otsu->SetInput(image);
    try
    {
      otsu->Update();
    }
    catch (...)
    {
      // Whatever the filter throws, the user reads this text instead of the original message.
      throw vexo::Exception(__FILE__, __LINE__, "", "unknown") << OtsuFailureText;
    }
    return otsu->GetOutput();
  }

  int Run(int argc, char *argv[])
  {
    vexoCommandLineParser parser;
    SetUpParser(parser);
    ParameterMap parsed;
    // A value means that the run ends here, as for -h, which succeeds even without an input.
    if (const auto exitCode = vexo::ParseCommandLine(parser, argc, argv, parsed))
      return *exitCode;
    const auto inputPath = vexo::ReadValue<std::string>(parsed, InputOption);
    const auto outputPath = vexo::ReadValue<std::string>(parsed, OutputOption);

    VEXO_PROGRAM_LOG << "Start Image Loading";
    vexo::Image::Pointer image = vexo::LoadImage(inputPath, InputOption);
    VEXO_PROGRAM_LOG << "Loaded Image";

    double minimum = 0.0;
    vexo::AccessByItk(static_cast<const vexo::Image *>(image), [&](auto *view) { vexo::FindMinimumValue(view, minimum); });
    // The offset is used twice, for the number of thresholds and as the label of the lung class,
    // so the two cannot drift apart. The tests expect 1 for a minimum of -3024 and 0 for -1024.
    const int offset = vexo::lung::OtsuClassOffset(minimum);
    VEXO_PROGRAM_LOG << "With Minimum at " << minimum << " Offset is set to: " << offset;

    vexo::Image::Pointer classes = OtsuClasses(image, offset);
    // Each intermediate image is let go once the next step has its result, so that large scans do
    // not pile up in memory.
    image = nullptr;
    VEXO_PROGRAM_LOG << "Calculated Otsu";

    auto labelSet = vexo::LabelSetImage::New();
    labelSet->InitializeByLabeledImage(classes);
    classes = nullptr;
    vexo::Image::Pointer mask = labelSet->CreateLabelMask(static_cast<vexo::LabelSetImage::PixelType>(offset));
    labelSet = nullptr;

    vexo::Image::Pointer result;
    // The grown region comes back through the captured `result`, whatever pixel type the view has.
    vexo::AccessByItk(static_cast<const vexo::Image *>(mask), [&](auto *view) { vexo::StartRegionGrowing(view, result); });
    mask = nullptr;
    if (result.IsNull())
      vexoThrow() << GrowingFailureText;

    using Morphology = vexo::MorphologicalOperations;
    // The closing can bridge gaps at the rim and so enclose cavities that were open before; the
    // second filling takes care of those.
    Morphology::FillHoles(result);
    Morphology::Closing(result, ClosingRadius, Morphology::Ball);
    Morphology::FillHoles(result);

    // Saving comes last, so an exception in an earlier step leaves no output file.
    vexo::SaveOutput(result, outputPath);
    return 0;
  }
} // namespace

int main(int argc, char *argv[])
{
  return vexo::RunMain([&] { return Run(argc, argv); });
}
