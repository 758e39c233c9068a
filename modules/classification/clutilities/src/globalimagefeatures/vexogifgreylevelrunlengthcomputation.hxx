#ifndef VEXOGIFGREYLEVELRUNLENGTHCOMPUTATION_HXX
#define VEXOGIFGREYLEVELRUNLENGTHCOMPUTATION_HXX

#include "vexogifgreylevelrunlength.h"

#include <itkenhancedscalarimagetorunlengthfeaturesfilter.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <type_traits>

#include "vexoexception.h"
#include "vexoimagebridgeinstances.h"

namespace vexo
{
  namespace runlength
  {
    /** An intensity bound as a pixel value: integer types truncate toward zero, and a bound beyond
     *  the type's range becomes the type's extreme instead of an undefined conversion. */
    template <typename TPixel>
    TPixel ToPixel(double value)
    {
      if constexpr (std::is_integral_v<TPixel>)
      {
        if (std::isnan(value))
          return TPixel(0);
        if (value <= static_cast<double>(std::numeric_limits<TPixel>::lowest()))
          return std::numeric_limits<TPixel>::lowest();
        if (value >= static_cast<double>(std::numeric_limits<TPixel>::max()))
          return std::numeric_limits<TPixel>::max();
        return static_cast<TPixel>(value);
      }
      else if constexpr (std::is_same_v<TPixel, float>)
      {
        if (value <= static_cast<double>(std::numeric_limits<float>::lowest()))
          return std::numeric_limits<float>::lowest();
        if (value >= static_cast<double>(std::numeric_limits<float>::max()))
          return std::numeric_limits<float>::max();
        return static_cast<float>(value);
      }
      else
        return static_cast<TPixel>(value);
    }

    template <typename TSize>
    std::string SizeText(const TSize &size, unsigned int dimension)
    {
      std::ostringstream text;
      for (unsigned int i = 0; i < dimension; ++i)
        text << (i ? "x" : "") << size[i];
      return text.str();
    }

    /** The mask is read at the image's indices, so it must have the image's size. */
    template <typename ImageType>
    void CheckMaskSize(const ImageType *image, const Image *mask)
    {
      constexpr unsigned int D = ImageType::ImageDimension;
      const auto imageSize = image->GetLargestPossibleRegion().GetSize();
      bool same = mask->GetDimension() == D;
      for (unsigned int i = 0; same && i < D; ++i)
        same = mask->GetDimension(static_cast<int>(i)) == imageSize[i];
      if (!same)
        vexoThrow() << RunLengthMaskSizeText << SizeText(mask->GetDimensions(), mask->GetDimension())
                    << RunLengthImageSizeText << SizeText(imageSize, D);
    }
  } // namespace runlength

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
    runlength::CheckMaskSize(image, mask.GetPointer());
    // A 2-D image has no third axis to run along.
    if (VDimension == 2 && settings.Direction == 1)
      vexoThrow() << RunLengthDirection1In2DText;

    typename ImageType::Pointer maskImage;
    CastToItkImage(static_cast<const Image *>(mask.GetPointer()), maskImage);

    auto perOffsetFilter = FilterType::New();
    auto combinedFilter = FilterType::New();
    auto offsets = FilterType::OffsetVector::New();

    const auto defaults = perOffsetFilter->GetOffsets();
    for (auto it = defaults->Begin(); it != defaults->End(); ++it)
    {
      const typename FilterType::OffsetType offset = it->Value();
      const std::uint32_t d = settings.Direction;
      if (d == 1)
      {
        typename FilterType::OffsetType alongZ;
        alongZ.Fill(0);
        alongZ[VDimension - 1] = 1;
        offsets->push_back(alongZ);
        break;
      }
      if ((d == 2 && offset[0] != 0) || (d == 3 && offset[1] != 0) || (VDimension == 3 && d == 4 && offset[VDimension - 1] != 0))
        continue;
      offsets->push_back(offset);
    }

    auto requestedFeatures = FilterType::FeatureNameVector::New();
    for (short code = 0; code < itk::Statistics::NumberOfRunLengthFeatures; ++code)
      requestedFeatures->push_back(code);

    const unsigned int bins = settings.Bins >= 2 ? static_cast<unsigned int>(settings.Bins) : 256u;
    const TPixel minimum = runlength::ToPixel<TPixel>(settings.MinimumIntensity);
    const TPixel maximum = runlength::ToPixel<TPixel>(settings.MaximumIntensity);
    for (FilterType *filter : {perOffsetFilter.GetPointer(), combinedFilter.GetPointer()})
    {
      filter->SetOffsets(offsets);
      filter->SetInput(image);
      filter->SetMaskImage(maskImage);
      filter->SetRequestedFeatures(requestedFeatures);
      filter->SetPixelValueMinMax(minimum, maximum);
      filter->SetNumberOfBinsPerAxis(bins);
      // The run-length range stays open: the matrix has a bin for every run the region can hold.
    }
    combinedFilter->CombinedFeatureCalculationOn();

    perOffsetFilter->Update();
    combinedFilter->Update();

    const auto means = perOffsetFilter->GetFeatureMeans();
    const auto deviations = perOffsetFilter->GetFeatureStandardDeviations();
    const auto combined = combinedFilter->GetFeatureMeans();
    // The combined matrix holds the runs of every offset, so its run percentage is per offset.
    const double offsetCount = static_cast<double>(offsets->Size());
    for (std::size_t i = 0; i < means->Size(); ++i)
    {
      const double combinedValue = i == itk::Statistics::RunPercentage ? combined->ElementAt(i) / offsetCount
                                                                      : combined->ElementAt(i);
      featureList.emplace_back(settings.FeaturePrefix + RunLengthFeatureNames[i][0], means->ElementAt(i));
      featureList.emplace_back(settings.FeaturePrefix + RunLengthFeatureNames[i][1], deviations->ElementAt(i));
      featureList.emplace_back(settings.FeaturePrefix + RunLengthFeatureNames[i][2], combinedValue);
    }
  }
} // namespace vexo

#endif
