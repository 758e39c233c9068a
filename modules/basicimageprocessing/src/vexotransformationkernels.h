#ifndef VEXOTRANSFORMATIONKERNELS_H
#define VEXOTRANSFORMATIONKERNELS_H

// The typed steps of the transformations and the mask cleaning. Their definitions are compiled in
// the kernel files only (instances: the eight scalar types in 2-D and 3-D); the dispatchers see these
// declarations.

#include <itkImage.h>

#include <vector>

#include "vexocoreimage.h"
#include "vexopixeltypetraits.h"

namespace vexo
{
  /** ITK's recursive-Gaussian Laplacian of `image` into `result` (a new image): double with
   *  `asDouble`, else T. The filter computes in float; an integer T receives the response through
   *  ToPixelValue, since ITK's own cast of a negative float to an unsigned type is undefined. */
  template <typename T, unsigned int D>
  void ExecuteLaplacianOfGaussian(const itk::Image<T, D> *image, double sigma, bool asDouble, Image::Pointer &result);

  /** ITK's recursive pyramid with `levels` levels; appends one new image per level, coarsest first. */
  template <typename T, unsigned int D>
  void ExecuteMultiResolution(const itk::Image<T, D> *image, unsigned int levels, bool asDouble, std::vector<Image::Pointer> &result);

  /** A new double image with the image's grid and values. */
  template <typename T, unsigned int D>
  void ExecuteCastToDouble(const itk::Image<T, D> *image, Image::Pointer &result);

  /** A new image of T with the values rounded half away from zero. */
  template <typename T, unsigned int D>
  void ExecuteRoundToPixelType(const itk::Image<T, D> *image, Image::Pointer &result);

  /** A new image of T: 1 where the value is 0.5 or more (or NaN), else 0. */
  template <typename T, unsigned int D>
  void ExecuteThresholdMask(const itk::Image<T, D> *image, Image::Pointer &result);

  /** A new unsigned-short image on the image's grid: the mask's values, 0 where a switched-on limit
   *  excludes the image's value. The mask must have the image's size. */
  template <typename T, unsigned int D>
  void ExecuteRangeBasedMasking(const itk::Image<T, D> *image,
                                const Image *mask,
                                bool lowerOn,
                                double lower,
                                bool upperOn,
                                double upper,
                                Image::Pointer &result);

  /** Mean and population deviation of the image's values where the mask (read as unsigned short) is
   *  not 0, in one pass by Welford's recurrence; both NaN when no mask voxel is set. The mask must
   *  have the image's size. */
  template <typename T, unsigned int D>
  void AccumulateMaskedMoments(const itk::Image<T, D> *image, const Image *mask, double &mean, double &deviation);

  /** A new unsigned-short image on the image's grid: the mask's values, 0 where the image's value lies
   *  more than three deviations from the masked mean (both as AccumulateMaskedMoments computes them).
   *  The mask must have the image's size. */
  template <typename T, unsigned int D>
  void ExecuteMaskOutlierFiltering(const itk::Image<T, D> *image, const Image *mask, Image::Pointer &result);
} // namespace vexo

#endif
