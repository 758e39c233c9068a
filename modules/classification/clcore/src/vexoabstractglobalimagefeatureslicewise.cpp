/*
 * Cuts a volume and its mask into 2D slices along one axis, calculates the features of each slice
 * that contains mask voxels, and returns the values of the slices followed by their mean and
 * variance. The slices are collected first, then evaluated, then summarised.
 * CalculateFeaturesSliceWiseUsingParameters sets a member flag that makes the evaluation go
 * through CalculateFeaturesUsingParameters instead of CalculateFeatures.
 */
#include "vexoabstractglobalimagefeature.h"

#include <itkImage.h>

#include "vexoadoptitkimagememory.h"
#include "vexoexception.h"
#include "vexoimagebridgeinstances.h"
#include "vexoimagecast.h"
#include "vexomasksize.h"

namespace vexo
{
  namespace
  {
    using VolumeType = itk::Image<double, 3>;
    using MaskVolumeType = itk::Image<unsigned short, 3>;
    using SliceType = itk::Image<double, 2>;
    using MaskSliceType = itk::Image<unsigned short, 2>;

    // Allocate leaves the pixels uninitialized, so the caller has to write the whole slice. Origin
    // and direction stay at ITK's defaults.
    template <typename TSlice>
    typename TSlice::Pointer NewSlice(const typename TSlice::SizeType &size, const typename TSlice::SpacingType &spacing)
    {
      auto slice = TSlice::New();
      typename TSlice::RegionType region;
      region.SetSize(size);
      slice->SetRegions(region);
      slice->Allocate();
      slice->SetSpacing(spacing);
      return slice;
    }
  } // namespace

  void AbstractGlobalImageFeature::CalculateFeaturesSliceWiseUsingParameters(const Image::Pointer &feature,
                                                                             const Image::Pointer &mask,
                                                                             int sliceDirection,
                                                                             FeatureValueList &featureList)
  {
    // Must be set before the call below, which reads it when it evaluates the slices.
    m_SliceWiseUsesParameters = true;
    const FeatureValueList result = this->CalculateFeaturesSlicewise(feature, mask, sliceDirection);
    // Appends, so entries already in the caller's list are kept.
    featureList.insert(featureList.end(), result.begin(), result.end());
  }

  FeatureValueList AbstractGlobalImageFeature::CalculateFeaturesSlicewise(const Image::Pointer &feature,
                                                                          const Image::Pointer &mask,
                                                                          int direction)
  {
    VolumeType::Pointer volume;
    MaskVolumeType::Pointer maskVolume;
    CastToItkImage(feature.GetPointer(), volume);
    CastToItkImage(mask.GetPointer(), maskVolume);

    // s is the axis that is stepped through, u and v span the slice in ascending order. A
    // direction other than 1 or 2 slices along axis 0.
    unsigned int s = 0, u = 1, v = 2;
    if (direction == 1)
    {
      s = 1;
      u = 0;
      v = 2;
    }
    else if (direction == 2)
    {
      s = 2;
      u = 0;
      v = 1;
    }

    const auto size = volume->GetLargestPossibleRegion().GetSize();
    // The slices are read at the image's indices from the mask as well; a smaller mask would be read past its end.
    CheckMaskSize(SliceWiseMaskSizeMessage, mask.GetPointer(), size);
    const auto spacing = volume->GetSpacing();

    // A volume of 100 x 80 x 20 gives 20 slices of 100 x 80 for direction 2, and 80 slices of 100
    // x 20 for direction 1.
    SliceType::SizeType sliceSize;
    sliceSize[0] = size[u];
    sliceSize[1] = size[v];
    SliceType::SpacingType sliceSpacing;
    sliceSpacing[0] = spacing[u];
    sliceSpacing[1] = spacing[v];

    std::vector<Image::Pointer> imageSlices;
    std::vector<Image::Pointer> maskSlices;
    for (itk::SizeValueType k = 0; k < size[s]; ++k)
    {
      // Created anew for each position because the buffers are handed over below; a reused slice
      // would overwrite the ones already collected.
      auto slice = NewSlice<SliceType>(sliceSize, sliceSpacing);
      auto maskSlice = NewSlice<MaskSliceType>(sliceSize, sliceSpacing);
      unsigned int voxelsInMask = 0;
      VolumeType::IndexType index;
      index[s] = static_cast<itk::IndexValueType>(k);
      SliceType::IndexType sliceIndex;
      for (itk::SizeValueType a = 0; a < sliceSize[0]; ++a)
      {
        for (itk::SizeValueType b = 0; b < sliceSize[1]; ++b)
        {
          index[u] = sliceIndex[0] = static_cast<itk::IndexValueType>(a);
          index[v] = sliceIndex[1] = static_cast<itk::IndexValueType>(b);
          slice->SetPixel(sliceIndex, volume->GetPixel(index));
          const unsigned short label = maskVolume->GetPixel(index);
          maskSlice->SetPixel(sliceIndex, label);
          if (label > 0)
            ++voxelsInMask;
        }
      }
      // The slices' buffers pass to the toolkit images without a copy.
      if (voxelsInMask > 0)
      {
        // Both lists grow together, so equal positions belong to the same slice. Slices without
        // mask voxels are dropped and do not count in the statistics.
        imageSlices.push_back(AdoptItkImageMemory(slice.GetPointer()));
        maskSlices.push_back(AdoptItkImageMemory(maskSlice.GetPointer()));
      }
    }

    std::vector<FeatureValueList> sliceFeatures;
    for (std::size_t i = 0; i < imageSlices.size(); ++i)
    {
      FeatureValueList features;
      // The mask slice serves as both mask arguments, as no second mask is passed in here.
      if (m_SliceWiseUsesParameters)
        this->CalculateFeaturesUsingParameters(imageSlices[i], maskSlices[i], maskSlices[i], features);
      else
        features = this->CalculateFeatures(imageSlices[i], maskSlices[i]);
      sliceFeatures.push_back(std::move(features));
    }

    FeatureValueList result;
    // An empty mask ends here with an empty list; below, front() and the division by n need at
    // least one slice.
    if (sliceFeatures.empty())
      return result;

    // Entries of different slices are paired by position; only the first slice's entries are summarised.
    const std::size_t count = sliceFeatures.front().size();
    const double n = static_cast<double>(sliceFeatures.size());
    std::vector<double> mean(count, 0.0);
    std::vector<double> variance(count, 0.0);
    // The size test guards against a slice that returned fewer entries than the first one.
    for (const auto &features : sliceFeatures)
      for (std::size_t j = 0; j < count && j < features.size(); ++j)
        mean[j] += features[j].second / n;
    // Needs the finished means, hence the second pass. It divides by n, not n - 1: values 2 and 4
    // give mean 3 and variance 1.
    for (const auto &features : sliceFeatures)
      for (std::size_t j = 0; j < count && j < features.size(); ++j)
        variance[j] += (features[j].second - mean[j]) * (features[j].second - mean[j]) / n;

    // Two slices of five features each give 20 entries: ten slice values, five means and five
    // variances.
    for (const auto &features : sliceFeatures)
      result.insert(result.end(), features.begin(), features.end());
    const FeatureValueList &first = sliceFeatures.front();
    for (std::size_t j = 0; j < count; ++j)
      result.emplace_back(SliceWiseMeanPrefix + first[j].first, mean[j]);
    for (std::size_t j = 0; j < count; ++j)
      result.emplace_back(SliceWiseVariancePrefix + first[j].first, variance[j]);
    return result;
  }
} // namespace vexo
