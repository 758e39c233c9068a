#ifndef VEXOIMAGEPIXELACCESSOR_H
#define VEXOIMAGEPIXELACCESSOR_H

#include <itkIndex.h>

#include <cstdint>
#include <typeinfo>

#include "vexocoreimage.h"
#include "vexoexception.h"
#include "vexoimageaccessor.h"
#include "vexopixeltypetraits.h"

namespace vexo
{
  /** Source file that the accessors' errors name. */
  constexpr const char *ImagePixelAccessorSourceFile = "modules/core/include/vexoimagepixelaccessor";

  /** Texts of the accessors' construction checks. */
  constexpr const char *PixelAccessorImageDimensionMismatch =
    "Invalid ImageAccessor: The Dimensions of ImageAccessor and Image are not equal.";
  constexpr const char *PixelAccessorEntireImageRequested = " They have to be equal if an entire image is requested.";
  constexpr const char *PixelAccessorItemDimensionMismatch =
    "Invalid ImageAccessor: The Dimensions of ImageAccessor and ImageDataItem are not equal.";
  constexpr const char *PixelAccessorPixelTypeMismatch =
    "Invalid ImageAccessor: PixelTypes of Image and ImageAccessor are not equal.";

  /** Base of the typed voxel accessors: the addressed data item (a volume or channel of the image)
   *  and the check that image or item have the accessor's dimension and component type. */
  template <class TPixel, unsigned int VDimension = 3>
  class ImagePixelAccessor
  {
  public:
    virtual ~ImagePixelAccessor() = default;

  protected:
    /** Addresses `item`, or the image's channel 0 when none is given, and checks the image. */
    ImagePixelAccessor(const Image *image, const ImageDataItem *item)
    {
      if (image == nullptr)
        throw Exception(ImagePixelAccessorSourceFile, __LINE__, "Invalid ImageAccessor: image is null", "unknown");
      if (item != nullptr)
        m_ImageDataItem = item;
      else if (image->GetNumberOfChannels() > 0)
        m_ImageDataItem = image->GetChannelData(0).GetPointer();
      this->CheckImage(image);
    }

    /** Passes an image whose pixels are TPixel values or vectors of TPixel components. */
    void CheckImage(const Image *image) const
    {
      if (m_ImageDataItem.IsNull())
      {
        if (image->GetDimension() != VDimension)
        {
          Exception error(ImagePixelAccessorSourceFile, __LINE__, "", "unknown");
          error << PixelAccessorImageDimensionMismatch << PixelAccessorEntireImageRequested
                << " image->GetDimension(): " << image->GetDimension() << " , VDimension: " << VDimension;
          throw error;
        }
      }
      else if (m_ImageDataItem->GetDimension() != static_cast<int>(VDimension))
      {
        Exception error(ImagePixelAccessorSourceFile, __LINE__, "", "unknown");
        error << PixelAccessorItemDimensionMismatch << " m_ImageDataItem->GetDimension(): "
              << m_ImageDataItem->GetDimension() << " , VDimension: " << VDimension;
        throw error;
      }

      const PixelType imageType = image->GetPixelType(0);
      const PixelType scalarType = ScalarPixelTypeOf<TPixel>(1);
      const PixelType vectorType(scalarType.GetComponentType(),
                                 itk::IOPixelEnum::VECTOR,
                                 sizeof(TPixel),
                                 imageType.GetNumberOfComponents(),
                                 scalarType.GetComponentTypeAsString(),
                                 "");
      if (!(imageType == scalarType) && !(imageType == vectorType))
      {
        // Without a data item the image's own dimension stands in for the item's.
        const int itemDimension =
          m_ImageDataItem.IsNull() ? static_cast<int>(image->GetDimension()) : m_ImageDataItem->GetDimension();
        Exception error(ImagePixelAccessorSourceFile, __LINE__, "", "unknown");
        error << PixelAccessorPixelTypeMismatch << " image->GetPixelType(): " << typeid(imageType).name()
              << "\n m_ImageDataItem->GetDimension(): " << itemDimension << " , VDimension: " << VDimension
              << " , TPixel: " << typeid(TPixel).name()
              << " , NumberOfComponents: " << static_cast<std::uint64_t>(imageType.GetNumberOfComponents()) << "\n";
        throw error;
      }
    }

    /** Counted, because the image makes a new item for every request of its channel data. */
    itk::SmartPointer<const ImageDataItem> m_ImageDataItem;
  };

  /** Reads single voxel components of an image by index, holding read access while it lives. */
  template <class TPixel, unsigned int VDimension = 3>
  class ImagePixelReadAccessor : public ImagePixelAccessor<TPixel, VDimension>
  {
  public:
    using Superclass = ImagePixelAccessor<TPixel, VDimension>;
    using IndexType = itk::Index<VDimension>;

    /** Throws vexo::Exception when the image (or `item`) does not have dimension VDimension or its
     *  pixels are not made of TPixel components; `options` go to the image's read accessor. */
    explicit ImagePixelReadAccessor(Image::ConstPointer image, const ImageDataItem *item = nullptr, int options = 0)
      : Superclass(image.GetPointer(), item),
        m_ReadAccessor(image, item, options),
        m_Components(image->GetPixelType(0).GetNumberOfComponents())
    {
    }

    /** Component `component` of the voxel at `index`; neither argument is checked. */
    TPixel GetPixelComponentByIndex(const IndexType &index, unsigned int component) const
    {
      const std::uint64_t components = m_Components;
      std::uint64_t offset = 0;
      for (int d = static_cast<int>(VDimension) - 1; d >= 0; --d)
        offset = offset * this->m_ImageDataItem->GetDimension(static_cast<unsigned int>(d)) +
                 static_cast<std::uint64_t>(index[d]);
      return static_cast<const TPixel *>(m_ReadAccessor.GetData())[offset * components + component];
    }

  private:
    ImageReadAccessor m_ReadAccessor;
    // Read once: every request of the image's pixel type copies the descriptor, its names included.
    std::uint64_t m_Components;
  };
} // namespace vexo

#endif
