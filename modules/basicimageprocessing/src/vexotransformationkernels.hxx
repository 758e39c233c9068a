/*
 * Defines the typed transformation and mask-cleaning steps on top of ITK filters. The Execute
 * templates choose pixel types and pass the work to helpers in the transformation namespace. The
 * helpers configure a filter, update it and only then hand its output to a toolkit image through
 * AdoptItkImageMemory. Masks are first converted to unsigned short, so masking and moments deal
 * with one mask type; outlier filtering chains the two, turning the moments into limits for the
 * masking.
 */
#ifndef VEXOTRANSFORMATIONKERNELS_HXX
#define VEXOTRANSFORMATIONKERNELS_HXX

#include <itkBinaryFunctorImageFilter.h>
#include <itkCastImageFilter.h>
#include <itkImageRegionConstIterator.h>
#include <itkLaplacianRecursiveGaussianImageFilter.h>
#include <itkRecursiveMultiResolutionPyramidImageFilter.h>
#include <itkUnaryFunctorImageFilter.h>

#include <cmath>
#include <limits>
#include <type_traits>

#include "vexoadoptitkimagememory.h"
#include "vexoimagecast.h"
#include "vexomaskcleaningfunctor.h"
#include "vexorunningmeananddeviation.h"
#include "vexotransformationfunctors.h"
#include "vexotransformationkernels.h"

namespace vexo
{
  namespace transformation
  {
    /** Runs a one-input functor filter from TInput to TOutput images and hands its output to a new
     *  toolkit image. Never in place: the input may be a view of a caller's image. */
    template <typename TFunctor, typename TInputImage, typename TOutputImage>
    Image::Pointer RunUnaryFunctor(const TInputImage *image, const TFunctor &functor = TFunctor())
    {
      auto filter = itk::UnaryFunctorImageFilter<TInputImage, TOutputImage, TFunctor>::New();
      // Rounding and thresholding map T to T, where ITK could otherwise reuse the input's buffer
      // and overwrite the caller's voxels.
      filter->InPlaceOff();
      filter->SetInput(image);
      filter->SetFunctor(functor);
      // The output has no computed voxels until the filter has run, so this must precede the
      // adoption.
      filter->Update();
      return AdoptItkImageMemory(filter->GetOutput(), nullptr, nullptr, false);
    }

    // Builds a pyramid with TOutput voxels and appends its levels to `result`; entries already in
    // the vector stay.
    template <typename TOutput, typename T, unsigned int D>
    void MultiResolution(const itk::Image<T, D> *image, unsigned int levels, std::vector<Image::Pointer> &result)
    {
      auto filter = itk::RecursiveMultiResolutionPyramidImageFilter<itk::Image<T, D>, itk::Image<TOutput, D>>::New();
      filter->SetInput(image);
      // Must be set before Update, since it decides how many outputs exist: with 3 levels the loop
      // reads outputs 0, 1 and 2.
      filter->SetNumberOfLevels(levels);
      filter->Update();
      // One Update has computed all levels by now, so no output is adopted while the filter still
      // needs it for another level. With `levels` 0 nothing is appended.
      for (unsigned int level = 0; level < levels; ++level)
        result.push_back(AdoptItkImageMemory(filter->GetOutput(level), nullptr, nullptr, false));
    }

    // Reads a mask of any supported pixel type as unsigned short and returns an owning pointer,
    // which callers must keep while they use the raw one.
    template <unsigned int D>
    typename itk::Image<unsigned short, D>::Pointer MaskAsUnsignedShort(const Image *mask)
    {
      auto converted = itk::Image<unsigned short, D>::New();
      CastToItkImage(mask, converted);
      return converted;
    }
  } // namespace transformation

  // Computes the response once in float and then takes one of three ways to the result type:
  // widening to double, adopting the float image directly, or converting to T.
  template <typename T, unsigned int D>
  void ExecuteLaplacianOfGaussian(const itk::Image<T, D> *image, double sigma, bool asDouble, Image::Pointer &result)
  {
    // The filter computes in float whatever its output type, so one float filter serves every
    // result type: converting its output gives what a filter with that output type would store.
    using ResponseImage = itk::Image<float, D>;
    auto filter = itk::LaplacianRecursiveGaussianImageFilter<itk::Image<T, D>, ResponseImage>::New();
    filter->SetInput(image);
    filter->SetSigma(sigma);
    filter->Update();
    // A raw pointer to an image the filter owns; `filter` lives to the end of the function, which
    // covers the conversions below.
    ResponseImage *response = filter->GetOutput();
    // `asDouble` is tested first, so it holds for float input too. In the last branch a response
    // of -2.7 becomes -2 in short and 0 in unsigned char, and 300.5 becomes 255 in unsigned char.
    if (asDouble)
      result = transformation::RunUnaryFunctor<Functor::ResponseToPixel<float, double>, ResponseImage, itk::Image<double, D>>(response);
    else if constexpr (std::is_same_v<T, float>)
      result = AdoptItkImageMemory(response, nullptr, nullptr, false);
    else
      result = transformation::RunUnaryFunctor<Functor::ResponseToPixel<float, T>, ResponseImage, itk::Image<T, D>>(response);
  }

  // Appends a pyramid of double images with `asDouble`, else of T.
  template <typename T, unsigned int D>
  void ExecuteMultiResolution(const itk::Image<T, D> *image, unsigned int levels, bool asDouble, std::vector<Image::Pointer> &result)
  {
    // For T = double both settings of the flag mean the same pyramid, so the cast is left out at
    // compile time and the last line serves both.
    if constexpr (!std::is_same_v<T, double>)
      if (asDouble)
      {
        // The double pyramid starts by casting its input to double: doing that here lets one
        // double pyramid serve every input type.
        auto cast = itk::CastImageFilter<itk::Image<T, D>, itk::Image<double, D>>::New();
        // T is not double in this branch, so input and output types differ and the cast cannot run
        // in the input's buffer.
        cast->SetInput(image);
        cast->Update();
        // `cast` owns the double image and stays in scope until the pyramid is finished.
        transformation::MultiResolution<double>(cast->GetOutput(), levels, result);
        return;
      }
    transformation::MultiResolution<T>(image, levels, result);
  }

  template <typename T, unsigned int D>
  void ExecuteCastToDouble(const itk::Image<T, D> *image, Image::Pointer &result)
  {
    auto cast = itk::CastImageFilter<itk::Image<T, D>, itk::Image<double, D>>::New();
    // Matters for T = double: with equal types ITK could hand on the input's own buffer, and the
    // result would not be an independent image.
    cast->InPlaceOff();
    cast->SetInput(image);
    cast->Update();
    result = AdoptItkImageMemory(cast->GetOutput(), nullptr, nullptr, false);
  }

  template <typename T, unsigned int D>
  void ExecuteRoundToPixelType(const itk::Image<T, D> *image, Image::Pointer &result)
  {
    // For an integer T the values stay as they are, but the caller still gets a new image.
    result = transformation::RunUnaryFunctor<Functor::RoundValue<T, T>, itk::Image<T, D>, itk::Image<T, D>>(image);
  }

  template <typename T, unsigned int D>
  void ExecuteThresholdMask(const itk::Image<T, D> *image, Image::Pointer &result)
  {
    Functor::ThresholdValue<T> threshold;
    // 0.49 gives 0 and 0.5 gives 1. For an integer T this means that 0 and negative values give 0
    // and every positive value gives 1.
    threshold.m_Threshold = 0.5;
    result = transformation::RunUnaryFunctor<Functor::ThresholdValue<T>, itk::Image<T, D>, itk::Image<T, D>>(image, threshold);
  }

  namespace transformation
  {
    /** The range-based masking of `image` by a mask already read as unsigned short. */
    template <typename T, unsigned int D>
    Image::Pointer MaskByRange(const itk::Image<T, D> *image,
                               const itk::Image<unsigned short, D> *mask,
                               bool lowerOn,
                               double lower,
                               bool upperOn,
                               double upper)
    {
      using MaskImageType = itk::Image<unsigned short, D>;
      using FunctorType = Functor::RangeBasedMasking<T, unsigned short>;
      auto filter = itk::BinaryFunctorImageFilter<itk::Image<T, D>, MaskImageType, MaskImageType, FunctorType>::New();
      // For an unsigned short image the first input has the output's type, and ITK could write the
      // masked values over the caller's image.
      filter->InPlaceOff();
      filter->SetInput1(image);
      filter->SetInput2(mask);
      // A reference to the filter's own functor; the limits must be in it before Update. A limit
      // whose switch is off is stored but not applied.
      FunctorType &functor = filter->GetFunctor();
      functor.lowerOn = lowerOn;
      functor.upperOn = upperOn;
      functor.lower = lower;
      functor.upper = upper;
      filter->Update();
      return AdoptItkImageMemory(filter->GetOutput(), nullptr, nullptr, false);
    }

    /** The masked moments of `image` under a mask already read as unsigned short. */
    template <typename T, unsigned int D>
    void MaskedMoments(const itk::Image<T, D> *image,
                       const itk::Image<unsigned short, D> *mask,
                       double &mean,
                       double &deviation)
    {
      // The two iterators pair voxels by their position in the walk, not by index or physical
      // point. That is right only for regions of equal size; with unequal ones the loop stops at
      // the end of the shorter.
      itk::ImageRegionConstIterator<itk::Image<T, D>> value(image, image->GetLargestPossibleRegion());
      itk::ImageRegionConstIterator<itk::Image<unsigned short, D>> label(mask, mask->GetLargestPossibleRegion());
      RunningMeanAndDeviation moments;
      for (; !value.IsAtEnd() && !label.IsAtEnd(); ++value, ++label)
        if (label.Get() != 0)
          moments.Add(static_cast<double>(value.Get()));
      // No masked voxel: no moments, and limits built from NaN remove nothing.
      mean = moments.GetCount() == 0 ? std::numeric_limits<double>::quiet_NaN() : moments.GetMean();
      // Masked values 2 and 4 give mean 3 and population deviation 1.
      deviation = moments.GetCount() == 0 ? std::numeric_limits<double>::quiet_NaN() : moments.GetDeviation();
    }
  } // namespace transformation

  template <typename T, unsigned int D>
  void ExecuteRangeBasedMasking(const itk::Image<T, D> *image,
                                const Image *mask,
                                bool lowerOn,
                                double lower,
                                bool upperOn,
                                double upper,
                                Image::Pointer &result)
  {
    // Kept in a local so that the converted mask outlives the raw pointer passed on the next line.
    const auto converted = transformation::MaskAsUnsignedShort<D>(mask);
    result = transformation::MaskByRange(image, converted.GetPointer(), lowerOn, lower, upperOn, upper);
  }

  template <typename T, unsigned int D>
  void AccumulateMaskedMoments(const itk::Image<T, D> *image, const Image *mask, double &mean, double &deviation)
  {
    const auto converted = transformation::MaskAsUnsignedShort<D>(mask);
    transformation::MaskedMoments(image, converted.GetPointer(), mean, deviation);
  }

  // Two passes over the image: the first takes the moments under the mask, the second clears mask
  // voxels outside the limits made from them.
  template <typename T, unsigned int D>
  void ExecuteMaskOutlierFiltering(const itk::Image<T, D> *image, const Image *mask, Image::Pointer &result)
  {
    // One conversion of the mask serves both the moments and the masking.
    const auto converted = transformation::MaskAsUnsignedShort<D>(mask);
    double mean = std::numeric_limits<double>::quiet_NaN();
    double deviation = mean;
    // Has to come before the limits are formed. An empty mask leaves both values NaN; the
    // comparisons with NaN limits are then false and the mask is kept unchanged.
    transformation::MaskedMoments(image, converted.GetPointer(), mean, deviation);
    // Mean 100 and deviation 10 give t = 30 and limits 70 and 130: values of exactly 70 or 130
    // keep their mask value, 131 gets 0. With deviation 0 both limits equal the mean.
    const double t = 3.0 * deviation;
    result = transformation::MaskByRange(image, converted.GetPointer(), true, mean - t, true, t + mean);
  }
} // namespace vexo

#endif
