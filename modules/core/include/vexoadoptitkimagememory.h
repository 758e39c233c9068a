#ifndef VEXOADOPTITKIMAGEMEMORY_H
#define VEXOADOPTITKIMAGEMEMORY_H

#include <itkImage.h>

#include "vexoexception.h"
#include "vexogeometry.h"
#include "vexoimage.h"
#include "vexoimageaccessor.h"
#include "vexoimagebridgeinstances.h"

namespace vexo
{
  /** Turns an ITK image into a toolkit image without copying voxels: the toolkit image takes over
   *  the ITK pixel buffer and becomes its only owner (the ITK image must not be read after the
   *  toolkit image is gone). `image` is filled when given, else a new image is made; `geometry` is
   *  cloned onto the result when given. A buffer the ITK image does not own itself is copied. */
  template <typename ItkImageType>
  Image::Pointer AdoptItkImageMemory(ItkImageType *itkImage, Image *image = nullptr, const BaseGeometry *geometry = nullptr, bool update = true)
  {
    if (itkImage == nullptr)
      vexoThrow() << "AdoptItkImageMemory: no ITK image given";
    if (update)
      itkImage->Update();

    Image::Pointer result = image;
    if (result.IsNotNull() && result->IsInitialized())
    {
      ImageReadAccessor access(result, nullptr, 4);
      // The image already holds this very buffer: adopting it again would free it twice.
      if (access.GetData() == itkImage->GetBufferPointer())
        return result;
    }
    if (result.IsNull())
      result = Image::New();

    if (itkImage->GetBufferedRegion() != itkImage->GetLargestPossibleRegion())
      vexoThrow() << "AdoptItkImageMemory: the ITK image's buffer does not cover its whole image";
    result->InitializeByItk(itkImage, 1, -1, -1);

    auto *container = itkImage->GetPixelContainer();
    if (container->GetContainerManageMemory())
    {
      result->AdoptBuffer(itkImage->GetBufferPointer());
      container->ContainerManageMemoryOff();
    }
    else
    {
      // Memory that someone else frees (an imported or borrowed block) cannot change owner.
      result->ImportBuffer(itkImage->GetBufferPointer(), Image::CopyMemory);
    }

    if (geometry != nullptr)
    {
      itk::LightObject::Pointer clone = geometry->Clone();
      result->SetGeometry(static_cast<const BaseGeometry *>(clone.GetPointer()));
    }
    return result;
  }
} // namespace vexo

#endif
