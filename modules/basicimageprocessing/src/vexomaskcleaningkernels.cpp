/*
 * Compiles range masking, masked moments and outlier filtering for the scalar types in 2-D and
 * 3-D.
 */
#include "vexotransformationkernels.hxx"

#define VEXO_MASK_CLEANING_INSTANCES(T, D)                                                               \
  template void vexo::ExecuteRangeBasedMasking<T, D>(const itk::Image<T, D> *, const vexo::Image *, bool, \
                                                     double, bool, double, vexo::Image::Pointer &);       \
  template void vexo::AccumulateMaskedMoments<T, D>(const itk::Image<T, D> *, const vexo::Image *, double &, double &); \
  template void vexo::ExecuteMaskOutlierFiltering<T, D>(const itk::Image<T, D> *, const vexo::Image *, vexo::Image::Pointer &);
// The three templates are instantiated together, so each type and dimension listed gets the
// complete set.
VEXO_FOR_SCALAR_TYPES(VEXO_MASK_CLEANING_INSTANCES, 2)
VEXO_FOR_SCALAR_TYPES(VEXO_MASK_CLEANING_INSTANCES, 3)
