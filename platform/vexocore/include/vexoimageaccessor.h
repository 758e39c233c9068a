#ifndef VEXOIMAGEACCESSOR_H
#define VEXOIMAGEACCESSOR_H

#include "vexocoreimage.h"

namespace vexo
{
  /** Access to an image's voxel memory for as long as the accessor lives. Accessors keep the image and
   *  the memory they point into alive and count themselves on the image; they never block, so one
   *  image may be opened for reading and writing at the same time. */
  class VEXOCORE_EXPORT ImageAccessorBase
  {
  public:
    virtual ~ImageAccessorBase();
    ImageAccessorBase(const ImageAccessorBase &) = delete;
    ImageAccessorBase &operator=(const ImageAccessorBase &) = delete;

    const Image *GetImage() const { return m_Image; }
    int GetOptions() const { return m_Options; }

  protected:
    ImageAccessorBase(Image::ConstPointer image, const ImageDataItem *item, int options, bool write);
    void *Data() const { return m_Data; }

  private:
    Image::ConstPointer m_Image;
    std::shared_ptr<ImageBuffer> m_Buffer;
    void *m_Data = nullptr;
    int m_Options;
    bool m_Write;
  };

  class VEXOCORE_EXPORT ImageReadAccessor : public ImageAccessorBase
  {
  public:
    /** Read access to the whole image, or to `item` (a part of it) when given. */
    explicit ImageReadAccessor(Image::ConstPointer image, const ImageDataItem *item = nullptr, int options = 0);
    const void *GetData() const { return Data(); }
  };

  class VEXOCORE_EXPORT ImageWriteAccessor : public ImageAccessorBase
  {
  public:
    explicit ImageWriteAccessor(Image::Pointer image, ImageDataItem *item = nullptr, int options = 0);
    void *GetData() const { return Data(); }
  };
} // namespace vexo

#endif
