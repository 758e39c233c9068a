#ifndef VEXOIMAGEMAPPINGKERNEL_H
#define VEXOIMAGEMAPPINGKERNEL_H

// The typed mapping step. Its definition is compiled in the kernel files only, split by dimension.

#include <itkImage.h>
#include <itkImageBase.h>
#include <itkTransform.h>

#include "orvtransformregistration.h"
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

  /** `input` resampled onto `grid` point by point through the registration's mapTargetPoint: a
   *  point it cannot map gets `errorValue` (or, with `throwOnMappingError`, vexo::Exception), a point
   *  outside the input `paddingValue`, both converted to T as interpolated values are. */
  template <typename T>
  Image::Pointer MapImageThroughRegistration(const itk::Image<T, 3> *input,
                                             const orv::algorithm::Registration3D *registration,
                                             double paddingValue,
                                             double errorValue,
                                             bool throwOnMappingError,
                                             const itk::ImageBase<3> *grid,
                                             ImageMappingInterpolator::Type interpolatorType);
} // namespace vexo

#define VEXO_MAPPING_INSTANCE(T, D)                                                                      \
  template vexo::Image::Pointer vexo::MapImageToGrid<T, D>(const itk::Image<T, D> *,                      \
                                                           const itk::Transform<double, D, D> *,          \
                                                           double,                                        \
                                                           const itk::ImageBase<D> *,                     \
                                                           vexo::ImageMappingInterpolator::Type);

#define VEXO_REGISTRATION_MAPPING_INSTANCE(T, D)                                                          \
  template vexo::Image::Pointer vexo::MapImageThroughRegistration<T>(const itk::Image<T, 3> *,             \
                                                                     const orv::algorithm::Registration3D *, \
                                                                     double,                               \
                                                                     double,                               \
                                                                     bool,                                 \
                                                                     const itk::ImageBase<3> *,            \
                                                                     vexo::ImageMappingInterpolator::Type);

#endif
