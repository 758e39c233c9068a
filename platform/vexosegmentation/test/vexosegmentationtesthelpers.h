#ifndef VEXOSEGMENTATIONTESTHELPERS_H
#define VEXOSEGMENTATIONTESTHELPERS_H

#include <cstring>
#include <vector>

#include "vexobridgetesthelpers.h"
#include "vexoimageaccessor.h"

namespace vexotest
{
  /** The voxels of `image` as T, in buffer order. */
  template <typename T>
  std::vector<T> Voxels(const vexo::Image *image)
  {
    vexo::ImageReadAccessor access(image);
    std::vector<T> voxels(image->GetByteSize() / sizeof(T));
    std::memcpy(voxels.data(), access.GetData(), voxels.size() * sizeof(T));
    return voxels;
  }
} // namespace vexotest

#endif
