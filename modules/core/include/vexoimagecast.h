#ifndef VEXOIMAGECAST_H
#define VEXOIMAGECAST_H

#include <cmath>
#include <type_traits>

#include <itkImage.h>
#include <itkUnaryFunctorImageFilter.h>

#include "vexoimage.h"
#include "vexoexception.h"
#include "vexoimageaccessbyitk.h"
#include "vexopixeltypetraits.h"

namespace vexo
{
  /** Fills `image` from an ITK image: created when the handle is empty, re-initialised in place
   *  otherwise (every holder of the handle sees the new content), then given its own copy of every
   *  volume of the ITK image's buffer. */
  template <typename ItkImageType>
  void ItkImageToVexoImage(const ItkImageType *itkImage, Image::Pointer &image)
  {
    // The copy covers the largest possible region: a partly buffered image would be read past its end.
    if (itkImage->GetBufferedRegion() != itkImage->GetLargestPossibleRegion())
      vexoThrow() << "ItkImageToVexoImage: the ITK image holds only part of its voxels in memory";
    if (image.IsNull())
      image = Image::New();
    image->InitializeByItk(itkImage, 1, -1, -1);
    // One copy of all volumes at once; CopyMemory only reads the source.
    image->ImportBuffer(const_cast<void *>(static_cast<const void *>(itkImage->GetBufferPointer())), Image::CopyMemory);
  }

  namespace Functor
  {
    /** A pixel value converted as C++ converts it where that is defined. Integer sources stay
     *  modular (-1 gives 65535 in unsigned short; callers rely on it). A floating-point value that
     *  an integer type cannot hold becomes the type's extreme, NaN becomes 0; a finite double beyond
     *  float's range becomes float's extreme, while infinities and NaN stay what they are. */
    template <typename TInput, typename TOutput>
    struct CastPixelValue
    {
      TOutput operator()(const TInput &value) const
      {
        if constexpr (std::is_floating_point_v<TInput> && std::is_integral_v<TOutput>)
          return ToPixelValue<TOutput>(value);
        else if constexpr (std::is_floating_point_v<TInput> && std::is_floating_point_v<TOutput> &&
                           sizeof(TOutput) < sizeof(TInput))
          return std::isfinite(value) ? ToPixelValue<TOutput>(value) : static_cast<TOutput>(value);
        else
          return static_cast<TOutput>(value);
      }
      bool operator==(const CastPixelValue &) const { return true; }
      bool operator!=(const CastPixelValue &) const { return false; }
    };
  } // namespace Functor

  /** The toolkit image's voxels converted to the pixel type of `ItkOutputImageType` by
   *  Functor::CastPixelValue, on the image's own grid; the result owns its memory. Dispatches over
   *  the eight scalar types in 2-D and 3-D. */
  template <typename ItkOutputImageType>
  void CastToItkImage(const Image *image, itk::SmartPointer<ItkOutputImageType> &itkOutput)
  {
    if (image == nullptr)
      vexoThrow() << "CastToItkImage: image is null";
    constexpr unsigned int D = ItkOutputImageType::ImageDimension;
    AccessByItk<ScalarPixelTypes>(
      image,
      [&](auto *typedImage) {
        using InputImageType = std::remove_pointer_t<decltype(typedImage)>;
        using CastFunctor = Functor::CastPixelValue<typename InputImageType::PixelType, typename ItkOutputImageType::PixelType>;
        auto cast = itk::UnaryFunctorImageFilter<InputImageType, ItkOutputImageType, CastFunctor>::New();
        cast->SetInput(typedImage);
        cast->Update();
        itkOutput = cast->GetOutput();
        itkOutput->DisconnectPipeline();
      },
      std::integer_sequence<unsigned int, D>{});
  }
} // namespace vexo

#endif
