#ifndef VEXOIMAGETESTHELPERS_H
#define VEXOIMAGETESTHELPERS_H

// Reading a toolkit image's voxels in a test (the test links VexoCore).

#include <cstring>
#include <vector>

#include "vexocoreimage.h"
#include "vexoimageaccessor.h"

namespace vexotest
{
  /** The voxels of `image` as T, in buffer order (first axis fastest). */
  template <typename T>
  std::vector<T> ImageVoxels(const vexo::Image *image)
  {
    vexo::ImageReadAccessor access(image);
    std::vector<T> voxels(image->GetByteSize() / sizeof(T));
    std::memcpy(voxels.data(), access.GetData(), voxels.size() * sizeof(T));
    return voxels;
  }
} // namespace vexotest

#endif
