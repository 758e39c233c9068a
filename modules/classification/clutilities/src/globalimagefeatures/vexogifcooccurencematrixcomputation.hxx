/*
 * Runs the texture filter over one image and mask and appends the mean and deviation of each
 * deprecated feature over the selected offsets. The mask, offsets, requested features and
 * intensity limits are all handed to the filter before Update(), and its results are read only
 * after that. A limit that is not given is derived from the intensity range of the whole image if
 * the caller supplied it, else from the voxels at hand.
 */
#ifndef VEXOGIFCOOCCURENCEMATRIXCOMPUTATION_HXX
#define VEXOGIFCOOCCURENCEMATRIXCOMPUTATION_HXX

#include "vexogifcooccurencematrix.h"

#include <sstream>

#include "itkenhancedscalarimagetotexturefeaturesfilter.h"
#include "vexoexception.h"
#include "vexoimagecast.h"
#include "vexomasksize.h"
#include "vexopixeltypetraits.h"
#include "vexotextureoffsets.h"

namespace vexo
{
  template <typename TPixel, unsigned int VDimension>
  void CalculateDeprecatedCooccurenceFeatures(const itk::Image<TPixel, VDimension> *image,
                                              Image::Pointer mask,
                                              FeatureValueList &features,
                                              DeprecatedCooccurenceSettings settings)
  {
    using ImageType = itk::Image<TPixel, VDimension>;
    using FilterType = itk::Statistics::EnhancedScalarImageToTextureFeaturesFilter<ImageType>;

    if (mask.IsNull())
      vexoThrow() << DeprecatedCooccurenceNoMaskText;
    CheckMaskSize(DeprecatedCooccurenceMaskSizeText, mask.GetPointer(), image->GetLargestPossibleRegion().GetSize());

    // The mask is converted to the image's own pixel type, because the filter is given the image
    // and the mask as the same ImageType.
    typename ImageType::Pointer itkMask;
    CastToItkImage(static_cast<const Image *>(mask.GetPointer()), itkMask);

    auto filter = FilterType::New();
    auto offsets = FilterType::OffsetVector::New();
    for (const auto &offset : SelectTextureOffsets<VDimension>(settings.range, settings.direction))
      offsets->push_back(offset);
    filter->SetOffsets(offsets);

    auto requested = FilterType::FeatureNameVector::New();
    // Codes are requested in ascending order, so that result i belongs to
    // DeprecatedCooccurenceFeatureNames[i].
    for (short code = 0; code < static_cast<short>(NumberOfDeprecatedCooccurenceFeatures); ++code)
      requested->push_back(code);

    filter->SetInput(image);
    filter->SetMaskImage(itkMask);
    filter->SetRequestedFeatures(requested);
    double lower = settings.minimumIntensity;
    double upper = settings.maximumIntensity;
    // The image's own range is read only for a limit that is not given.
    if (!settings.useMinimumIntensity || !settings.useMaximumIntensity)
    {
      // The image's range describes the whole image; the image here may be the mask's region only.
      const ImageIntensityRange range =
        settings.wholeImageRange ? *settings.wholeImageRange
                                 : IntensityRangeOfVoxels(image->GetBufferPointer(), image->GetBufferedRegion().GetNumberOfPixels());
      // An open limit is moved half a unit outwards, so a range of 0 to 255 gives -0.5 and 255.5
      // before the conversion to the pixel type. A limit that was given is used without this
      // margin.
      if (!settings.useMinimumIntensity)
        lower = range.PixelTypeMinimum() - 0.5;
      if (!settings.useMaximumIntensity)
        upper = range.PixelTypeMaximum() + 0.5;
    }
    filter->SetPixelValueMinMax(ToPixelValue<TPixel>(lower),
                                ToPixelValue<TPixel>(upper));
    filter->Update();

    const auto &means = filter->GetFeatureMeans();
    const auto &deviations = filter->GetFeatureStandardDeviations();
    std::ostringstream rangeText;
    rangeText << settings.range;
    const std::string start = DeprecatedCooccurenceNameStart + rangeText.str() + DeprecatedCooccurenceNameRangeEnd;
    // The second bound keeps the index inside the name table. Each feature adds two entries, first
    // its mean and then its deviation.
    for (std::size_t i = 0; i < means->size() && i < NumberOfDeprecatedCooccurenceFeatures; ++i)
    {
      features.emplace_back(start + DeprecatedCooccurenceFeatureNames[i] + DeprecatedCooccurenceMeanSuffix, means->ElementAt(i));
      features.emplace_back(start + DeprecatedCooccurenceFeatureNames[i] + DeprecatedCooccurenceDeviationSuffix,
                            deviations->ElementAt(i));
    }
  }
} // namespace vexo

#endif
