/*
 * Holds the body of the typed Otsu step, apart from its declaration, so that only the files that
 * instantiate it have to compile the ITK filter.
 */
#ifndef VEXOOTSUKERNEL_HXX
#define VEXOOTSUKERNEL_HXX

#include <itkOtsuMultipleThresholdsImageFilter.h>

#include "vexoadoptitkimagememory.h"
#include "vexootsukernel.h"

namespace vexo
{
  template <typename T, unsigned int D>
  void ClassifyByOtsu(const itk::Image<T, D> *input, const OtsuSettings &settings, Image *output)
  {
    using LabelImageType = itk::Image<unsigned char, D>;
    auto otsu = itk::OtsuMultipleThresholdsImageFilter<itk::Image<T, D>, LabelImageType>::New();
    otsu->SetInput(input);
    otsu->SetNumberOfThresholds(settings.numberOfThresholds);
    otsu->SetNumberOfHistogramBins(settings.numberOfBins);
    otsu->SetValleyEmphasis(settings.valleyEmphasis);
    otsu->Update();
    typename LabelImageType::Pointer labels = otsu->GetOutput();
    // Cuts the labels off from the filter before the output takes over their memory.
    labels->DisconnectPipeline();
    AdoptItkImageMemory(labels.GetPointer(), output, nullptr, false);
  }
} // namespace vexo

#endif
