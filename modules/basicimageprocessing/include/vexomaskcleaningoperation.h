#ifndef VEXOMASKCLEANINGOPERATION_H
#define VEXOMASKCLEANINGOPERATION_H

#include "vexocoreimage.h"

namespace vexo
{
  /** What starts the mask-size errors; the mask's and the image's sizes follow ("4x3, image size 4x4"). */
  constexpr const char *RangeBasedMaskingMaskSizeText = "RangeBasedMasking: mask size ";
  constexpr const char *MaskOutlierFilteringMaskSizeText = "MaskOutlierFiltering: mask size ";

  /** Mask cleaning against an intensity image. The image is 2-D or 3-D of one of the eight scalar
   *  pixel types (vexo::AccessByItkException otherwise); the mask has the image's size (a
   *  vexo::Exception before any pass otherwise) and any of those types, read as unsigned short. The
   *  result is a new unsigned-short mask on the image's grid in which each voxel keeps its mask
   *  value or becomes 0; both inputs are left unchanged. ITK throws when the mask does not share
   *  the image's physical space. An empty handle is a vexo::Exception. */
  class MaskCleaningOperation
  {
  public:
    /** Removes the voxels whose intensity lies strictly below `lower` (when `lowerOn`) or strictly
     *  above `upper` (when `upperOn`). A NaN limit or intensity removes nothing. */
    static Image::Pointer RangeBasedMasking(
      Image::Pointer &image, Image::Pointer &mask, bool lowerOn, double lower, bool upperOn, double upper);

    /** Removes the voxels whose intensity lies more than three population deviations from the
     *  mean of the masked intensities. A mask without a set voxel gives an all-zero result. */
    static Image::Pointer MaskOutlierFiltering(Image::Pointer &image, Image::Pointer &mask);
  };
} // namespace vexo

#endif
