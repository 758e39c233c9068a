#ifndef VEXOVOLUMEDENSITYSTATISTIC_H
#define VEXOVOLUMEDENSITYSTATISTIC_H

// The intensity part of the morphological density features. Internal to the feature library:
// compiled for the eight scalar pixel types in 3-D.

#include <itkImage.h>

#include <array>
#include <cstdint>
#include <string>

#include "vexocoreimage.h"
#include "vexofeaturevaluelist.h"
#include "vexophysicalmemory.h"

namespace vexo
{
  /** Names of the three entries, in the order they are appended. */
  constexpr std::array<const char *, 3> VolumeDensityStatisticNames = {
    "Volume integrated intensity", "Volume Moran's I index", "Volume Geary's C measure"};

  /** Start of the error for a mask of another size than the image. */
  constexpr const char *VolumeDensityStatisticMaskSizeText =
    "Volume density statistic: the mask must have the image's size; mask size ";

  /** What the density class hands to the statistic. */
  struct GIFVolumetricDensityStatisticsParameters
  {
    /** Volume of the mask's surface mesh. */
    double volume = 0.0;
    /** Feature-name prefix. */
    std::string prefix;
    /** The memory the pair sums' transforms may take at most: the machine's physical memory. */
    std::uint64_t memoryBytes = PhysicalMemory();
  };

  /** Throws what CalculateVolumeDensityStatistic throws when its transforms would need more than
   *  `memoryBytes`, for a three-dimensional `mask`: so that a caller can refuse before any other
   *  work. */
  void CheckVolumeDensityStatisticMemory(const Image *mask, std::uint64_t memoryBytes);

  /**
   * Appends, named `parameters.prefix` + each of VolumeDensityStatisticNames:
   * - the mean intensity of the masked voxels (mask value not 0 after conversion to unsigned short)
   *   times `parameters.volume`;
   * - Moran's I = (n / W) sum w_ij (x_i - mean)(x_j - mean) / sum (x_i - mean)^2 and
   * - Geary's C = ((n - 1) / 2W) sum w_ij (x_i - x_j)^2 / sum (x_i - mean)^2,
   * over every ordered pair of distinct masked voxels, with w_ij = 1 / their physical distance
   * (spacing and direction of `image`) and W the sum of the weights. The pair sums are taken by
   * convolution over the masked voxels' bounding box (SumInverseDistancePairs), exact up to
   * rounding, with the same bits for any number of threads; sum w_ij (x_i - x_j)^2 is formed from
   * the deviations, 2 (sum_i (x_i - mean)^2 sum_j w_ij - sum w_ij (x_i - mean)(x_j - mean)), and is 0
   * when all masked values are equal. One voxel, constant intensities or a NaN (or infinite)
   * intensity give NaN autocorrelations; no voxel gives NaN for all three.
   * Throws vexo::Exception, with nothing appended, for a mask of another size than the image and
   * when the transforms would need more than `parameters.memoryBytes` (the message gives the bytes).
   */
  template <typename TPixel, unsigned int VDimension>
  void CalculateVolumeDensityStatistic(const itk::Image<TPixel, VDimension> *image,
                                       Image::Pointer mask,
                                       GIFVolumetricDensityStatisticsParameters parameters,
                                       FeatureValueList &featureList);
} // namespace vexo

#endif
