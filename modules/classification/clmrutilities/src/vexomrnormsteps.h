#ifndef VEXOMRNORMSTEPS_H
#define VEXOMRNORMSTEPS_H

// The steps both normalization filters are made of. Their definitions (vexomrnormsteps.hxx) are
// compiled once for the eight scalar types in 2-D and 3-D; the filters' own files only call them.

#include <itkImage.h>

#include <cstdint>
#include <string>

#include "vexocoreimage.h"
#include "vexopixeltypetraits.h"

namespace vexo
{
  /** Texts of the filters' errors; each message begins with the filter's class name and ": ". */
  constexpr const char *MRNormMaskNotSetText = " is not set";
  constexpr const char *MRNormMaskSizeText = " has size ";
  constexpr const char *MRNormEmptyRegionText = " holds no voxel of label 1";
  constexpr const char *MRNormConstantImageText = "the image holds the one value ";
  constexpr const char *MRNormNoRangeText = ", so it has no intensity range to normalize";
  constexpr const char *MRNormScaleText = ": the scale needs to be finite and at least 0.0001, as the offset needs to be finite";
  constexpr const char *MRNormTargetWidthText = "TargetWidth ";
  constexpr const char *MRNormTargetValueText = "TargetValue ";
  constexpr const char *MRNormNotPositiveText = " is not a positive finite number";
  constexpr const char *MRNormNotFiniteText = " is not a finite number";

  namespace mrnorm
  {
    /** The region of a mask: 1 at its label-1 voxels, 0 elsewhere. */
    template <unsigned int D>
    using RegionMask = itk::Image<unsigned char, D>;

    /** Smallest scale that a normalization accepts. */
    constexpr double MinimumScale = 0.0001;

    /** `value` written with ten significant digits, for messages that name computed values. */
    std::string NumberText(double value);

    /** Throws the filter's error for an unset mask slot ("<class>: <slot> is not set"). */
    void RequireMask(const Image *mask, const char *className, const char *slot);

    /** Output information of both filters: the input's pixel type (channel 0), dimension and time
     *  geometry, one channel, and a copy of the input's properties that the output owns. */
    void InitializeOutputFromInput(const Image *input, Image *output);

    /** Throws unless the offset is finite and the scale finite and at least MinimumScale; `values`
     *  names what they were computed from. */
    void CheckNormalization(const char *className, const std::string &values, double offset, double scale);

    /** The label-1 voxels of `mask` (its value read as a 32-bit integer is 1: for a floating-point
     *  mask 1 <= v < 2) as 1 and all others as 0, on the mask's grid but only over the box that
     *  holds every label-1 voxel: its largest region starts at the box's index. The mask is checked
     *  against the image's size first. Throws vexo::Exception naming the slot for a mask of another
     *  size or without any label-1 voxel; the dispatch's exception for a mask of another pixel type. */
    template <unsigned int D>
    typename RegionMask<D>::Pointer LabelOneRegion(const Image *mask,
                                                   const itk::Size<D> &imageSize,
                                                   const char *className,
                                                   const char *slot);

    /** Smallest and largest voxel value of the whole image. */
    struct ValueRange
    {
      double minimum = 0.0;
      double maximum = 0.0;
    };

    /** The image's range; throws for a constant image, whose histograms would have no width. */
    template <typename T, unsigned int D>
    ValueRange ComputeImageRange(const itk::Image<T, D> *image, const char *className);

    /** Statistics of the label-1 voxels; the median and the mode are bin centres of a 256-bin
     *  histogram between the given bounds, mode ties going to the lower bin. The statistics filter
     *  sees the image only inside the region's box, which holds every label-1 voxel. */
    struct RegionStatistics
    {
      double mean = 0.0;
      double median = 0.0;
      double mode = 0.0;
      double sigma = 0.0;
    };

    template <typename T, unsigned int D>
    RegionStatistics ComputeRegionStatistics(const itk::Image<T, D> *image, const RegionMask<D> *region, const ValueRange &bounds);

    /** The 2 % and 98 % quantiles of the label-1 voxels in a 2048-bin histogram between the given
     *  bounds, interpolated inside their bins. */
    template <typename T, unsigned int D>
    ValueRange ComputeRegionQuantiles(const itk::Image<T, D> *image, const RegionMask<D> *region, const ValueRange &bounds);

    /** The statistic that a normalization base selects: 0 mean, 1 mode, 2 median, otherwise 0. */
    double SelectStatistic(const RegionStatistics &statistics, std::int32_t base);

    /** Gives the output (initialised on the input's grid) memory and writes (x - offset) / scale of
     *  every input voxel x into it, converted by ToPixelValue. With `clamp`, x is first replaced by
     *  the lower bound converted to T where it lies below it, by the upper bound converted to T where
     *  it lies above it. */
    template <typename T, unsigned int D>
    void WriteNormalized(const itk::Image<T, D> *input, Image *output, double offset, double scale, const ValueRange *clamp);
  } // namespace mrnorm
} // namespace vexo

// Explicit instances of the typed steps, written in vexomrnormsteps2d.cpp and vexomrnormsteps3d.cpp.
#define VEXO_MRNORM_STEP_INSTANCES(T, D)                                                                       \
  template vexo::mrnorm::ValueRange vexo::mrnorm::ComputeImageRange<T, D>(const itk::Image<T, D> *, const char *); \
  template vexo::mrnorm::RegionStatistics vexo::mrnorm::ComputeRegionStatistics<T, D>(                           \
    const itk::Image<T, D> *, const vexo::mrnorm::RegionMask<D> *, const vexo::mrnorm::ValueRange &);            \
  template vexo::mrnorm::ValueRange vexo::mrnorm::ComputeRegionQuantiles<T, D>(                                  \
    const itk::Image<T, D> *, const vexo::mrnorm::RegionMask<D> *, const vexo::mrnorm::ValueRange &);            \
  template void vexo::mrnorm::WriteNormalized<T, D>(                                                             \
    const itk::Image<T, D> *, vexo::Image *, double, double, const vexo::mrnorm::ValueRange *);

#endif
