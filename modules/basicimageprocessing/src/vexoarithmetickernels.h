#ifndef VEXOARITHMETICKERNELS_H
#define VEXOARITHMETICKERNELS_H

// The typed steps of the arithmetic. Their definitions are compiled in the kernel files only: the
// dispatchers see these declarations.

#include <itkImage.h>

#include "vexoadoptitkimagememory.h"
#include "vexoarithmeticoperation.h"
#include "vexoimagecast.h"

namespace vexo
{
  /** Runs `code` (4 to 20) over every voxel of `image` with one unary functor filter and stores the
   *  output, of pixel type T or double (`asDouble`), in `result`: a new image when the handle is
   *  empty, else the image it holds, re-initialised. Any other code does nothing. `value` and
   *  `valueLeft` are the constant of codes 4 to 8 and its side. Instances: the eight scalar types
   *  in 2-D and 3-D. */
  template <typename T, unsigned int VDimension>
  void ApplyUnaryOperation(const itk::Image<T, VDimension> *image,
                           double value,
                           bool valueLeft,
                           bool asDouble,
                           ArithmeticOperationType code,
                           Image::Pointer &result);

  /** Updates `filter` and stores its output in `result` as ApplyUnaryOperation describes. The result
   *  takes over the output's buffer instead of copying it, and the filter gives it up; a handle that
   *  was empty stays empty when the update fails. */
  template <typename TFilter>
  void StoreFilterOutput(TFilter *filter, Image::Pointer &result)
  {
    filter->Update();
    result = AdoptItkImageMemory(filter->GetOutput(), result.GetPointer(), nullptr, false);
  }
} // namespace vexo

#endif
