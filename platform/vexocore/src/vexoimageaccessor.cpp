/*
 * Opens voxel memory for the lifetime of an object: the constructor holds on to image and buffer
 * and counts the access, and the destructor takes the count back. Nothing here waits for other
 * accessors. Write access also opens a writer on the buffer.
 */
#include "vexoimageaccessor.h"

#include "vexoexception.h"

namespace vexo
{
  ImageAccessorBase::ImageAccessorBase(Image::ConstPointer image, const ImageDataItem *item, int options, bool write)
    : m_Image(std::move(image)), m_Options(options), m_Write(write)
  {
    if (m_Image.IsNull())
      vexoThrow() << "ImageAccessor: image is null";
    if (item != nullptr)
    {
      m_Buffer = item->GetBuffer();
      m_Data = item->GetData();
    }
    else
    {
      m_Buffer = m_Image->AcquireBuffer();
      m_Data = m_Buffer ? m_Buffer->GetData() : nullptr;
    }
    (m_Write ? m_Image->m_WriteAccessCount : m_Image->m_ReadAccessCount)++;
    // Comes after the steps that can throw, since a failed constructor runs no destructor and the
    // writer would stay counted.
    if (m_Write && m_Buffer)
      m_Buffer->OpenWriter();
  }

  ImageAccessorBase::~ImageAccessorBase()
  {
    if (m_Write && m_Buffer)
      m_Buffer->CloseWriter();
    (m_Write ? m_Image->m_WriteAccessCount : m_Image->m_ReadAccessCount)--;
  }

  ImageReadAccessor::ImageReadAccessor(Image::ConstPointer image, const ImageDataItem *item, int options)
    : ImageAccessorBase(std::move(image), item, options, false)
  {
  }

  ImageWriteAccessor::ImageWriteAccessor(Image::Pointer image, ImageDataItem *item, int options)
    : ImageAccessorBase(Image::ConstPointer(image.GetPointer()), item, options, true)
  {
  }
} // namespace vexo
