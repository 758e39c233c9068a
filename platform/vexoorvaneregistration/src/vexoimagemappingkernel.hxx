/*
 * Resamples a typed image onto a grid, either with ITK's resample filter or by asking the
 * registration for each grid point. Both ways start at an output voxel, find the matching input
 * point and interpolate there, so they need the mapping from target to moving space. They share
 * MakeInterpolator for the interpolation method and ToPixelValue for converting results and fill
 * values to the pixel type. The point-by-point way runs on several threads and collects failures
 * until all of them have finished.
 */
#ifndef VEXOIMAGEMAPPINGKERNEL_HXX
#define VEXOIMAGEMAPPINGKERNEL_HXX

#include <itkBSplineInterpolateImageFunction.h>
#include <itkImageRegionIteratorWithIndex.h>
#include <itkLinearInterpolateImageFunction.h>
#include <itkNearestNeighborInterpolateImageFunction.h>
#include <itkResampleImageFilter.h>
#include <itkMultiThreaderBase.h>
#include <itkWindowedSincInterpolateImageFunction.h>

#include <atomic>
#include <exception>
#include <mutex>
#include <sstream>

#include "vexoadoptitkimagememory.h"
#include "vexoimagemappingkernel.h"
#include "vexopixeltypetraits.h"

namespace vexo
{
  namespace mapping
  {
    // A windowed sinc interpolator that repeats the edge voxels beyond the image border. With
    // radius 3 it reads 6 voxels along each axis, so 6 * 6 * 6 = 216 for one 3-D value, which
    // makes it costly.
    template <typename TImage, typename TWindow>
    typename itk::InterpolateImageFunction<TImage, double>::Pointer MakeWindowedSinc()
    {
      // Has to equal the first template argument of the window functions named in
      // MakeInterpolator; change them together.
      constexpr unsigned int radius = 3;
      return itk::WindowedSincInterpolateImageFunction<TImage,
                                                       radius,
                                                       TWindow,
                                                       itk::ZeroFluxNeumannBoundaryCondition<TImage>,
                                                       double>::New()
        .GetPointer();
    }

    // Creates the interpolator without an input image; the caller or the resample filter attaches
    // that later.
    template <typename TImage>
    typename itk::InterpolateImageFunction<TImage, double>::Pointer MakeInterpolator(ImageMappingInterpolator::Type type)
    {
      switch (type)
      {
        case ImageMappingInterpolator::NearestNeighbour:
          return itk::NearestNeighborInterpolateImageFunction<TImage, double>::New().GetPointer();
        case ImageMappingInterpolator::Linear:
          return itk::LinearInterpolateImageFunction<TImage, double>::New().GetPointer();
        case ImageMappingInterpolator::BSpline3:
        {
          auto bspline = itk::BSplineInterpolateImageFunction<TImage, double, double>::New();
          // The order is set before an image is attached, because the spline coefficients are
          // computed from the image for a given order.
          bspline->SetSplineOrder(3);
          return bspline.GetPointer();
        }
        case ImageMappingInterpolator::WSincHamming:
          return MakeWindowedSinc<TImage, itk::Function::HammingWindowFunction<3, double, double>>();
        case ImageMappingInterpolator::WSincWelch:
          return MakeWindowedSinc<TImage, itk::Function::WelchWindowFunction<3, double, double>>();
        default:
          vexoThrow() << MappingUnknownInterpolatorText << static_cast<int>(type);
      }
    }
  } // namespace mapping

  template <typename T, unsigned int D>
  Image::Pointer MapImageToGrid(const itk::Image<T, D> *input,
                                const itk::Transform<double, D, D> *transform,
                                double paddingValue,
                                const itk::ImageBase<D> *grid,
                                ImageMappingInterpolator::Type interpolatorType)
  {
    using ImageType = itk::Image<T, D>;
    auto filter = itk::ResampleImageFilter<ImageType, ImageType, double, double>::New();
    filter->SetInterpolator(mapping::MakeInterpolator<ImageType>(interpolatorType));
    filter->SetInput(input);
    // ITK applies this transform to output points to find input points, which is why the inverse
    // kernel's transform is passed and not the direct one.
    filter->SetTransform(transform);
    // Size, spacing, origin and direction of the result all come from the grid, not from the
    // input.
    filter->SetOutputParametersFromImage(grid);
    filter->SetDefaultPixelValue(ToPixelValue<T>(paddingValue));
    // The filter computes its voxels here, so this has to come before the output is handed over.
    filter->Update();
    return AdoptItkImageMemory(filter->GetOutput(), nullptr, nullptr, false);
  }

  template <typename T>
  Image::Pointer MapImageThroughRegistration(const itk::Image<T, 3> *input,
                                             const orv::algorithm::Registration3D *registration,
                                             double paddingValue,
                                             double errorValue,
                                             bool throwOnMappingError,
                                             const itk::ImageBase<3> *grid,
                                             ImageMappingInterpolator::Type interpolatorType)
  {
    using ImageType = itk::Image<T, 3>;
    // One interpolator serves all threads, so its input is attached before they start and it is
    // not changed afterwards.
    const auto interpolator = mapping::MakeInterpolator<ImageType>(interpolatorType);
    interpolator->SetInputImage(input);

    auto output = ImageType::New();
    output->CopyInformation(grid);
    output->SetRegions(grid->GetLargestPossibleRegion());
    output->Allocate();

    const T padding = ToPixelValue<T>(paddingValue);
    const T error = ToPixelValue<T>(errorValue);
    // State shared by the threads: the flag is atomic, while the index and the exception are
    // written under the mutex.
    std::atomic<bool> unmapped{false};
    std::mutex failureMutex;
    std::exception_ptr failure;
    itk::Index<3> unmappedIndex;
    unmappedIndex.Fill(0);

    auto mapRegion = [&](const typename ImageType::RegionType &region) {
      try
      {
        typename ImageType::PointType targetPoint;
        typename orv::algorithm::Registration3D::MovingPointType movingPoint;
        itk::ContinuousIndex<double, 3> inputIndex;
        for (itk::ImageRegionIteratorWithIndex<ImageType> it(output, region); !it.IsAtEnd(); ++it)
        {
          output->TransformIndexToPhysicalPoint(it.GetIndex(), targetPoint);
          if (!registration->mapTargetPoint(targetPoint, movingPoint))
          {
            // exchange returns false to the first thread alone, so one index is stored. Which of
            // several unmapped points that is depends on the thread timing.
            if (throwOnMappingError && !unmapped.exchange(true))
            {
              std::lock_guard<std::mutex> lock(failureMutex);
              unmappedIndex = it.GetIndex();
            }
            // The loop goes on even when the call will throw in the end; the output is then
            // discarded.
            it.Set(error);
            continue;
          }
          input->TransformPhysicalPointToContinuousIndex(movingPoint, inputIndex);
          // The inside test reaches half a voxel past the outer voxel centres: on an axis of 4
          // voxels starting at index 0, 3.4 is interpolated and 3.6 gets the padding value.
          it.Set(interpolator->IsInsideBuffer(inputIndex) ? ToPixelValue<T>(interpolator->EvaluateAtContinuousIndex(inputIndex)) : padding);
        }
      }
      catch (...)
      {
        // An exception is held here and thrown again on the calling thread. It ends this region
        // only, the others run on, and later exceptions are dropped in favour of the first.
        std::lock_guard<std::mutex> lock(failureMutex);
        if (!failure)
          failure = std::current_exception();
      }
    };
    // Returns once all regions are done, so the locals captured by reference outlive their use and
    // can be read below without the lock.
    itk::MultiThreaderBase::New()->template ParallelizeImageRegion<3>(output->GetLargestPossibleRegion(), mapRegion, nullptr);
    // A caught exception takes precedence over an unmapped point.
    if (failure)
      std::rethrow_exception(failure);
    if (unmapped)
    {
      std::ostringstream index;
      index << unmappedIndex;
      vexoThrow() << MappingPointFailureText << index.str();
    }
    return AdoptItkImageMemory(output.GetPointer(), nullptr, nullptr, false);
  }
} // namespace vexo

#endif
