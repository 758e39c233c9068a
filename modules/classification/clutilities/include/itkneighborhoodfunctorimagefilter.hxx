/*
 * Slides a box of voxels over the input and writes what the functor computes for each box into
 * parallel output images. On an update the pipeline widens the requested input by the radius,
 * checks the mask once before the threads start, then runs the voxel loop on separate pieces. The
 * work units only read the shared input, mask and radius, and each owns its iterators and buffers.
 */
#ifndef itkneighborhoodfunctorimagefilter_hxx
#define itkneighborhoodfunctorimagefilter_hxx

#include "itkneighborhoodfunctorimagefilter.h"

#include <itkImageRegionConstIterator.h>
#include <itkImageRegionIterator.h>

#include <cmath>
#include <iostream>
#include <limits>

namespace itk
{
  namespace Functor
  {
    // `values` must already hold at least it.Size() elements, as it is written by index without a
    // check. The first pass copies the box there, so the second need not fetch the pixels again.
    template <class TNeighborhoodIterator, class TOutput>
    void NeighborhoodFirstOrderStatistics<TNeighborhoodIterator, TOutput>::operator()(const TNeighborhoodIterator &it,
                                                                                      std::vector<double> &values,
                                                                                      TOutput (&result)[OutputCount]) const
    {
      const std::size_t n = it.Size();
      double sum = 0.0;
      // A NaN voxel loses both comparisons and leaves the extremes alone, but it turns the sum,
      // and so mean and variance, into NaN.
      double minimum = std::numeric_limits<double>::infinity();
      double maximum = -std::numeric_limits<double>::infinity();
      for (std::size_t i = 0; i < n; ++i)
      {
        const double v = static_cast<double>(it.GetPixel(static_cast<typename TNeighborhoodIterator::NeighborIndexType>(i)));
        values[i] = v;
        sum += v;
        minimum = std::min(minimum, v);
        maximum = std::max(maximum, v);
      }
      const double mean = sum / static_cast<double>(n);
      // Deviations from the mean, not sum of squares minus squared mean: that difference cancels
      // badly and can turn negative.
      double m2 = 0.0, m3 = 0.0, m4 = 0.0;
      // For the values 0, 0, 3 the mean is 1 and the deviations are -1, -1, 2, so m2 = 6, m3 = 6
      // and m4 = 18. That gives variance 2, skewness 2 / (2 * 1.414) = 0.707 and kurtosis 6 / 4 =
      // 1.5.
      for (std::size_t i = 0; i < n; ++i)
      {
        const double d = values[i] - mean;
        const double d2 = d * d;
        m2 += d2;
        m3 += d2 * d;
        m4 += d2 * d2;
      }
      const double variance = m2 / static_cast<double>(n);
      const double deviation = std::sqrt(variance);
      double skewness = (m3 / static_cast<double>(n)) / (variance * deviation);
      double kurtosis = (m4 / static_cast<double>(n)) / (variance * variance);
      // This also catches the NaN that a NaN voxel passes on: skewness and kurtosis become 0 then.
      if (std::isnan(skewness))
        skewness = 0.0;
      if (std::isnan(kurtosis))
        kurtosis = 0.0;
      result[0] = static_cast<TOutput>(mean);
      result[1] = static_cast<TOutput>(variance);
      result[2] = static_cast<TOutput>(skewness);
      result[3] = static_cast<TOutput>(kurtosis);
      result[4] = static_cast<TOutput>(minimum);
      result[5] = static_cast<TOutput>(maximum);
    }
  } // namespace Functor

  template <class TInputImage, class TOutputImage, class TFunctor>
  NeighborhoodFunctorImageFilter<TInputImage, TOutputImage, TFunctor>::NeighborhoodFunctorImageFilter()
  {
    m_Radius.Fill(0);
    this->SetNumberOfRequiredInputs(1);
    this->SetNumberOfRequiredOutputs(TFunctor::OutputCount);
    for (unsigned int k = 0; k < TFunctor::OutputCount; ++k)
      this->SetNthOutput(k, this->MakeOutput(k));
    // ITK calls ThreadedGenerateData, the method overridden here, only with dynamic
    // multi-threading off.
    this->DynamicMultiThreadingOff();
    std::cout << TFunctor::Name << std::endl;
  }

  template <class TInputImage, class TOutputImage, class TFunctor>
  void NeighborhoodFunctorImageFilter<TInputImage, TOutputImage, TFunctor>::GenerateInputRequestedRegion()
  {
    Superclass::GenerateInputRequestedRegion();
    auto *input = const_cast<TInputImage *>(this->GetInput());
    if (input == nullptr)
      return;
    typename TInputImage::RegionType requested = input->GetRequestedRegion();
    requested.PadByRadius(m_Radius);
    // Boxes at the border reach outside the image, where the iterator's boundary condition
    // supplies values, so only existing voxels are requested. With indices 0 to 99, a request for
    // 0 to 9 and radius 2 grows to -2 to 11 and is cropped to 0 to 11. Crop fails only when
    // nothing overlaps.
    if (requested.Crop(input->GetLargestPossibleRegion()))
    {
      input->SetRequestedRegion(requested);
      return;
    }
    input->SetRequestedRegion(requested);
    InvalidRequestedRegionError error(__FILE__, __LINE__);
    error.SetLocation("unknown");
    error.SetDescription("Requested region is (at least partially) outside the largest possible region.");
    error.SetDataObject(input);
    throw error;
  }

  template <class TInputImage, class TOutputImage, class TFunctor>
  void NeighborhoodFunctorImageFilter<TInputImage, TOutputImage, TFunctor>::BeforeThreadedGenerateData()
  {
    if (m_ImageMask.IsNull())
      return;
    // The mask is walked over the output's pieces, so it must cover the input's region exactly.
    const auto region = this->GetInput()->GetLargestPossibleRegion();
    // Regions compare by start index as well as size, so a shifted mask of equal size is refused
    // too.
    if (m_ImageMask->GetLargestPossibleRegion() != region)
      itkExceptionMacro(<< MaskSizeText << m_ImageMask->GetLargestPossibleRegion().GetSize() << ", input " << region.GetSize());
    // The mask is a plain member, not a pipeline input, so updating this filter does not update
    // it; its voxels must already be in memory.
    if (m_ImageMask->GetBufferedRegion() != m_ImageMask->GetLargestPossibleRegion())
      itkExceptionMacro(<< "The mask does not hold its whole region in memory");
  }

  template <class TInputImage, class TOutputImage, class TFunctor>
  void NeighborhoodFunctorImageFilter<TInputImage, TOutputImage, TFunctor>::ThreadedGenerateData(const OutputImageRegionType &region,
                                                                                                ThreadIdType)
  {
    using OutputPixelType = typename TOutputImage::PixelType;
    const TInputImage *input = this->GetInput();
    ConstNeighborhoodIterator<TInputImage, ZeroFluxNeumannBoundaryCondition<TInputImage>> neighbourhood(m_Radius, input, region);
    std::vector<ImageRegionIterator<TOutputImage>> outputs;
    for (unsigned int k = 0; k < TFunctor::OutputCount; ++k)
      outputs.emplace_back(this->GetOutput(k), region);
    std::vector<double> scratch(neighbourhood.Size());
    typename TFunctor::OutputType result[TFunctor::OutputCount];
    const TFunctor functor;

    // Without a mask every voxel counts: the mask is read only where one is given.
    ImageRegionConstIterator<MaskImageType> mask;
    if (m_ImageMask.IsNotNull())
      mask = ImageRegionConstIterator<MaskImageType>(m_ImageMask, region);
    // All iterators cover the same region in the same order, so each must advance exactly once per
    // voxel, masked out or not, to stay on the same position.
    for (; !neighbourhood.IsAtEnd(); ++neighbourhood)
    {
      const bool inside = m_ImageMask.IsNull() || mask.Get() != 0;
      if (inside)
        functor(neighbourhood, scratch, result);
      for (unsigned int k = 0; k < TFunctor::OutputCount; ++k)
      {
        // Outside the mask `result` is stale or not yet written, so it must not be read there. An
        // integer output type truncates: a mean of 2.7 is stored as 2.
        outputs[k].Set(inside ? static_cast<OutputPixelType>(result[k]) : OutputPixelType(0));
        ++outputs[k];
      }
      if (m_ImageMask.IsNotNull())
        ++mask;
    }
    std::cout << ThreadDoneText << std::endl;
  }
} // namespace itk

#endif
