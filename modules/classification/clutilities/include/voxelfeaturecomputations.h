#ifndef voxelfeaturecomputations_h
#define voxelfeaturecomputations_h

#include <itkImage.h>

#include <cmath>
#include <vector>

#include "vexocoreimage.h"

/** The per-type filter chains of VexoCLVoxelFeatures, shared with vexo::CLUtil. Each takes the typed
 * view of the input image and hands its results back as toolkit images that own their voxels. They
 * log nothing and catch nothing; their callers check the values they pass. Every scale argument is
 * a variance (the square of the standard deviation) in squared physical units. */

/** Gaussian smoothing with the variance v on every axis, in the input's pixel type. */
template <class TPixel, unsigned int VDimension>
void ComputeGaussianImage(itk::Image<TPixel, VDimension>* image, double variance, vexo::Image::Pointer& result);

/** Smoothing with the first variance minus smoothing with the second, in the input's pixel type:
 * integer types wrap around where the difference is negative or out of range. */
template <class TPixel, unsigned int VDimension>
void ComputeDifferenceOfGaussianImage(itk::Image<TPixel, VDimension>* image,
                                      double firstVariance,
                                      double secondVariance,
                                      vexo::Image::Pointer& result);

/** The program's difference of Gaussians: smoothing with v minus smoothing with 0.66 * 0.66 * v. */
template <class TPixel, unsigned int VDimension>
void ComputeDifferenceOfGaussianImage(itk::Image<TPixel, VDimension>* image, double variance, vexo::Image::Pointer& result)
{
  ComputeDifferenceOfGaussianImage(image, variance, variance * 0.66 * 0.66, result);
}

/** Laplacian (recursive Gaussian, sigma 1) of the image smoothed with the variance v, in the input's
 * pixel type. An integer type truncates toward zero and stores a value beyond its range as its
 * nearest extreme (a negative Laplacian is 0 in an unsigned type). */
template <class TPixel, unsigned int VDimension>
void ComputeLaplacianOfGaussianImage(itk::Image<TPixel, VDimension>* image, double variance, vexo::Image::Pointer& result);

/** Eigenvalues of the Hessian at sigma sqrt(v), ascending, into results[0 .. D-1] as double images;
 * results must hold at least D images, later elements are left alone. */
template <class TPixel, unsigned int VDimension>
void ComputeHessianEigenvalueImages(itk::Image<TPixel, VDimension>* image,
                                    double variance,
                                    std::vector<vexo::Image::Pointer>& results);

/** Appends the five local statistics (minimum, maximum, mean, deviation, range) for the radius. */
template <class TPixel, unsigned int VDimension>
void ComputeLocalStatisticImages(itk::Image<TPixel, VDimension>* image, std::vector<vexo::Image::Pointer>& images, int size);

/** Appends the 11 local histogram images of the bin layout starting at offset with width delta. */
template <class TPixel, unsigned int VDimension>
void ComputeLocalHistogramImages(itk::Image<TPixel, VDimension>* image,
                                 std::vector<vexo::Image::Pointer>& images,
                                 double offset,
                                 double delta);

/** Appends one local histogram image per bin for values (minimum, maximum, bin count); the count is
 * rounded to the nearest integer and must come to at least 1. */
template <class TPixel, unsigned int VDimension>
void ComputeBinnedLocalHistogramImages(itk::Image<TPixel, VDimension>* image,
                                       std::vector<vexo::Image::Pointer>& images,
                                       std::vector<double> values);

/** Appends one local histogram image per bin, the bins spanning the input's minimum to maximum (NaN
 * left out), over the cube of radius `size`. The filter rejects bins < 1 or a bad size with
 * itk::ExceptionObject before anything is appended. */
template <class TPixel, unsigned int VDimension>
void ComputeAutoRangeLocalHistogramImages(itk::Image<TPixel, VDimension>* image,
                                          std::vector<vexo::Image::Pointer>& images,
                                          int bins,
                                          int size);

/** Number of bins that ComputeBinnedLocalHistogramImages uses for a requested count: the nearest
 * integer, halves away from zero. */
inline double BinnedHistogramBinCount(double requested)
{
  return std::round(requested);
}

// Compiled once per (T, D) in the computation sources.
#define VOXEL_FEATURE_COMPUTATIONS(prefix, T, D)                                                                     \
  prefix template void ComputeGaussianImage<T, D>(itk::Image<T, D>*, double, vexo::Image::Pointer&);                 \
  prefix template void ComputeDifferenceOfGaussianImage<T, D>(itk::Image<T, D>*, double, double, vexo::Image::Pointer&); \
  prefix template void ComputeLaplacianOfGaussianImage<T, D>(itk::Image<T, D>*, double, vexo::Image::Pointer&);      \
  prefix template void ComputeHessianEigenvalueImages<T, D>(itk::Image<T, D>*, double, std::vector<vexo::Image::Pointer>&); \
  prefix template void ComputeLocalStatisticImages<T, D>(itk::Image<T, D>*, std::vector<vexo::Image::Pointer>&, int); \
  prefix template void ComputeLocalHistogramImages<T, D>(itk::Image<T, D>*, std::vector<vexo::Image::Pointer>&, double, double); \
  prefix template void ComputeBinnedLocalHistogramImages<T, D>(itk::Image<T, D>*, std::vector<vexo::Image::Pointer>&, std::vector<double>); \
  prefix template void ComputeAutoRangeLocalHistogramImages<T, D>(itk::Image<T, D>*, std::vector<vexo::Image::Pointer>&, int, int);

#define VOXEL_FEATURE_COMPUTATIONS_FOR_TYPE(prefix, T) \
  VOXEL_FEATURE_COMPUTATIONS(prefix, T, 2)             \
  VOXEL_FEATURE_COMPUTATIONS(prefix, T, 3)

#ifndef VOXEL_FEATURE_DEFINING_COMPUTATIONS
VOXEL_FEATURE_COMPUTATIONS_FOR_TYPE(extern, char)
VOXEL_FEATURE_COMPUTATIONS_FOR_TYPE(extern, unsigned char)
VOXEL_FEATURE_COMPUTATIONS_FOR_TYPE(extern, short)
VOXEL_FEATURE_COMPUTATIONS_FOR_TYPE(extern, unsigned short)
VOXEL_FEATURE_COMPUTATIONS_FOR_TYPE(extern, int)
VOXEL_FEATURE_COMPUTATIONS_FOR_TYPE(extern, unsigned int)
VOXEL_FEATURE_COMPUTATIONS_FOR_TYPE(extern, float)
VOXEL_FEATURE_COMPUTATIONS_FOR_TYPE(extern, double)
#endif

#endif
