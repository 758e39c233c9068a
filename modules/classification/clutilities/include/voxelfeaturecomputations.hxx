#ifndef voxelfeaturecomputations_hxx
#define voxelfeaturecomputations_hxx

#include "voxelfeaturecomputations.h"

#include <itkBinaryFunctorImageFilter.h>
#include <itkDiscreteGaussianImageFilter.h>
#include <itkMultiThreaderBase.h>
#include <itkRecursiveGaussianImageFilter.h>
#include <itkLaplacianRecursiveGaussianImageFilter.h>
#include <itkUnaryFunctorImageFilter.h>

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "itklocalstatisticfilter.h"
#include "itkmultihistogramfilter.h"
#include "matrixfirsteigenvalue.h"
#include "vexoadoptitkimagememory.h"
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

  /** `result` takes over the voxel buffer of the filter output (no copy): it is filled in place when
   * it holds an image, made otherwise. The output must not be read afterwards. */
  template <class TImage>
  void TakeOutput(TImage* output, vexo::Image::Pointer& result)
  {
    result = vexo::AdoptItkImageMemory(output, result.GetPointer(), nullptr, false);
  }

  template <class TImage>
  void AppendOutput(TImage* output, std::vector<vexo::Image::Pointer>& images)
  {
    vexo::Image::Pointer image;
    TakeOutput(output, image);
    images.push_back(image);
  }

  /** The second derivatives of the image at scale sigma, one float image per component of the
   * upper triangle (xx, xy, [xz,] yy, [yz, zz]), each still to be divided by the product of the two
   * axes' spacings. The recursive Gaussian passes run in float, in the order, on the axes and with
   * the in-place settings of ITK's recursive Hessian filter, so that the values are that filter's to
   * the bit; unlike it, each component keeps its own buffer instead of going into a tensor image of
   * six doubles per voxel. */
  template <class TImage>
  std::vector<typename itk::Image<float, TImage::ImageDimension>::Pointer> HessianComponents(const TImage* image, double sigma)
  {
    constexpr unsigned int D = TImage::ImageDimension;
    using RealImageType = itk::Image<float, D>;
    using DerivativeType = itk::RecursiveGaussianImageFilter<TImage, RealImageType>;
    using SmoothingType = itk::RecursiveGaussianImageFilter<RealImageType, RealImageType>;
    using Order = itk::GaussianOrderEnum;

    auto first = DerivativeType::New();
    first->SetInput(image);
    first->SetSigma(sigma);
    first->SetNormalizeAcrossScale(false);
    first->InPlaceOff();
    first->ReleaseDataFlagOff(); // reused by the next off-diagonal component
    auto second = SmoothingType::New();
    second->SetInput(first->GetOutput());
    second->SetSigma(sigma);
    second->SetNormalizeAcrossScale(false);
    second->ReleaseDataFlagOn();
    std::vector<typename SmoothingType::Pointer> smoothing;
    for (unsigned int i = 0; i + 2 < D; ++i)
    {
      auto filter = SmoothingType::New();
      filter->SetInput(i == 0 ? second->GetOutput() : smoothing.back()->GetOutput());
      filter->SetSigma(sigma);
      filter->SetOrder(Order::ZeroOrder);
      filter->SetNormalizeAcrossScale(false);
      filter->InPlaceOn();
      filter->ReleaseDataFlagOn();
      smoothing.push_back(filter);
    }

    std::vector<typename RealImageType::Pointer> components;
    for (unsigned int a = 0; a < D; ++a)
    {
      for (unsigned int b = a; b < D; ++b)
      {
        // The other axes in ascending order: on the diagonal the second filter smooths the first of them.
        std::vector<unsigned int> others;
        for (unsigned int j = 0; j < D; ++j)
        {
          if (j != a && (j != b || a == b))
            others.push_back(j);
        }
        std::size_t next = 0;
        first->SetDirection(a);
        if (a == b)
        {
          first->SetOrder(Order::SecondOrder);
          second->SetOrder(Order::ZeroOrder);
          second->InPlaceOn();
          second->SetDirection(others[next++]);
        }
        else
        {
          first->SetOrder(Order::FirstOrder);
          second->SetOrder(Order::FirstOrder);
          // The first filter's output serves the next component of the row too, unless this is the last.
          second->SetInPlace(b + 1 == D);
          second->SetDirection(b);
        }
        for (auto& filter : smoothing)
        {
          filter->SetDirection(others[next++]);
        }
        itk::ImageSource<RealImageType>* last =
          smoothing.empty() ? static_cast<itk::ImageSource<RealImageType>*>(second) : smoothing.back().GetPointer();
        last->UpdateLargestPossibleRegion();
        typename RealImageType::Pointer component = last->GetOutput();
        component->DisconnectPipeline();
        components.push_back(component);
      }
    }
    return components;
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
  VoxelFeatureDetail::TakeOutput(gaussian->GetOutput(), result);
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
  VoxelFeatureDetail::TakeOutput(difference->GetOutput(), result);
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
    VoxelFeatureDetail::TakeOutput(laplacian->GetOutput(), result);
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
    VoxelFeatureDetail::TakeOutput(toPixel->GetOutput(), result);
  }
}

template <class TPixel, unsigned int VDimension>
void ComputeHessianEigenvalueImages(itk::Image<TPixel, VDimension>* image,
                                    double variance,
                                    std::vector<vexo::Image::Pointer>& results)
{
  constexpr unsigned int D = VDimension;
  constexpr unsigned int ComponentCount = D * (D + 1) / 2;
  auto components = VoxelFeatureDetail::HessianComponents(image, std::sqrt(variance));

  // Each component is divided by the spacings of its two axes and stored as the tensor filter
  // stores it: the float quotient, widened to double.
  double factor[ComponentCount];
  const float* data[ComponentCount];
  const auto spacing = image->GetSpacing();
  for (unsigned int a = 0, k = 0; a < D; ++a)
  {
    for (unsigned int b = a; b < D; ++b, ++k)
    {
      factor[k] = spacing[a] * spacing[b];
      data[k] = components[k]->GetBufferPointer();
    }
  }

  using EigenvalueImageType = itk::Image<double, D>;
  typename EigenvalueImageType::Pointer eigenvalueImages[D];
  double* out[D];
  for (unsigned int k = 0; k < D; ++k)
  {
    eigenvalueImages[k] = EigenvalueImageType::New();
    eigenvalueImages[k]->CopyInformation(components[0]);
    eigenvalueImages[k]->SetRegions(components[0]->GetLargestPossibleRegion());
    eigenvalueImages[k]->Allocate(); // every voxel is written below
    out[k] = eigenvalueImages[k]->GetBufferPointer();
  }

  // All D eigenvalues of each tensor in one pass over the voxels.
  const std::size_t count = components[0]->GetPixelContainer()->Size();
  constexpr std::size_t Chunk = 16384;
  auto pass = [&](itk::SizeValueType chunk) {
    const std::size_t end = std::min<std::size_t>(count, (chunk + 1) * Chunk);
    for (std::size_t i = chunk * Chunk; i < end; ++i)
    {
      double tensor[ComponentCount];
      for (unsigned int k = 0; k < ComponentCount; ++k)
      {
        tensor[k] = static_cast<float>(data[k][i] / factor[k]);
      }
      double eigenvalues[D];
      vexo::HessianEigenvalues(tensor, eigenvalues);
      for (unsigned int k = 0; k < D; ++k)
      {
        out[k][i] = eigenvalues[k];
      }
    }
  };
  itk::MultiThreaderBase::New()->ParallelizeArray(0, (count + Chunk - 1) / Chunk, pass, nullptr);
  components.clear();

  for (unsigned int k = 0; k < D; ++k)
  {
    VoxelFeatureDetail::TakeOutput(eigenvalueImages[k].GetPointer(), results[k]);
    eigenvalueImages[k] = nullptr;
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
