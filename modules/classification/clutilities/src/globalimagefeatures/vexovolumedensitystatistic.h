#ifndef VEXOVOLUMEDENSITYSTATISTIC_H
#define VEXOVOLUMEDENSITYSTATISTIC_H

// The intensity part of the morphological density features. Internal to the feature library:
// compiled for the eight scalar pixel types in 3-D.

#include <itkImage.h>

#include <array>
#include <string>

#include "vexocoreimage.h"
#include "vexofeaturevaluelist.h"

namespace vexo
{
  /** Names of the three entries, in the order they are appended. */
  constexpr std::array<const char *, 3> VolumeDensityStatisticNames = {
    "Volume integrated intensity", "Volume Moran's I index", "Volume Geary's C measure"};

  /** Start of the error for a mask of another size than the image. */
  constexpr const char *VolumeDensityStatisticMaskSizeText =
    "Volume density statistic: the mask must have the image's size; mask size ";

  /** Outer voxels per block of the pair sums: the blocks, not the threads, fix the order in which
   *  the sums are added, so the result does not depend on the number of threads. */
  constexpr std::size_t VolumeDensityPairBlock = 64;

  /** What the density class hands to the statistic. */
  struct GIFVolumetricDensityStatisticsParameters
  {
    /** Volume of the mask's surface mesh. */
    double volume = 0.0;
    /** Feature-name prefix. */
    std::string prefix;
  };

  /**
   * Appends, named `parameters.prefix` + each of VolumeDensityStatisticNames:
   * - the mean intensity of the masked voxels (mask value not 0 after conversion to unsigned short)
   *   times `parameters.volume`;
   * - Moran's I = (n / W) sum w_ij (x_i - mean)(x_j - mean) / sum (x_i - mean)^2 and
   * - Geary's C = ((n - 1) / 2W) sum w_ij (x_i - x_j)^2 / sum (x_i - mean)^2,
   * over every ordered pair of distinct masked voxels, with w_ij = 1 / their physical distance
   * (origin, spacing and direction of `image`) and W the sum of the weights. Differences of integer
   * values are exact, of float values formed in float. One voxel, constant intensities or a NaN
   * intensity give NaN autocorrelations; no voxel gives NaN for all three.
   * Every term is symmetric in i and j: each unordered pair is summed once, with the later voxel
   * in scan order, and the sums doubled. The pairs are summed per block of VolumeDensityPairBlock
   * first voxels in scan order, the blocks on ITK's multithreader, and the block sums added in block
   * order, so the values do not depend on the number of threads. Throws vexo::Exception, with
   * nothing appended, for a mask of another size than the image.
   */
  template <typename TPixel, unsigned int VDimension>
  void CalculateVolumeDensityStatistic(const itk::Image<TPixel, VDimension> *image,
                                       Image::Pointer mask,
                                       GIFVolumetricDensityStatisticsParameters parameters,
                                       FeatureValueList &featureList);
} // namespace vexo

#endif
