/*
 * Checks the settings and the input, then hands a typed view of the input to the Otsu step, which
 * fills the output.
 */
#include "vexootsusegmentationfilter.h"

#include "vexoexception.h"
#include "vexoimageaccessbyitk.h"
#include "vexoimagebridgeinstances.h"
#include "vexootsukernel.h"

namespace vexo
{
  void OtsuSegmentationFilter::GenerateData()
  {
    // ITK would clamp both counts silently; 256 classes no longer fit the labels.
    if (m_NumberOfThresholds < 1 || m_NumberOfThresholds > 255)
      vexoThrow() << OtsuThresholdCountText << m_NumberOfThresholds;
    if (m_NumberOfBins < 1)
      vexoThrow() << OtsuBinCountText << m_NumberOfBins;
    const Image *input = this->GetInput();
    if (input == nullptr)
      vexoThrow() << "OtsuSegmentationFilter: no input image";
    const OtsuSettings settings{m_NumberOfThresholds, m_ValleyEmphasis, m_NumberOfBins};
    Image *output = this->GetOutput();
    // The view's type selects the instance of ClassifyByOtsu. Each pixel type and dimension
    // offered here needs one in a kernel file, or linking fails.
    AccessByItk(input, [&](auto *view) { ClassifyByOtsu(view, settings, output); });
  }
} // namespace vexo
