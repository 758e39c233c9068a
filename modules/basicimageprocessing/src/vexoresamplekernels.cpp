#include "vexotransformationkernels.hxx"

// The pixel steps around the mapping: conversion to double, rounding and the mask threshold.
#define VEXO_RESAMPLE_INSTANCES(T, D)                                                                   \
  template void vexo::ExecuteCastToDouble<T, D>(const itk::Image<T, D> *, vexo::Image::Pointer &);     \
  template void vexo::ExecuteRoundToPixelType<T, D>(const itk::Image<T, D> *, vexo::Image::Pointer &); \
  template void vexo::ExecuteThresholdMask<T, D>(const itk::Image<T, D> *, vexo::Image::Pointer &);
VEXO_FOR_SCALAR_TYPES(VEXO_RESAMPLE_INSTANCES, 2)
VEXO_FOR_SCALAR_TYPES(VEXO_RESAMPLE_INSTANCES, 3)
