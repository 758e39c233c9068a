#ifndef MASKSURFACE_H
#define MASKSURFACE_H

#include "vexocoreimage.h"
#include "vexosurface.h"

namespace vexo
{
  namespace nrrdtopoly
  {
    /** The iso-surface at 0.5 of a 3-D mask's first volume, by VTK's marching cubes for images, in
     *  world coordinates: the mask's origin, spacing and direction (points and normals turned about
     *  the origin). A mask that is all 0 or all 1 gives an empty mesh. Throws vexo::Exception for a
     *  mask that is not 3-D. */
    Surface::Pointer MaskSurface(const Image *mask);
  } // namespace nrrdtopoly
} // namespace vexo

#endif
