/*
 * Runs the run-length filter on one typed image and appends its results as named values. The
 * checks come first, then the offsets, the feature codes, the intensity range and the bin count
 * are handed to the filter, and the results are read after its update. Codes, results and name
 * rows are matched by index only, so all three have to keep the same order.
 */
#ifndef VEXOGIFGREYLEVELRUNLENGTHCOMPUTATION_HXX
#define VEXOGIFGREYLEVELRUNLENGTHCOMPUTATION_HXX

#include "vexogifgreylevelrunlength.h"

#include "itkenhancedscalarimagetorunlengthfeaturesfilter.h"

#include "vexoexception.h"
#include "vexoimagebridgeinstances.h"
#include "vexopixeltypetraits.h"
#include "vexomasksize.h"
#include "vexotextureoffsets.h"

namespace vexo
{
  // Throws on a null mask, a mask of another size, or direction 1 in 2-D. These checks precede the
  // first append, so such a failure leaves featureList as it was.
  template <typename TPixel, unsigned int VDimension>
  void CalculateGreyLevelRunLengthFeatures(const itk::Image<TPixel, VDimension> *image,
                                           Image::Pointer mask,
                                           FeatureValueList &featureList,
                                           RunLengthSettings settings)
  {
    using ImageType = itk::Image<TPixel, VDimension>;
    using FilterType = itk::Statistics::EnhancedScalarImageToRunLengthFeaturesFilter<ImageType>;

    if (mask.IsNull())
      vexoThrow() << RunLengthNoMaskText;
    CheckMaskSize(RunLengthMaskSizeText, mask.GetPointer(), image->GetLargestPossibleRegion().GetSize());
    // A 2-D image has no third axis to run along.
    if (VDimension == 2 && settings.Direction == 1)
      vexoThrow() << RunLengthDirection1In2DText;

    typename ImageType::Pointer maskImage;
    // The filter gets its mask in the image's own pixel type, hence the conversion to ImageType.
    CastToItkImage(static_cast<const Image *>(mask.GetPointer()), maskImage);

    auto filter = FilterType::New();
    auto offsets = FilterType::OffsetVector::New();

    for (const auto &offset : SelectTextureOffsets<VDimension>(1.0, settings.Direction))
      offsets->push_back(offset);

    auto requestedFeatures = FilterType::FeatureNameVector::New();
    // Codes are requested in increasing order from 0, so that result i below belongs to code i and
    // to name row i.
    for (short code = 0; code < itk::Statistics::NumberOfRunLengthFeatures; ++code)
      requestedFeatures->push_back(code);

    // Counts of 1, 0 or less fall back to 256, while 2 or 32 are used as given. Testing the signed
    // value first keeps a negative count from turning into a huge unsigned one.
    const unsigned int bins = settings.Bins >= 2 ? static_cast<unsigned int>(settings.Bins) : 256u;
    const TPixel minimum = ToPixelValue<TPixel>(settings.MinimumIntensity);
    const TPixel maximum = ToPixelValue<TPixel>(settings.MaximumIntensity);
    filter->SetOffsets(offsets);
    filter->SetInput(image);
    filter->SetMaskImage(maskImage);
    filter->SetRequestedFeatures(requestedFeatures);
    filter->SetPixelValueMinMax(minimum, maximum);
    filter->SetNumberOfBinsPerAxis(bins);
    // The run-length range stays open: the matrix has a bin for every run the region can hold.
    filter->Update();

    const auto means = filter->GetFeatureMeans();
    const auto deviations = filter->GetFeatureStandardDeviations();
    const auto combined = filter->GetCombinedFeatures();
    // The combined matrix holds the runs of every offset, so its run percentage is per offset.
    const double offsetCount = static_cast<double>(offsets->Size());
    for (std::size_t i = 0; i < means->Size(); ++i)
    {
      // With 4 offsets, a combined run percentage of 3.2 is reported as 0.8; the other features
      // pass through unchanged.
      const double combinedValue = i == itk::Statistics::RunPercentage ? combined->ElementAt(i) / offsetCount
                                                                      : combined->ElementAt(i);
      featureList.emplace_back(settings.FeaturePrefix + RunLengthFeatureNames[i][0], means->ElementAt(i));
      featureList.emplace_back(settings.FeaturePrefix + RunLengthFeatureNames[i][1], deviations->ElementAt(i));
      featureList.emplace_back(settings.FeaturePrefix + RunLengthFeatureNames[i][2], combinedValue);
    }
  }
} // namespace vexo

#endif
