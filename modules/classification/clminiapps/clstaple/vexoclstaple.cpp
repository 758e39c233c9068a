// VexoCLStaple: fuses several segmentations of one structure (label 2) into the probability that a
// voxel belongs to it, with ITK's STAPLE filter. Positional arguments: the output, then the inputs;
// "-h" or "--help" alone asks for the usage.

#include <itkImageRegionConstIterator.h>
#include <itkSTAPLEImageFilter.h>

#include <iostream>
#include <string>
#include <vector>

#include "staplerules.h"
#include "usmoduleinitialization.h"
#include "vexoaccessbyitkexception.h"
#include "vexoexception.h"
#include "vexoimagebridgeinstances.h"
#include "vexomasksize.h"
#include "vexoprogramframe.h"

// A single loop logs, loads, measures and scans each segmentation and hands it to the filter,
// which runs only after the last one has passed. Whether there is foreground and background is
// judged over all raters together. The estimate is saved at the very end, so a failing input stops
// the run before anything is written.
US_INITIALIZE_MODULE("main")

namespace
{
  using SegmentationType = itk::Image<unsigned char, 3>;
  using ProbabilityType = itk::Image<float, 3>;

  using vexo::staple::ForegroundValue;
  constexpr const char *SegmentationOption = "segmentation";

  std::string Quoted(const std::string &text) { return "\"" + text + "\""; }

  // Loads one rater's file and converts its voxels to unsigned char. A failed conversion is thrown
  // again with the path in its text, since the caught error is not tied to a file here.
  SegmentationType::Pointer LoadSegmentation(const std::string &path)
  {
    const vexo::Image::Pointer image = vexo::LoadImage(path, SegmentationOption);
    SegmentationType::Pointer segmentation;
    try
    {
      vexo::CastToItkImage(static_cast<const vexo::Image *>(image), segmentation);
    }
    catch (const vexo::AccessByItkException &error)
    {
      throw std::runtime_error("Cannot read " + Quoted(path) + " as a 3-D scalar image: " + error.what());
    }
    return segmentation;
  }

  int Run(int argc, char *argv[])
  {
    // This test has to come before the count below: "-h" alone makes argc 2, which would otherwise
    // end as a usage error with exit code 1.
    if (vexo::IsOnlyHelpArgument(std::vector<std::string>(argv, argv + argc)))
    {
      std::cout << vexo::staple::UsageText << "\n" << vexo::staple::UsageLines << std::endl;
      return 0;
    }
    if (argc < 3)
    {
      std::cerr << vexo::staple::UsageText << "\n" << vexo::staple::UsageLines << std::endl;
      return 1;
    }
    const std::string outputPath = argv[1];
    const std::string firstPath = argv[2];

    auto staple = itk::STAPLEImageFilter<SegmentationType, ProbabilityType>::New();
    staple->SetForegroundValue(ForegroundValue);

    // Without a foreground voxel, or with nothing else, sensitivity or specificity is 0/0.
    bool anyForeground = false;
    // Starts true and is cleared by the first voxel of any rater that is not 2. One rater with 2
    // everywhere and one with 0 everywhere leave both flags acceptable.
    bool allForeground = true;
    itk::Size<3> firstSize;
    for (int i = 2; i < argc; ++i)
    {
      const std::string path = argv[i];
      VEXO_PROGRAM_LOG << path;
      SegmentationType::Pointer segmentation = LoadSegmentation(path);
      const itk::Size<3> size = segmentation->GetLargestPossibleRegion().GetSize();
      if (i == 2)
        firstSize = size;
      else if (size != firstSize)
        vexoThrow() << vexo::staple::SizeMismatchText << Quoted(path) << " has the size " << vexo::masksize::SizeText(size, 3)
                    << ", the first segmentation " << Quoted(firstPath) << " " << vexo::masksize::SizeText(firstSize, 3);
      for (itk::ImageRegionConstIterator<SegmentationType> it(segmentation, segmentation->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
      {
        const bool foreground = it.Get() == ForegroundValue;
        anyForeground = anyForeground || foreground;
        allForeground = allForeground && foreground;
      }
      // argv[2] becomes input 0, so the filter's inputs are numbered without a gap. The filter
      // keeps the segmentation alive after the local pointer goes.
      staple->SetInput(static_cast<unsigned int>(i - 2), segmentation);
    }
    if (!anyForeground)
      vexoThrow() << vexo::staple::NoForegroundText;
    if (allForeground)
      vexoThrow() << vexo::staple::AllForegroundText;

    staple->Update();
    vexo::Image::Pointer result;
    vexo::ItkImageToVexoImage(staple->GetOutput(), result);
    // Lets go of the filter and the segmentations it holds before saving; it must follow the
    // conversion, which reads the filter's output.
    staple = nullptr;
    vexo::SaveOutput(result, outputPath);
    return 0;
  }
} // namespace

int main(int argc, char *argv[])
{
  return vexo::RunMain([&] { return Run(argc, argv); });
}
