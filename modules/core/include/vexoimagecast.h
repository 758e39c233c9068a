#ifndef VEXOIMAGECAST_H
#define VEXOIMAGECAST_H

#include <itkCastImageFilter.h>
#include <itkImage.h>

#include "vexoimage.h"
#include "vexoexception.h"
#include "vexoimageaccessbyitk.h"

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

  /** The toolkit image's voxels converted to the pixel type of `ItkOutputImageType`, on the image's
   *  own grid; the result owns its memory. Dispatches over the eight scalar types in 2-D and 3-D. */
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
        auto cast = itk::CastImageFilter<InputImageType, ItkOutputImageType>::New();
        cast->SetInput(typedImage);
        cast->Update();
        itkOutput = cast->GetOutput();
        itkOutput->DisconnectPipeline();
      },
      std::integer_sequence<unsigned int, D>{});
  }
} // namespace vexo

#endif
