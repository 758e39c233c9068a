// The per-type computation of the local-intensity class: the peak filter on the typed image and the
// mask. The class gives features for volumes only, so only the 3-D instances are compiled.
#include "vexogiflocalintensity.h"

#include "itklocalintensityfilter.h"

#include "vexoexception.h"
#include "vexoimagebridgeinstances.h"
#include "vexomasksize.h"

namespace vexo
{
  // Runs the peak filter on image and mask and appends the local peak, then the global one. The
  // mask is tested for null before its size is checked and it is converted, and nothing is
  // appended until the filter has run, so a failure up to then leaves `featureList` unchanged.
  template <typename TPixel, unsigned int VDimension>
  void CalculateLocalIntensityPeaks(const itk::Image<TPixel, VDimension> *image,
                                    Image::Pointer mask,
                                    FeatureValueList &featureList,
                                    LocalIntensitySettings settings)
  {
    using FilterType = itk::LocalIntensityFilter<itk::Image<TPixel, VDimension>>;

    if (mask.IsNull())
      vexoThrow() << LocalIntensityNoMaskText;
    CheckMaskSize(LocalIntensityMaskSizeText, mask.GetPointer(), image->GetLargestPossibleRegion().GetSize());

    typename FilterType::MaskImagePointer maskImage;
    // Brings the mask into the image type that the filter declares for its mask input.
    CastToItkImage(static_cast<const Image *>(mask.GetPointer()), maskImage);

    auto filter = FilterType::New();
    filter->SetInput(image);
    filter->SetMask(maskImage);
    filter->SetRange(settings.range);
    // Image, mask and range must be set before this call, and the peaks are read after it because
    // the update computes them.
    filter->Update();

    featureList.emplace_back(settings.prefix + LocalIntensityPeakName, filter->GetLocalPeak());
    featureList.emplace_back(settings.prefix + GlobalIntensityPeakName, filter->GetGlobalPeak());
  }
} // namespace vexo

// The dimension is fixed at 3, matching the caller, which compiles its call for 3-D images only.
#define VEXO_LOCAL_INTENSITY_INSTANCE(T)                                                                      \
  template void vexo::CalculateLocalIntensityPeaks<T, 3>(const itk::Image<T, 3> *, vexo::Image::Pointer,      \
                                                         vexo::FeatureValueList &, vexo::LocalIntensitySettings);

// A pixel type that the caller's image access can deliver needs a line here, or linking fails.
VEXO_LOCAL_INTENSITY_INSTANCE(char)
VEXO_LOCAL_INTENSITY_INSTANCE(unsigned char)
VEXO_LOCAL_INTENSITY_INSTANCE(short)
VEXO_LOCAL_INTENSITY_INSTANCE(unsigned short)
VEXO_LOCAL_INTENSITY_INSTANCE(int)
VEXO_LOCAL_INTENSITY_INSTANCE(unsigned int)
VEXO_LOCAL_INTENSITY_INSTANCE(float)
VEXO_LOCAL_INTENSITY_INSTANCE(double)
