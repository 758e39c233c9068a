#ifndef VEXOGIFCOOCCURENCEMATRIXCOMPUTATION_HXX
#define VEXOGIFCOOCCURENCEMATRIXCOMPUTATION_HXX

#include "vexogifcooccurencematrix.h"

#include <itkMinimumMaximumImageCalculator.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <sstream>
#include <type_traits>

#include "itkenhancedscalarimagetotexturefeaturesfilter.h"
#include "vexoexception.h"
#include "vexoimagecast.h"
#include "vexomasksize.h"

namespace vexo
{
  namespace deprecatedcooccurence
  {
    template <typename TOffsetList>
    typename TOffsetList::Pointer SelectOffsets(const TOffsetList *defaults, double range, int direction)
    {
      using OffsetType = typename TOffsetList::Element;
      constexpr unsigned int D = OffsetType::Dimension;
      auto offsets = TOffsetList::New();
      for (auto it = defaults->Begin(); it != defaults->End(); ++it)
      {
        OffsetType offset;
        for (unsigned int c = 0; c < D; ++c)
          offset[c] = static_cast<std::int64_t>(static_cast<double>(it.Value()[c]) * range);
        if (direction == 1)
        {
          // One unscaled offset whatever the range: (0,0) in 2-D pairs each voxel with itself.
          OffsetType single;
          single.Fill(0);
          if (D == 3)
            single[D - 1] = 1;
          offsets->clear();
          offsets->push_back(single);
          break;
        }
        const bool dropped = direction >= 2 && direction <= 4 && static_cast<unsigned int>(direction - 2) < D &&
                             offset[direction - 2] != 0;
        if (!dropped)
          offsets->push_back(offset);
      }
      return offsets;
    }

    /** A grey-level limit in the image's pixel type: integers truncate toward zero; a limit beyond
     *  what the type holds is clamped to it instead of overflowing. */
    template <typename TPixel>
    TPixel ToPixel(double value)
    {
      if constexpr (std::is_integral_v<TPixel>)
      {
        const double lowest = static_cast<double>(std::numeric_limits<TPixel>::lowest());
        const double highest = static_cast<double>(std::numeric_limits<TPixel>::max());
        return static_cast<TPixel>(std::clamp(value, lowest, highest));
      }
      else
        return static_cast<TPixel>(value);
    }
  } // namespace deprecatedcooccurence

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

    typename ImageType::Pointer itkMask;
    CastToItkImage(static_cast<const Image *>(mask.GetPointer()), itkMask);

    auto filter = FilterType::New();
    filter->SetOffsets(deprecatedcooccurence::SelectOffsets(filter->GetOffsets(), settings.range, settings.direction));

    auto requested = FilterType::FeatureNameVector::New();
    for (short code = 0; code < static_cast<short>(NumberOfDeprecatedCooccurenceFeatures); ++code)
      requested->push_back(code);

    auto minMax = itk::MinimumMaximumImageCalculator<ImageType>::New();
    minMax->SetImage(image);
    minMax->Compute();

    filter->SetInput(image);
    filter->SetMaskImage(itkMask);
    filter->SetRequestedFeatures(requested);
    const double lower =
      settings.useMinimumIntensity ? settings.minimumIntensity : static_cast<double>(minMax->GetMinimum()) - 0.5;
    const double upper =
      settings.useMaximumIntensity ? settings.maximumIntensity : static_cast<double>(minMax->GetMaximum()) + 0.5;
    filter->SetPixelValueMinMax(deprecatedcooccurence::ToPixel<TPixel>(lower),
                                deprecatedcooccurence::ToPixel<TPixel>(upper));
    filter->Update();

    const auto &means = filter->GetFeatureMeans();
    const auto &deviations = filter->GetFeatureStandardDeviations();
    std::ostringstream rangeText;
    rangeText << settings.range;
    const std::string start = DeprecatedCooccurenceNameStart + rangeText.str() + DeprecatedCooccurenceNameRangeEnd;
    for (std::size_t i = 0; i < means->size() && i < NumberOfDeprecatedCooccurenceFeatures; ++i)
    {
      features.emplace_back(start + DeprecatedCooccurenceFeatureNames[i] + DeprecatedCooccurenceMeanSuffix, means->ElementAt(i));
      features.emplace_back(start + DeprecatedCooccurenceFeatureNames[i] + DeprecatedCooccurenceDeviationSuffix,
                            deviations->ElementAt(i));
    }
  }
} // namespace vexo

#endif
