/*
 * Compiles the multi-resolution pyramid step, with both of its output types, for the scalar types
 * in 2-D and 3-D.
 */
#include "vexotransformationkernels.hxx"

#define VEXO_PYRAMID_INSTANCE(T, D)                                                                       \
  template void vexo::ExecuteMultiResolution<T, D>(const itk::Image<T, D> *, unsigned int, bool,          \
                                                   std::vector<vexo::Image::Pointer> &);
VEXO_FOR_SCALAR_TYPES(VEXO_PYRAMID_INSTANCE, 2)
VEXO_FOR_SCALAR_TYPES(VEXO_PYRAMID_INSTANCE, 3)
