#ifndef VEXOIMAGEHANDLECHECK_H
#define VEXOIMAGEHANDLECHECK_H

#include "vexoarithmeticoperation.h"
#include "vexoexception.h"

namespace vexo
{
  /** Throws "<function>: the image handle is empty" when `image` holds no image. */
  inline void CheckImageHandle(const Image::Pointer &image, const char *function)
  {
    if (image.IsNull())
      vexoThrow() << function << EmptyImageHandleText;
  }
} // namespace vexo

#endif
