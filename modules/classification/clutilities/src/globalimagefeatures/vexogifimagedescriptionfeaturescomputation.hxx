/*
 * Works out the descriptive values of one typed image and its mask. The whole image contributes
 * its size, spacing, sum and an intensity range that was found beforehand; a single loop over the
 * smaller region gathers count, sum, range and extent of the masked voxels. The results are laid
 * out in one array whose order matches the name table, then appended with the prefix.
 */
#ifndef VEXOGIFIMAGEDESCRIPTIONFEATURESCOMPUTATION_HXX
#define VEXOGIFIMAGEDESCRIPTIONFEATURESCOMPUTATION_HXX

#include "vexogifimagedescriptionfeatures.h"

#include <itkMultiThreaderBase.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "vexoexception.h"
#include "vexoimagebridgeinstances.h"
#include "vexomasksize.h"

namespace vexo
{
  /** The sum of `count` voxels as one pass in memory order adds them in double precision. Integers
   *  whose every partial sum stays below 2^53 in magnitude add exactly in any order: they are summed
   *  in 64-bit integers in slices on ITK's multithreader. Other voxels are added in order. */
  template <typename TPixel>
  double SumOfVoxels(const TPixel *voxel, std::uint64_t count, const ImageIntensityRange &range)
  {
    if constexpr (std::is_integral_v<TPixel>)
    {
      constexpr double ExactIntegers = 9007199254740992.0; // 2^53
      // The largest magnitude times the count bounds every partial sum. For an int image that
      // reaches -2^31, the integer path ends at 2^22 = 4194304 voxels; from there on the plain
      // loop is used.
      const double largest = std::max(std::abs(range.PixelTypeMinimum()), std::abs(range.PixelTypeMaximum()));
      if (count > 0 && largest * static_cast<double>(count) < ExactIntegers)
      {
        // At most one slice per voxel, so no slice is empty; the test for count > 0 above keeps
        // the division by slices defined.
        const std::uint64_t slices = std::min<std::uint64_t>(count, 64);
        std::vector<std::int64_t> sums(slices, 0);
        auto threader = itk::MultiThreaderBase::New();
        threader->ParallelizeArray(
          0,
          slices,
          [&](itk::SizeValueType slice) {
            std::int64_t sum = 0;
            // The end of one slice is computed exactly like the start of the next, so no voxel is
            // missed or counted twice. With 100 voxels in 64 slices, slice 0 takes voxel 0 and
            // slice 1 takes voxels 1 and 2.
            for (std::uint64_t k = count * slice / slices, end = count * (slice + 1) / slices; k < end; ++k)
              sum += static_cast<std::int64_t>(voxel[k]);
            // Each slice writes only its own element, so the threads need no lock.
            sums[slice] = sum;
          },
          nullptr);
        std::int64_t total = 0;
        for (const std::int64_t sum : sums)
          total += sum;
        return static_cast<double>(total);
      }
    }
    // Rounding depends on the order of the additions here, so this loop stays sequential. A NaN
    // voxel makes the whole sum NaN.
    double sum = 0.0;
    for (std::uint64_t k = 0; k < count; ++k)
      sum += static_cast<double>(voxel[k]);
    return sum;
  }

  // Requires an image, a whole mask of the same size and a fully buffered image, and throws before
  // anything is appended otherwise. An empty mask is no error: its count is 0, and its mean, range
  // and extent are NaN.
  template <typename TPixel, unsigned int VDimension>
  void CalculateImageDescriptionFeatures(const itk::Image<TPixel, VDimension> *image,
                                         const FeatureRegion &featureRegion,
                                         FeatureValueList &featureList,
                                         std::string prefix)
  {
    using ImageType = itk::Image<TPixel, VDimension>;
    using MaskType = itk::Image<unsigned short, VDimension>;
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

    if (image == nullptr)
      vexoThrow() << ImageDescriptionNoImageText;
    const Image::Pointer &mask = featureRegion.GetWholeMask();
    if (mask.IsNull())
      vexoThrow() << ImageDescriptionNoMaskText;
    const auto region = image->GetLargestPossibleRegion();
    CheckMaskSize(ImageDescriptionMaskSizeText, mask.GetPointer(), region.GetSize());
    // The sum below reads voxelCount voxels straight from the buffer, which would run past its end
    // if only a part were loaded.
    if (image->GetBufferedRegion() != region)
      vexoThrow() << "Image description: the image holds only part of its voxels in memory";

    // The whole image: its range is found by the region step (once for all classes), its sum here.
    const std::uint64_t voxelCount = region.GetNumberOfPixels();
    const ImageIntensityRange range = featureRegion.GetWholeImageRange();
    // A NaN voxel is never a minimum or maximum; an image without comparable voxels keeps the starts.
    const TPixel imageMinimum = static_cast<TPixel>(range.PixelTypeMinimum());
    const TPixel imageMaximum = static_cast<TPixel>(range.PixelTypeMaximum());
    const double imageSum = SumOfVoxels(image->GetBufferPointer(), voxelCount, range);

    // The masked voxels, on the region in memory order (the whole image's order), first axis fastest,
    // with the voxel's index in the region kept alongside.
    const auto regionImage = ToItkImage<ImageType>(static_cast<const Image *>(featureRegion.GetImage().GetPointer()));
    typename MaskType::Pointer itkMask;
    CastToItkImage(static_cast<const Image *>(featureRegion.GetMask().GetPointer()), itkMask);
    const auto maskRegion = regionImage->GetLargestPossibleRegion();
    const TPixel *regionVoxel = regionImage->GetBufferPointer();
    const unsigned short *inside = itkMask->GetBufferPointer();
    // Image and mask of the region are read with this one count and index, so both buffers have to
    // share the same layout.
    const std::uint64_t regionCount = maskRegion.GetNumberOfPixels();

    std::uint64_t insideCount = 0;
    double insideSum = 0.0;
    // Tells "a comparable value was seen" apart from "a masked voxel was seen": a mask covering
    // only NaN voxels has a count but no minimum or maximum.
    bool insideHasValue = false;
    TPixel insideMinimum = std::numeric_limits<TPixel>::max();
    TPixel insideMaximum = std::numeric_limits<TPixel>::lowest();
    itk::Index<VDimension> lowest, highest, index;
    // Opposite extremes as starts, so the first masked voxel sets both corners of the bounding
    // box.
    lowest.Fill(std::numeric_limits<itk::IndexValueType>::max());
    highest.Fill(std::numeric_limits<itk::IndexValueType>::lowest());
    index.Fill(0);

    for (std::uint64_t k = 0; k < regionCount; ++k)
    {
      if (inside[k] != 0)
      {
        const TPixel value = regionVoxel[k];
        ++insideCount;
        // NaN is not filtered here, so one masked NaN makes the mask's mean NaN while minimum and
        // maximum skip it.
        insideSum += static_cast<double>(value);
        // False only for NaN, so integer voxels always pass.
        if (value == value)
        {
          // The flag accepts the first value whatever it is. Positive infinity, for one, is not
          // below the numeric maximum used as start and would otherwise be lost.
          if (!insideHasValue || value < insideMinimum)
            insideMinimum = value;
          if (!insideHasValue || value > insideMaximum)
            insideMaximum = value;
          insideHasValue = true;
        }
        for (unsigned int d = 0; d < VDimension; ++d)
        {
          lowest[d] = std::min(lowest[d], index[d]);
          highest[d] = std::max(highest[d], index[d]);
        }
      }
      // Advances the index like an odometer: in a region of 3 by 2, (2, 0) is followed by (0, 1).
      // It has to run for voxels outside the mask too, or index and k would drift apart.
      for (unsigned int d = 0; d < VDimension; ++d)
      {
        if (++index[d] < static_cast<itk::IndexValueType>(maskRegion.GetSize(d)))
          break;
        index[d] = 0;
      }
    }

    // Values along an axis the image does not have: size, spacing and extent 1.
    auto sizeAlong = [](const auto &size, unsigned int axis) {
      return axis < VDimension ? static_cast<double>(size[axis]) : 1.0;
    };
    auto spacingAlong = [](const auto &spacing, unsigned int axis) { return axis < VDimension ? spacing[axis] : 1.0; };
    auto extentAlong = [&](unsigned int axis) {
      // Comes before the axis test, so an empty mask gives NaN even along an axis the image lacks.
      if (insideCount == 0)
        return NaN;
      // Both ends are included: indices 4 to 9 give an extent of 6. Being a difference, it does
      // not depend on where the region lies in the image.
      return axis < VDimension ? static_cast<double>(highest[axis] - lowest[axis] + 1) : 1.0;
    };

    const auto imageSize = region.GetSize();
    // The whole mask's size and spacing, as its toolkit view has them.
    itk::Size<VDimension> maskSize;
    itk::Vector<double, VDimension> maskSpacing;
    // Spacing is read from the geometry of time step 0.
    const Vector3D wholeMaskSpacing = mask->GetGeometry(0)->GetSpacing();
    for (unsigned int d = 0; d < VDimension; ++d)
    {
      maskSize[d] = mask->GetDimension(static_cast<int>(d));
      maskSpacing[d] = wholeMaskSpacing[d];
    }
    // The order has to match ImageDescriptionNames entry by entry, as the loop below pairs them by
    // index.
    const double values[NumberOfImageDescriptionValues] = {
      sizeAlong(imageSize, 0),
      sizeAlong(imageSize, 1),
      sizeAlong(imageSize, 2),
      spacingAlong(image->GetSpacing(), 0),
      spacingAlong(image->GetSpacing(), 1),
      spacingAlong(image->GetSpacing(), 2),
      imageSum / static_cast<double>(voxelCount),
      static_cast<double>(imageMinimum),
      static_cast<double>(imageMaximum),
      sizeAlong(maskSize, 0),
      sizeAlong(maskSize, 1),
      sizeAlong(maskSize, 2),
      extentAlong(0),
      extentAlong(1),
      extentAlong(2),
      spacingAlong(maskSpacing, 0),
      spacingAlong(maskSpacing, 1),
      spacingAlong(maskSpacing, 2),
      static_cast<double>(insideCount),
      insideCount == 0 ? NaN : insideSum / static_cast<double>(insideCount),
      insideHasValue ? static_cast<double>(insideMinimum) : NaN,
      insideHasValue ? static_cast<double>(insideMaximum) : NaN,
    };
    for (std::size_t i = 0; i < NumberOfImageDescriptionValues; ++i)
      featureList.emplace_back(prefix + ImageDescriptionNames[i], values[i]);
  }
} // namespace vexo

#endif
