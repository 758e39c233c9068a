#ifndef SKULLMASKGROWTH_H
#define SKULLMASKGROWTH_H

// The computation of VexoCLSkullMask: the dark background that touches the darkest corner of a
// head image, grown over face neighbours whose minimum over several co-registered images is below
// 35, and its complement as the head mask.

#include <itkImage.h>

#include <functional>
#include <vector>

namespace vexo
{
  namespace skullmask
  {
    using ImageType = itk::Image<double, 3>;
    using MaskType = itk::Image<unsigned short, 3>;

    /** A voxel belongs to the background when its minimum over the images is below this. */
    constexpr double Threshold = 35.0;

    /** The darkest of the eight corners of `image` (corner i takes the far end of axis k when bit k
     *  of i is set), the first one on ties, so (0, 0, 0) when all are equal; a NaN corner is never
     *  darker. `visit` is called with each corner in that order. Corners are offsets from 0. */
    MaskType::IndexType DarkestCorner(const ImageType *image, const std::function<void(const MaskType::IndexType &)> &visit = {});

    /** The head mask on the first image's grid and geometry: 0 on the 6-connected region of voxels
     *  whose minimum over `images` is below Threshold that holds `seed`, 1 everywhere else (also
     *  everywhere when the seed itself is not below it). A NaN voxel never lowers the minimum.
     *  Every image must have the first one's size. */
    MaskType::Pointer HeadMask(const std::vector<const ImageType *> &images, const MaskType::IndexType &seed);
  } // namespace skullmask
} // namespace vexo

#endif
