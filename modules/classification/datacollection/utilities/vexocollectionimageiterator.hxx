/*
 * Supplies the typed part of the collection walk: it picks the image of one level, converting a
 * toolkit image first, and creates walks of the same type and name for the levels below.
 */
#ifndef VEXOCOLLECTIONIMAGEITERATOR_HXX
#define VEXOCOLLECTIONIMAGEITERATOR_HXX

#include "vexocollectionimageiterator.h"
#include "vexoimagecast.h"

namespace vexo
{
  template <typename TDataType, int TImageDimension>
  CollectionImageIterator<TDataType, TImageDimension>::CollectionImageIterator(DataCollection *collection, std::string itemName)
    : CollectionImageWalk(collection, std::move(itemName))
  {
    // Called here because TakeImage and NewWalk are virtual and would not reach this class from
    // the base constructor.
    this->GoToBegin();
  }

  template <typename TDataType, int TImageDimension>
  itk::ImageBase<3> *CollectionImageIterator<TDataType, TImageDimension>::TakeImage(DataCollection &collection) const
  {
    const std::string &name = this->GetItemName();
    if (!collection.HasElement(name))
      return nullptr;
    if (auto *image = dynamic_cast<Image *>(collection.GetData(name).GetPointer()))
    {
      typename ImageType::Pointer itkImage;
      CastToItkImage(image, itkImage);
      collection.SetData(itkImage.GetPointer(), name);
    }
    // The item is read again since the conversion may just have replaced it; the raw pointer
    // returned stays valid through the collection's own reference.
    auto *image = dynamic_cast<ImageType *>(collection.GetData(name).GetPointer());
    if (image == nullptr || image->GetLargestPossibleRegion().GetNumberOfPixels() == 0)
      return nullptr;
    return image;
  }

  template <typename TDataType, int TImageDimension>
  std::unique_ptr<CollectionImageWalk> CollectionImageIterator<TDataType, TImageDimension>::NewWalk(DataCollection *collection) const
  {
    return std::make_unique<CollectionImageIterator>(collection, this->GetItemName());
  }
} // namespace vexo

#endif
