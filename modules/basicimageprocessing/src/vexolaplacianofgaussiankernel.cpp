/*
 * Compiles the Laplacian-of-Gaussian step for the scalar types in 2-D and 3-D.
 */
#include "vexotransformationkernels.hxx"

#define VEXO_LAPLACIAN_INSTANCE(T, D) \
  template void vexo::ExecuteLaplacianOfGaussian<T, D>(const itk::Image<T, D> *, double, bool, vexo::Image::Pointer &);
VEXO_FOR_SCALAR_TYPES(VEXO_LAPLACIAN_INSTANCE, 2)
VEXO_FOR_SCALAR_TYPES(VEXO_LAPLACIAN_INSTANCE, 3)
