#ifndef VEXOCOLLECTIONIMAGEITERATOR_H
#define VEXOCOLLECTIONIMAGEITERATOR_H

#include <itkImage.h>

#include <cstddef>
#include <memory>
#include <string>

#include "vexocollectionimagewalk.h"

namespace vexo
{
  /** Walks the images stored under one item name anywhere in a collection tree and hands each out as
   *  a whole itk::Image<T,3>. A toolkit image found under the name is converted into that type and
   *  stored back in its place; an item of another type counts as absent. Instantiated for unsigned
   *  char (masks, labels) and double (features, probabilities, weights). */
  template <typename TDataType, int TImageDimension>
  class CollectionImageIterator : public CollectionImageWalk
  {
    static_assert(TImageDimension == 3, "collections are walked in 3-D");

  public:
    using ImageType = itk::Image<TDataType, 3>;

    /** Stands at the first image, or at the end when the tree has none. */
    CollectionImageIterator(DataCollection *collection, std::string itemName);

    ImageType *GetImage() const { return static_cast<ImageType *>(this->GetImageBase()); }
    std::size_t GetImageIndex() const { return m_ImageIndex; }

    /** The next image: the image index counts the advances. */
    void operator++()
    {
      ++m_ImageIndex;
      this->NextImage();
    }

    void GoToBegin()
    {
      m_ImageIndex = 0;
      CollectionImageWalk::GoToBegin();
    }

  protected:
    itk::ImageBase<3> *TakeImage(DataCollection &collection) const override;
    std::unique_ptr<CollectionImageWalk> NewWalk(DataCollection *collection) const override;

  private:
    std::size_t m_ImageIndex = 0;
  };

  extern template class CollectionImageIterator<unsigned char, 3>;
  extern template class CollectionImageIterator<double, 3>;
} // namespace vexo

#endif
