#ifndef VEXOCOLLECTIONVOXELITERATOR_H
#define VEXOCOLLECTIONVOXELITERATOR_H

#include <itkImageRegionIterator.h>

#include <cstddef>
#include <string>

#include "vexocollectionimageiterator.h"

namespace vexo
{
  /** Walks every voxel of every image stored under one item name in a collection tree, image after
   *  image (in the order of CollectionImageIterator) and within an image in ITK region order, as if
   *  the images were one long sequence. Several iterators advanced together address corresponding
   *  voxels when their items lie in the same places with the same sizes. Toolkit images under the
   *  name are replaced by their itk::Image<T,3> form as the walk reaches them; Set writes into the
   *  images the collection holds. */
  template <typename TDataType, int TImageDimension>
  class CollectionVoxelIterator
  {
    static_assert(TImageDimension == 3, "collections are walked in 3-D");

  public:
    using ImageType = itk::Image<TDataType, 3>;

    /** Stands at the first voxel, or at the end when the tree has no image of the name. */
    CollectionVoxelIterator(DataCollection::Pointer collection, std::string itemName)
      : m_Collection(collection), m_Images(collection.GetPointer(), std::move(itemName))
    {
      this->PlaceOnImage();
    }

    void GoToBegin()
    {
      m_ImageIndex = 0;
      m_Images.GoToBegin();
      this->PlaceOnImage();
    }

    bool IsAtEnd() const { return m_Images.IsAtEnd(); }

    void operator++()
    {
      ++m_Voxels;
      if (m_Voxels.IsAtEnd())
      {
        ++m_ImageIndex;
        this->NextImage();
      }
    }

    TDataType Get() const { return m_Voxels.Get(); }
    void Set(TDataType value) { m_Voxels.Set(value); }

    /** The number of images finished since the walk began: the position of the current image. */
    std::size_t GetImageIndex() const { return m_ImageIndex; }
    std::string GetImageName() const { return m_Images.GetImageName(); }
    ImageType *GetImage() const { return m_Images.GetImage(); }
    typename ImageType::IndexType GetIndex() const { return m_Voxels.GetIndex(); }

    /** Moves to the first voxel of the next image. */
    void NextImage()
    {
      m_Images.NextImage();
      this->PlaceOnImage();
    }

  private:
    void PlaceOnImage()
    {
      if (ImageType *image = m_Images.GetImage())
        m_Voxels = itk::ImageRegionIterator<ImageType>(image, image->GetLargestPossibleRegion());
    }

    DataCollection::Pointer m_Collection;
    CollectionImageIterator<TDataType, 3> m_Images;
    std::size_t m_ImageIndex = 0;
    itk::ImageRegionIterator<ImageType> m_Voxels;
  };
} // namespace vexo

#endif
