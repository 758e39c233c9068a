#ifndef VEXOIMAGEMAPPINGKERNEL_HXX
#define VEXOIMAGEMAPPINGKERNEL_HXX

#include <itkBSplineInterpolateImageFunction.h>
#include <itkLinearInterpolateImageFunction.h>
#include <itkNearestNeighborInterpolateImageFunction.h>
#include <itkResampleImageFilter.h>
#include <itkWindowedSincInterpolateImageFunction.h>

#include "vexoadoptitkimagememory.h"
#include "vexoimagemappingkernel.h"
#include "vexopixeltypetraits.h"

namespace vexo
{
  namespace mapping
  {
    template <typename TImage, typename TWindow>
    typename itk::InterpolateImageFunction<TImage, double>::Pointer MakeWindowedSinc()
    {
      constexpr unsigned int radius = 3;
      return itk::WindowedSincInterpolateImageFunction<TImage,
                                                       radius,
                                                       TWindow,
                                                       itk::ZeroFluxNeumannBoundaryCondition<TImage>,
                                                       double>::New()
        .GetPointer();
    }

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
    filter->SetTransform(transform);
    filter->SetOutputParametersFromImage(grid);
    filter->SetDefaultPixelValue(ToPixelValue<T>(paddingValue));
    filter->Update();
    return AdoptItkImageMemory(filter->GetOutput(), nullptr, nullptr, false);
  }
} // namespace vexo

#endif
