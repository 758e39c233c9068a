// The per-type computation of the intensity-volume histogram class, for the eight scalar pixel types
// in 2-D and 3-D.
#include "vexogifintensityvolumehistogramfeatures.h"

#include <itkImageRegionConstIterator.h>

#include <quolog.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "vexoexception.h"
#include "vexoimagebridgeinstances.h"
#include "vexomasksize.h"

namespace vexo
{
  // Appends seven features of the cumulative intensity histogram of the masked voxels to
  // `featureList`. The voxels are counted per quantifier bin, then one pass from the top bin down
  // turns the counts into fractions and picks up the area and the threshold intensities on the
  // way. `settings.quantifier` is dereferenced without a null test, so the caller must have set
  // it.
  template <typename TPixel, unsigned int VDimension>
  void CalculateIntensityPeak(const itk::Image<TPixel, VDimension> *image,
                              Image::Pointer mask,
                              IntensityVolumeHistogramSettings settings,
                              FeatureValueList &featureList)
  {
    using MaskImageType = itk::Image<unsigned short, VDimension>;

    if (mask.IsNull())
      vexoThrow() << IntensityVolumeHistogramNoMaskText;
    // The loop below tests only the image iterator for its end, so the mask must have exactly the
    // image's size.
    CheckMaskSize(IntensityVolumeHistogramMaskSizeText, mask.GetPointer(), image->GetLargestPossibleRegion().GetSize());
    const IntensityQuantifier::Pointer quantifier = settings.quantifier;
    const unsigned int bins = quantifier->GetBins();
    // With one bin the 0.10 intensity position would lie past the histogram's end.
    if (bins < 2)
      vexoThrow() << IntensityVolumeHistogramBinsText << bins;

    typename MaskImageType::Pointer maskImage;
    // The mask is read as unsigned short; a voxel counts when its value in that type is not 0,
    // whichever label it carries.
    CastToItkImage(static_cast<const Image *>(mask.GetPointer()), maskImage);

    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, "CalculateIntensityPeak")
      << "Quantification: " << quantifier->GetMinimum() << " to " << quantifier->GetMaximum() << " with " << bins
      << " bins";

    // Held as doubles because the same array takes the counts first and the cumulative fractions
    // later.
    std::vector<double> histogram(bins, 0.0);
    std::int64_t counted = 0;
    itk::ImageRegionConstIterator<itk::Image<TPixel, VDimension>> imageIt(image, image->GetLargestPossibleRegion());
    itk::ImageRegionConstIterator<MaskImageType> maskIt(maskImage, maskImage->GetLargestPossibleRegion());
    for (; !imageIt.IsAtEnd(); ++imageIt, ++maskIt)
    {
      if (maskIt.Get() == 0)
        continue;
      histogram[quantifier->IntensityToIndex(static_cast<double>(imageIt.Get()))] += 1.0;
      ++counted;
    }

    // From the top bin down: each bin's share is added to the fraction of the bins above it.
    const double total = static_cast<double>(counted);
    // The intensity axis is scaled to length 1, so neighbouring bins lie 1 / (bins - 1) apart.
    const double intervals = static_cast<double>(bins - 1);
    double fraction = 0.0;
    double area = 0.0;
    double intensityAt10 = -1.0;
    double intensityAt90 = -1.0;
    bool found10 = false;
    bool found90 = false;
    // The unsigned index runs from bins - 1 to 0. Going down matters: `histogram[i + 1]` is
    // already a fraction when the trapezoid between both bins is added. Counts 2, 1, 1 become 1,
    // 0.5, 0.25, and the area is 0.1875 + 0.375 = 0.5625. With no masked voxel, 0 / 0 makes the
    // fractions and the area NaN, and both intensities stay -1.
    for (unsigned int i = bins; i-- > 0;)
    {
      fraction += histogram[i] / total;
      histogram[i] = fraction;
      if (i + 1 < bins)
        area += (histogram[i] + histogram[i + 1]) * 0.5 / intervals;
      // The centre of the bin above: the lowest bin whose fraction is at most the threshold.
      if (!found10 && histogram[i] > 0.1)
      {
        // Counts 10, 9, 1, 0 give the fractions 1, 0.5, 0.05, 0. Bin 1 is the first above 0.1, so
        // bin 2 is taken here; bin 0 is the first above 0.9, so bin 1 is taken below. The flags
        // keep lower bins from overwriting the result.
        intensityAt10 = quantifier->IndexToMeanIntensity(i + 1);
        found10 = true;
      }
      if (!found90 && histogram[i] > 0.9)
      {
        intensityAt90 = quantifier->IndexToMeanIntensity(i + 1);
        found90 = true;
      }
    }

    // Positions on the bin axis, not fractions of the volume: 1000 bins give the indices 100 and
    // 900, and the smallest allowed count, 2, gives 1 and 1.
    const auto lowIndex = static_cast<std::size_t>(std::ceil(0.1 * bins));
    const auto highIndex = static_cast<std::size_t>(std::floor(0.9 * bins));
    // The order must match `IntensityVolumeHistogramFeatureNames`, since name and value are paired
    // by index below.
    const double values[NumberOfIntensityVolumeHistogramFeatures] = {histogram[lowIndex],
                                                                     histogram[highIndex],
                                                                     intensityAt10,
                                                                     intensityAt90,
                                                                     std::abs(histogram[lowIndex] - histogram[highIndex]),
                                                                     std::abs(intensityAt90 - intensityAt10),
                                                                     area};
    for (std::size_t i = 0; i < NumberOfIntensityVolumeHistogramFeatures; ++i)
      featureList.emplace_back(settings.prefix + IntensityVolumeHistogramFeatureNames[i], values[i]);
  }
} // namespace vexo

// The template's body is in this unit, so callers that see just the declaration need these
// explicit instances to link.
#define VEXO_IVH_INSTANCE(T, D)                                                                      \
  template void vexo::CalculateIntensityPeak<T, D>(const itk::Image<T, D> *, vexo::Image::Pointer,   \
                                                   vexo::IntensityVolumeHistogramSettings, vexo::FeatureValueList &);
#define VEXO_IVH_INSTANCES(T) VEXO_IVH_INSTANCE(T, 2) VEXO_IVH_INSTANCE(T, 3)

VEXO_IVH_INSTANCES(char)
VEXO_IVH_INSTANCES(unsigned char)
VEXO_IVH_INSTANCES(short)
VEXO_IVH_INSTANCES(unsigned short)
VEXO_IVH_INSTANCES(int)
VEXO_IVH_INSTANCES(unsigned int)
VEXO_IVH_INSTANCES(float)
VEXO_IVH_INSTANCES(double)
