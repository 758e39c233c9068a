/*
 * Computes the mean neighbourhood grey-level difference features of a typed image under a mask.
 * The input is checked first, then the mask is rebuilt as 0 and 1 in the image's pixel type, and
 * the filter gets its offsets, feature codes, grey-level range and bin count before it runs. The
 * means are appended last, under names that contain the bin count. The template body is kept in a
 * header so that separate units can instantiate it per dimension.
 */
#ifndef VEXOGIFNEIGHBOURHOODGREYLEVELDIFFERENCECOMPUTATION_HXX
#define VEXOGIFNEIGHBOURHOODGREYLEVELDIFFERENCECOMPUTATION_HXX

#include "vexogifneighbourhoodgreyleveldifference.h"

#include "itkenhancedscalarimagetoneighbourhoodgreyleveldifferencefeaturesfilter.h"

#include <itkMinimumMaximumImageCalculator.h>

#include <limits>
#include <sstream>

#include "vexoexception.h"
#include "vexoimagebridgeinstances.h"
#include "vexomasksize.h"
#include "vexopixeltypetraits.h"
#include "vexotextureoffsets.h"

namespace vexo
{
  // `settings.Range` does not set the neighbour distance here: it gives the bin count, through
  // `GreyLevelDifferenceBins`.
  template <typename TPixel, unsigned int VDimension>
  void CalculateNeighbourhoodGreyLevelDifferenceFeatures(const itk::Image<TPixel, VDimension> *image,
                                                         Image::Pointer mask,
                                                         FeatureValueList &featureList,
                                                         NeighbourhoodGreyLevelDifferenceSettings settings)
  {
    using ImageType = itk::Image<TPixel, VDimension>;
    using MaskType = itk::Image<unsigned short, VDimension>;
    using FilterType = itk::Statistics::EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceFeaturesFilter<ImageType>;

    if (mask.IsNull())
      vexoThrow() << GreyLevelDifferenceNoMaskText;
    CheckMaskSize(GreyLevelDifferenceMaskSizeText, mask.GetPointer(), image->GetLargestPossibleRegion().GetSize());
    // A 2-D image has no third axis to look along.
    if (VDimension == 2 && settings.Direction == 1)
      vexoThrow() << GreyLevelDifferenceDirection1In2DText;
    // The CT range's ends, -1024.5 and 3096.5, wrap around in the narrow and the unsigned types.
    constexpr bool holdsCtRange = static_cast<double>(std::numeric_limits<TPixel>::lowest()) <= -1024.5 &&
                                  static_cast<double>(std::numeric_limits<TPixel>::max()) >= 3096.5;
    // Tested at run time because the template is instantiated for types that cannot hold the range
    // too. Short, int, float and double pass; unsigned short fails, as its lowest value, 0, lies
    // above -1024.5.
    if (settings.UseCtRange && !holdsCtRange)
      vexoThrow() << GreyLevelDifferenceCtRangeText << ScalarPixelTypeOf<TPixel>().GetComponentTypeAsString();

    // The mask in the image's own type, 1 where the mask value as unsigned short is not 0: a cast
    // straight to the image's type would wrap values such as 256 to 0 in an 8-bit image.
    typename MaskType::Pointer insideMask;
    CastToItkImage(static_cast<const Image *>(mask.GetPointer()), insideMask);
    auto maskImage = ImageType::New();
    // Copies origin, spacing and direction; the regions must be set separately, and the memory
    // allocated, before the buffer pointer is taken.
    maskImage->CopyInformation(insideMask);
    maskImage->SetRegions(insideMask->GetLargestPossibleRegion());
    maskImage->Allocate();
    const unsigned short *inside = insideMask->GetBufferPointer();
    TPixel *maskVoxel = maskImage->GetBufferPointer();
    // Both images have the same region, so the linear index k addresses the same voxel in both
    // buffers.
    for (std::size_t k = 0, n = insideMask->GetLargestPossibleRegion().GetNumberOfPixels(); k < n; ++k)
      maskVoxel[k] = inside[k] != 0 ? TPixel(1) : TPixel(0);

    auto filter = FilterType::New();
    auto offsets = FilterType::OffsetVector::New();
    // The distance is fixed at 1.0; only the direction setting changes which offsets are used.
    for (const auto &offset : SelectTextureOffsets<VDimension>(1.0, settings.Direction))
      offsets->push_back(offset);
    auto requestedFeatures = FilterType::FeatureNameVector::New();
    // The codes run from 0 upwards in the order of `GreyLevelDifferenceNameTails`, because the
    // results are paired with those tails by index.
    for (short code = 0; code < static_cast<short>(NumberOfGreyLevelDifferenceFeatures); ++code)
      requestedFeatures->push_back(code);

    filter->SetOffsets(offsets);
    filter->SetInput(image);
    filter->SetMaskImage(maskImage);
    filter->SetRequestedFeatures(requestedFeatures);
    // A range of 64.7 gives 64 bins; 1.0 truncates to 1, which is below 2, and gives 256. The
    // number also sets the upper distance limit and appears in the feature names, with the CT
    // range too.
    const int bins = GreyLevelDifferenceBins(settings.Range);
    if (settings.UseCtRange)
    {
      filter->SetPixelValueMinMax(ToPixelValue<TPixel>(-1024.5), ToPixelValue<TPixel>(3096.5));
      filter->SetNumberOfBinsPerAxis(GreyLevelDifferenceCtBins);
    }
    else
    {
      // The grey-level range of the whole image, inside the mask or not; NaN voxels take no part.
      if (settings.WholeImageRange)
        filter->SetPixelValueMinMax(static_cast<TPixel>(settings.WholeImageRange->PixelTypeMinimum()),
                                    static_cast<TPixel>(settings.WholeImageRange->PixelTypeMaximum()));
      else
      {
        // Used when no range was handed over: the extremes of the image passed in, masked or not.
        // `Compute` must run before they are read.
        auto minMax = itk::MinimumMaximumImageCalculator<ImageType>::New();
        minMax->SetImage(image);
        minMax->Compute();
        filter->SetPixelValueMinMax(minMax->GetMinimum(), minMax->GetMaximum());
      }
      filter->SetNumberOfBinsPerAxis(static_cast<unsigned int>(bins));
    }
    filter->SetDistanceValueMinMax(0.0, static_cast<double>(bins));
    filter->Update();

    std::ostringstream binsText;
    binsText << bins;
    const auto means = filter->GetFeatureMeans();
    // Stops at the shorter of the two lists, so neither is read past its end. With 256 bins the
    // first name ends in "256) Coarseness Means".
    for (std::size_t i = 0; i < means->Size() && i < NumberOfGreyLevelDifferenceFeatures; ++i)
      featureList.emplace_back(GreyLevelDifferenceNameStart + binsText.str() + GreyLevelDifferenceNameTails[i],
                               means->ElementAt(i));
  }
} // namespace vexo

#endif
