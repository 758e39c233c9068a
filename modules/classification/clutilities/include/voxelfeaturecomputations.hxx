#ifndef voxelfeaturecomputations_hxx
#define voxelfeaturecomputations_hxx

#include "voxelfeaturecomputations.h"

#include <itkBinaryFunctorImageFilter.h>
#include <itkDiscreteGaussianImageFilter.h>
#include <itkHessianRecursiveGaussianImageFilter.h>
#include <itkLaplacianRecursiveGaussianImageFilter.h>
#include <itkSymmetricSecondRankTensor.h>
#include <itkUnaryFunctorImageFilter.h>

#include <cstdint>
#include <type_traits>

#include "itklocalstatisticfilter.h"
#include "itkmultihistogramfilter.h"
#include "matrixfirsteigenvalue.h"
#include "vexoimagebridgeinstances.h"
#include "vexoimagecast.h"
#include "vexopixeltypetraits.h"

namespace VoxelFeatureDetail
{
  /** a - b in the pixel type. Integer differences wrap around in the type's width, as the plain
   * subtraction in T does; a 32-bit int difference is taken in 64 bits first, where it cannot
   * overflow, and then wrapped the same way. */
  template <class T>
  struct WrappingDifference
  {
    bool operator==(const WrappingDifference&) const { return true; }
    bool operator!=(const WrappingDifference&) const { return false; }
    T operator()(const T& a, const T& b) const
    {
      if constexpr (std::is_integral_v<T>)
      {
        return static_cast<T>(static_cast<std::int64_t>(a) - static_cast<std::int64_t>(b));
      }
      else
      {
        return a - b;
      }
    }
  };

  /** A float value in T: truncated toward zero, clamped to the range of T. */
  template <class T>
  struct ToPixel
  {
    bool operator==(const ToPixel&) const { return true; }
    bool operator!=(const ToPixel&) const { return false; }
    T operator()(const float& value) const { return vexo::ToPixelValue<T>(value); }
  };

  template <class TImage>
  typename itk::DiscreteGaussianImageFilter<TImage, TImage>::Pointer MakeGaussian(TImage* image, double variance)
  {
    auto filter = itk::DiscreteGaussianImageFilter<TImage, TImage>::New();
    filter->SetInput(image);
    filter->SetVariance(variance);
    return filter;
  }

  template <class TImage>
  void AppendOutput(TImage* output, std::vector<vexo::Image::Pointer>& images)
  {
    vexo::Image::Pointer image = vexo::Image::New();
    vexo::ItkImageToVexoImage(output, image);
    images.push_back(image);
  }

  /** Runs the local-histogram filter set up by `configure` and appends one image per bin. */
  template <class TImage, class TConfigure>
  void AppendLocalHistograms(TImage* image, std::vector<vexo::Image::Pointer>& images, TConfigure configure)
  {
    auto filter = itk::MultiHistogramFilter<TImage, TImage>::New();
    filter->SetInput(image);
    configure(*filter);
    filter->Update();
    for (int k = 0; k < filter->GetBins(); ++k)
    {
      AppendOutput(filter->GetOutput(k), images);
    }
  }
} // namespace VoxelFeatureDetail

template <class TPixel, unsigned int VDimension>
void ComputeGaussianImage(itk::Image<TPixel, VDimension>* image, double variance, vexo::Image::Pointer& result)
{
  auto gaussian = VoxelFeatureDetail::MakeGaussian(image, variance);
  gaussian->Update();
  vexo::ItkImageToVexoImage(gaussian->GetOutput(), result);
}

template <class TPixel, unsigned int VDimension>
void ComputeDifferenceOfGaussianImage(itk::Image<TPixel, VDimension>* image,
                                      double firstVariance,
                                      double secondVariance,
                                      vexo::Image::Pointer& result)
{
  using ImageType = itk::Image<TPixel, VDimension>;
  auto first = VoxelFeatureDetail::MakeGaussian(image, firstVariance);
  first->Update();
  auto second = VoxelFeatureDetail::MakeGaussian(image, secondVariance);
  second->Update();
  auto difference =
    itk::BinaryFunctorImageFilter<ImageType, ImageType, ImageType, VoxelFeatureDetail::WrappingDifference<TPixel>>::New();
  difference->SetInput1(first->GetOutput());
  difference->SetInput2(second->GetOutput());
  difference->Update();
  vexo::ItkImageToVexoImage(difference->GetOutput(), result);
}

template <class TPixel, unsigned int VDimension>
void ComputeLaplacianOfGaussianImage(itk::Image<TPixel, VDimension>* image, double variance, vexo::Image::Pointer& result)
{
  using ImageType = itk::Image<TPixel, VDimension>;
  auto gaussian = VoxelFeatureDetail::MakeGaussian(image, variance);
  gaussian->Update();
  // The value sets only the pre-smoothing: the Laplacian itself keeps ITK's sigma of 1.
  if constexpr (std::is_floating_point_v<TPixel>)
  {
    auto laplacian = itk::LaplacianRecursiveGaussianImageFilter<ImageType, ImageType>::New();
    laplacian->SetInput(gaussian->GetOutput());
    laplacian->Update();
    vexo::ItkImageToVexoImage(laplacian->GetOutput(), result);
  }
  else
  {
    // The filter works in float; ITK's own cast to an integer type is undefined for a negative or
    // out-of-range value, so the float result is brought into T here.
    using RealImageType = itk::Image<float, VDimension>;
    auto laplacian = itk::LaplacianRecursiveGaussianImageFilter<ImageType, RealImageType>::New();
    laplacian->SetInput(gaussian->GetOutput());
    auto toPixel = itk::UnaryFunctorImageFilter<RealImageType, ImageType, VoxelFeatureDetail::ToPixel<TPixel>>::New();
    toPixel->SetInput(laplacian->GetOutput());
    toPixel->Update();
    vexo::ItkImageToVexoImage(toPixel->GetOutput(), result);
  }
}

template <class TPixel, unsigned int VDimension>
void ComputeHessianEigenvalueImages(itk::Image<TPixel, VDimension>* image,
                                    double variance,
                                    std::vector<vexo::Image::Pointer>& results)
{
  using ImageType = itk::Image<TPixel, VDimension>;
  using TensorType = itk::SymmetricSecondRankTensor<double, VDimension>;
  using TensorImageType = itk::Image<TensorType, VDimension>;
  using EigenvalueImageType = itk::Image<double, VDimension>;
  using EigenvalueFilter =
    itk::UnaryFunctorImageFilter<TensorImageType, EigenvalueImageType, Functor::MatrixFirstEigenvalue<TensorType, double>>;

  auto hessian = itk::HessianRecursiveGaussianImageFilter<ImageType, TensorImageType>::New();
  hessian->SetInput(image);
  hessian->SetSigma(std::sqrt(variance));
  // One tensor image feeds all D passes; only one eigenvalue filter exists at a time.
  for (unsigned int i = 0; i < VDimension; ++i)
  {
    auto eigenvalue = EigenvalueFilter::New();
    eigenvalue->SetInput(hessian->GetOutput());
    eigenvalue->GetFunctor().EigenvalueIndex = i;
    eigenvalue->Update();
    vexo::ItkImageToVexoImage(eigenvalue->GetOutput(), results[i]);
  }
}

template <class TPixel, unsigned int VDimension>
void ComputeLocalStatisticImages(itk::Image<TPixel, VDimension>* image, std::vector<vexo::Image::Pointer>& images, int size)
{
  using ImageType = itk::Image<TPixel, VDimension>;
  auto filter = itk::LocalStatisticFilter<ImageType, ImageType>::New();
  filter->SetInput(image);
  filter->SetSize(size);
  filter->Update();
  for (int i = 0; i < filter->NumberOfStatistics; ++i)
  {
    VoxelFeatureDetail::AppendOutput(filter->GetOutput(i), images);
  }
}

template <class TPixel, unsigned int VDimension>
void ComputeLocalHistogramImages(itk::Image<TPixel, VDimension>* image,
                                 std::vector<vexo::Image::Pointer>& images,
                                 double offset,
                                 double delta)
{
  VoxelFeatureDetail::AppendLocalHistograms(image, images, [&](auto& filter) {
    filter.SetOffset(offset);
    filter.SetDelta(delta);
  });
}

template <class TPixel, unsigned int VDimension>
void ComputeBinnedLocalHistogramImages(itk::Image<TPixel, VDimension>* image,
                                       std::vector<vexo::Image::Pointer>& images,
                                       std::vector<double> values)
{
  const double minimum = values[0];
  const double maximum = values[1];
  const int bins = static_cast<int>(BinnedHistogramBinCount(values[2]));
  VoxelFeatureDetail::AppendLocalHistograms(image, images, [&](auto& filter) {
    filter.SetOffset(minimum);
    filter.SetDelta((maximum - minimum) / bins);
    filter.SetBins(bins);
  });
}

template <class TPixel, unsigned int VDimension>
void ComputeAutoRangeLocalHistogramImages(itk::Image<TPixel, VDimension>* image,
                                          std::vector<vexo::Image::Pointer>& images,
                                          int bins,
                                          int size)
{
  VoxelFeatureDetail::AppendLocalHistograms(image, images, [&](auto& filter) {
    filter.SetAutoRange(true);
    filter.SetSize(size);
    filter.SetBins(bins);
  });
}

#endif
