#ifndef VEXOIMAGEMAPPINGKERNEL_H
#define VEXOIMAGEMAPPINGKERNEL_H

// The typed mapping step. Its definition is compiled in the kernel files only, split by dimension.

#include <itkImage.h>
#include <itkImageBase.h>
#include <itkTransform.h>

#include "vexoimagemappinghelper.h"
#include "vexopixeltypetraits.h"

namespace vexo
{
  /** `input` resampled onto the grid of `grid` through `transform` with ITK's resample filter, as a
   *  new toolkit image of T. Points outside the input get `paddingValue` converted to T. */
  template <typename T, unsigned int D>
  Image::Pointer MapImageToGrid(const itk::Image<T, D> *input,
                                const itk::Transform<double, D, D> *transform,
                                double paddingValue,
                                const itk::ImageBase<D> *grid,
                                ImageMappingInterpolator::Type interpolatorType);
} // namespace vexo

#define VEXO_MAPPING_INSTANCE(T, D)                                                                      \
  template vexo::Image::Pointer vexo::MapImageToGrid<T, D>(const itk::Image<T, D> *,                      \
                                                           const itk::Transform<double, D, D> *,          \
                                                           double,                                        \
                                                           const itk::ImageBase<D> *,                     \
                                                           vexo::ImageMappingInterpolator::Type);

#endif
