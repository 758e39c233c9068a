#ifndef PLANARFIGURELABELIMAGE_H
#define PLANARFIGURELABELIMAGE_H

#include "vexocoreimage.h"

namespace vexo
{
  namespace planarfiguretonrrd
  {
    /** Where a figure's mask lies in the reference image: the slice `slice` across index axis `axis`,
     *  the mask's index (i, j) running along the in-plane axes (1, 2), (0, 2) or (0, 1). */
    struct FigurePlacement
    {
      Image::Pointer mask;
      unsigned int axis = 2;
      unsigned int slice = 0;
    };

    /** The label image of a figure: unsigned short on the reference's grid (dimension, sizes and
     *  geometry, direction included), each voxel of the slice the mask's value at its in-plane
     *  index (0 where the mask does not reach), every other voxel 0. */
    Image::Pointer FillLabelImageFromMask(const Image *reference, const FigurePlacement &placement);
  } // namespace planarfiguretonrrd
} // namespace vexo

#endif
