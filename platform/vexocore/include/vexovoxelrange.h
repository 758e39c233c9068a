#ifndef VEXOVOXELRANGE_H
#define VEXOVOXELRANGE_H

#include "vexocoreimage.h"

namespace vexo
{
  /** What the rendering layer needs to know of an image's voxels. */
  struct VoxelRange
  {
    /** One scalar component of char, unsigned char, short, unsigned short, int, unsigned int,
     *  float or double: the pixel types the views draw. */
    bool drawable = false;
    /** Drawable, of an integer type, and at most two values, one of them 0. */
    bool binary = false;
    /** The smallest and largest finite values (0 and 0 when there is none). */
    double minimum = 0.0;
    double maximum = 0.0;
  };

  /** The range of every voxel of the image's first channel, all time steps; an image that is not
   *  initialised, has no voxel or is not drawable gives the default range. */
  VEXOCORE_EXPORT VoxelRange ComputeVoxelRange(const Image &image);
} // namespace vexo

#endif
