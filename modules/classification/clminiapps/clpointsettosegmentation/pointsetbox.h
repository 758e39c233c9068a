#ifndef POINTSETBOX_H
#define POINTSETBOX_H

#include <itkImage.h>

#include <string>

#include "vexopointset.h"

namespace vexo
{
  namespace pointsetbox
  {
    using ImageType = itk::Image<unsigned short, 3>;

    /** An index box of a reference image, both bounds inclusive; `empty` when it holds no index. */
    struct IndexBox
    {
      ImageType::IndexType lower;
      ImageType::IndexType upper;
      bool empty = true;
    };

    /** The index box of the world box around the points of time step 0: each of the world box's
     *  eight corners is taken to a continuous index of `image`, clamped to one voxel beyond the
     *  image on each side and rounded (halves up); the box spans the least and the greatest of
     *  them per axis, so a flipped axis keeps it whole. No points give an empty box. Throws
     *  vexo::Exception naming `source` when a corner has no finite index. */
    IndexBox BoxOfPoints(const PointSet &points, const ImageType &image, const std::string &source);

    /** Sets every voxel of `image` inside the box to 1 and every other to 0. */
    void FillBox(ImageType &image, const IndexBox &box);
  } // namespace pointsetbox
} // namespace vexo

#endif
