#ifndef VEXOGIFFIRSTORDERSTATISTICSCOMPUTATION_H
#define VEXOGIFFIRSTORDERSTATISTICSCOMPUTATION_H

#include "vexofeaturevaluelist.h"

#include <itkImage.h>

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vexocoreimage.h"
#include "vexofeatureregion.h"

namespace vexo
{
  /** What the first-order feature class hands to its computation: the histogram's range and bin
   *  count, taken from the class's intensity quantifier, and the text put before every feature name. */
  struct FirstOrderStatisticsSettings
  {
    double minimumIntensity = 0.0;
    double maximumIntensity = 0.0;
    int bins = 0;
    std::string prefix;
    /** The intensity range of the whole image, when the image handed over is only the mask's
     *  region (the feature class takes it from the region step); without it the computation finds
     *  the range of the image it is given. */
    std::optional<ImageIntensityRange> wholeImageRange;
  };

  /** Texts of the computation's errors; each names the rule that was broken. */
  constexpr const char *FirstOrderNoImageText = "First-order statistics: no image given";
  constexpr const char *FirstOrderNoMaskText = "First-order statistics: no mask given";
  constexpr const char *FirstOrderMaskSizeText =
    "First-order statistics: the mask must have the image's size; mask size ";
  constexpr const char *FirstOrderEmptyMaskText =
    "First-order statistics: the mask holds no voxel of value 1 (only voxels whose mask value is exactly 1 are counted)";
  constexpr const char *FirstOrderBinsText = "First-order statistics: the number of bins must be at least 1, got ";

  /** The first-order statistics, in the order in which they are appended. */
  constexpr std::size_t NumberOfFirstOrderStatistics = 50;
  extern const std::array<const char *, NumberOfFirstOrderStatistics> FirstOrderStatisticsNames;

  /** Appends the 50 first-order statistics of the voxels of `image` whose `mask` value is 1 to
   *  `features`, each named `settings.prefix` followed by its name. Only the voxels of label 1 are
   *  visited and counted, in raster order; the statistics and the label's histogram are those of
   *  ITK's label statistics. The histogram-based values use
   *  `settings.bins` bins from `settings.minimumIntensity` to `settings.maximumIntensity`.
   *  Throws vexo::Exception, with `features` unchanged, when the mask is missing, differs from the
   *  image in size or fewer than one bin is asked for (before any voxel is read), or when the mask
   *  holds no voxel of value 1. Instances exist for char, unsigned char, short, unsigned short,
   *  int, unsigned int, float and double in 2-D and 3-D. */
  template <typename TPixel, unsigned int VDimension>
  void CalculateFirstOrderStatistics(const itk::Image<TPixel, VDimension> *image,
                                     Image::Pointer mask,
                                     FeatureValueList &features,
                                     FirstOrderStatisticsSettings settings);
} // namespace vexo

#endif
