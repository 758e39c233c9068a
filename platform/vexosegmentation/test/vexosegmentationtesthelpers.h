#ifndef VEXOSEGMENTATIONTESTHELPERS_H
#define VEXOSEGMENTATIONTESTHELPERS_H

#include <vector>

#include "vexobridgetesthelpers.h"
#include "vexoimagetesthelpers.h"

namespace vexotest
{
  /** The voxels of `image` as T, in buffer order. */
  template <typename T>
  std::vector<T> Voxels(const vexo::Image *image)
  {
    return ImageVoxels<T>(image);
  }
} // namespace vexotest

#endif
