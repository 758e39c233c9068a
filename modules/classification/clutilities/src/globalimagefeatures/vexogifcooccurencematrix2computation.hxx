/*
 * Counts how often pairs of intensity bins occur at given voxel offsets inside a mask, and turns
 * the counts into named feature values. CalculateCooccurenceFeatures checks its input, selects the
 * offsets and lets FillCooccurenceMatrix fill one matrix per offset, in parallel batches. Each
 * matrix yields its own set of values, and the sum of the matrices yields an overall set. The list
 * receives the overall values, then the mean over the offsets, then the deviation.
 */
#ifndef VEXOGIFCOOCCURENCEMATRIX2COMPUTATION_HXX
#define VEXOGIFCOOCCURENCEMATRIX2COMPUTATION_HXX

#include "vexogifcooccurencematrix2.h"

#include <itkImageRegionConstIterator.h>
#include <itkImageRegionConstIteratorWithIndex.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "vexocooccurencefeaturevalues.h"
#include "vexocooccurencematrixholder.h"
#include "vexoexception.h"
#include "vexoimagebridgeinstances.h"
#include "vexomasksize.h"
#include "vexoparallelitems.h"
#include "vexotextureoffsets.h"

namespace vexo
{
  // Adds the pairs of one offset to the holder without clearing it, so the caller must zero the
  // matrix first. The mask and the image are walked in step, which works only because both cover
  // the same region.
  template <typename TPixel, unsigned int VDimension>
  void FillCooccurenceMatrix(const itk::Image<TPixel, VDimension> *image,
                             const itk::Image<unsigned short, VDimension> *mask,
                             const itk::Offset<VDimension> &offset,
                             int distance,
                             CooccurenceMatrixHolder &holder)
  {
    using ImageType = itk::Image<TPixel, VDimension>;
    using MaskType = itk::Image<unsigned short, VDimension>;

    const typename MaskType::RegionType region = mask->GetLargestPossibleRegion();
    // Neighbours are read by index, so both images must hold the whole common region.
    if (image->GetLargestPossibleRegion() != region || image->GetBufferedRegion() != region ||
        mask->GetBufferedRegion() != region)
      vexoThrow() << CooccurenceRegionText;
    // An offset component may exceed the distance by one at most: distance 2 allows -3 to 3. The
    // 64-bit type keeps the addition from overflowing at the largest int, and a distance below -1
    // gives a negative reach and is refused.
    const std::int64_t reach = static_cast<std::int64_t>(distance) + 1;
    bool offsetFits = reach >= 0;
    for (unsigned int axis = 0; offsetFits && axis < VDimension; ++axis)
      offsetFits = offset[axis] >= -reach && offset[axis] <= reach;
    if (!offsetFits)
      vexoThrow() << CooccurenceOffsetText << offset << CooccurenceDistanceText << distance;

    itk::ImageRegionConstIteratorWithIndex<MaskType> maskIt(mask, region);
    itk::ImageRegionConstIterator<ImageType> imageIt(image, region);
    for (; !maskIt.IsAtEnd(); ++maskIt, ++imageIt)
    {
      if (maskIt.Get() == 0)
        continue;
      const typename MaskType::IndexType neighbour = maskIt.GetIndex() + offset;
      // The inside test has to come first, because GetPixel does not check its index.
      if (!region.IsInside(neighbour) || mask->GetPixel(neighbour) == 0)
        continue;
      const double value = static_cast<double>(imageIt.Get());
      const double neighbourValue = static_cast<double>(image->GetPixel(neighbour));
      // BinOfIntensity would put a NaN into bin 0, so such pairs are dropped before binning.
      if (std::isnan(value) || std::isnan(neighbourValue))
        continue;
      const int i = holder.BinOfIntensity(value);
      const int j = holder.BinOfIntensity(neighbourValue);
      // Each pair is counted in both directions, which keeps the matrix symmetric. Bins 2 and 5
      // add 1 to (2, 5) and 1 to (5, 2); two voxels of bin 3 add 2 to (3, 3). The matrix total is
      // therefore twice the number of pairs.
      holder.matrix(i, j) += 1.0;
      holder.matrix(j, i) += 1.0;
    }
  }

  template <typename TPixel, unsigned int VDimension>
  void CalculateCooccurenceFeatures(const itk::Image<TPixel, VDimension> *image,
                                    Image::Pointer mask,
                                    FeatureValueList &featureList,
                                    CooccurenceSettings settings)
  {
    using MaskType = itk::Image<unsigned short, VDimension>;

    if (image == nullptr)
      vexoThrow() << CooccurenceNoImageText;
    if (mask.IsNull())
      vexoThrow() << CooccurenceNoMaskText;
    // Repeated here for callers that do not go through the class; the conversion of the range to
    // int further down relies on it.
    if (!IsValidCooccurenceRange(settings.Range))
      vexoThrow() << CooccurenceErrorPrefix << CooccurenceRangeRuleText << settings.Range;
    if (settings.Bins < 1)
      vexoThrow() << CooccurenceBinsText << settings.Bins;
    CheckMaskSize(CooccurenceMaskSizeText, mask.GetPointer(), image->GetLargestPossibleRegion().GetSize());
    // Direction 1 is the single step along the third axis, which a 2-D image does not have.
    if (VDimension == 2 && settings.Direction == 1)
      vexoThrow() << CooccurenceDirectionOneText;
    const std::vector<itk::Offset<VDimension>> offsets =
      SelectTextureOffsets<VDimension>(settings.Range, settings.Direction);

    // The mask is converted to unsigned short, the one mask type FillCooccurenceMatrix takes. The
    // scan below stops at the first voxel that is not 0.
    typename MaskType::Pointer itkMask;
    CastToItkImage(static_cast<const Image *>(mask.GetPointer()), itkMask);
    bool maskHoldsVoxel = false;
    itk::ImageRegionConstIterator<MaskType> it(itkMask, itkMask->GetLargestPossibleRegion());
    for (; !maskHoldsVoxel && !it.IsAtEnd(); ++it)
      maskHoldsVoxel = it.Get() != 0;
    if (!maskHoldsVoxel)
      vexoThrow() << CooccurenceEmptyMaskText;

    const int distance = static_cast<int>(settings.Range);
    CooccurenceMatrixHolder overall(settings.MinimumIntensity, settings.MaximumIntensity, settings.Bins);
    // One slot per offset, so parallel items write to separate records and the order of the
    // results does not depend on which finishes first.
    std::vector<CooccurenceFeatureValues> perOffset(offsets.size());
    // The offsets are independent: a batch of them runs on ITK's multithreader, each into a matrix
    // of its own, and the batch's matrices are added to the overall one in offset order. The
    // matrices are made once and cleared for the next batch.
    std::vector<CooccurenceMatrixHolder> holders(std::min(offsets.size(), ParallelBatchSize()), overall);
    // With 13 offsets and 4 holders the batches are 0-3, 4-7, 8-11 and 12. The last one uses
    // holder 0 only, and the summing loop stops at `last`, so old counts in the other holders are
    // not added again.
    for (std::size_t first = 0; first < offsets.size(); first += holders.size())
    {
      const std::size_t last = std::min(offsets.size(), first + holders.size());
      ParallelItems(first, last, [&](std::size_t k) {
        CooccurenceMatrixHolder &holder = holders[k - first];
        holder.matrix.setZero();
        FillCooccurenceMatrix(image, itkMask.GetPointer(), offsets[k], distance, holder);
        ComputeCooccurenceFeatureValues(holder, perOffset[k]);
      });
      for (std::size_t k = first; k < last; ++k)
        overall.matrix += holders[k - first].matrix;
    }

    CooccurenceFeatureValues overallValues, mean, deviation;
    // These values come from the summed counts, so an offset with many pairs weighs more here. In
    // the mean below each offset weighs the same.
    ComputeCooccurenceFeatureValues(overall, overallValues);
    AggregateCooccurenceFeatureValues(perOffset, mean, deviation);

    AppendCooccurenceFeatureValues(overallValues, settings.FeaturePrefix + CooccurenceOverallPrefix, featureList);
    AppendCooccurenceFeatureValues(mean, settings.FeaturePrefix + CooccurenceMeanPrefix, featureList);
    AppendCooccurenceFeatureValues(deviation, settings.FeaturePrefix + CooccurenceDeviationPrefix, featureList);
  }
} // namespace vexo

#endif
