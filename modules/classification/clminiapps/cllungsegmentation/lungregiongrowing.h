#ifndef LUNGREGIONGROWING_H
#define LUNGREGIONGROWING_H

// The typed steps of VexoCLLungSegmentation. Their definitions are compiled in the kernel files
// only, split by dimension.

#include <itkImage.h>

#include "lungseedsearch.h"
#include "vexoimage.h"
#include "vexopixeltypetraits.h"

namespace vexo
{
  namespace lung
  {
    /** Texts of the seed search's errors and of its log record. */
    constexpr const char *NoSeedText = "No seed point for the region growing: ";
    constexpr const char *NoSeedInWindowText =
      "no voxel of the label mask within the search window around the image centre is foreground";
    constexpr const char *NoSeedBoundText = "the voxel spacing gives a distance bound of 0 or less: ";
    constexpr const char *SeedPointText = "Seedpoint: ";
    constexpr const char *RegionGrowingFunction = "StartRegionGrowing";

    /** Images with air padding below this value are split into three Otsu classes instead of two. */
    constexpr double PaddingMinimum = -3000.0;

    /** The Otsu class of the lungs: 1 when the minimum lies below the padding value, else 0. */
    inline int OtsuClassOffset(double minimum) { return minimum < PaddingMinimum ? 1 : 0; }
  } // namespace lung

  /** The smallest voxel value of `image` as a double; NaN voxels are skipped. An image without
   *  voxels leaves the largest finite double. */
  template <typename T, unsigned int D>
  void FindMinimumValue(const itk::Image<T, D> *image, double &minimum);

  /** Grows the region of voxels in [1, 255] (as T; 127 for char) face-connected to the seed that
   *  lung::FindSeed picks near the centre of `mask`, and stores it in `result` (1 inside, 0
   *  outside, the mask's pixel type and grid); a new image is made when the handle is empty. The
   *  seed is logged as "Seedpoint: [x, y, z]". Throws vexo::Exception when there is no seed. When
   *  the growing itself fails, `result` is left as it was. */
  template <typename T, unsigned int D>
  void StartRegionGrowing(const itk::Image<T, D> *mask, Image::Pointer &result);
} // namespace vexo

#define VEXO_LUNG_INSTANCES(T, D)                                                         \
  template void vexo::FindMinimumValue<T, D>(const itk::Image<T, D> *, double &);         \
  template void vexo::StartRegionGrowing<T, D>(const itk::Image<T, D> *, vexo::Image::Pointer &);

#endif
