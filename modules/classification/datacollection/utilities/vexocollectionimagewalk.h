#ifndef VEXOCOLLECTIONIMAGEWALK_H
#define VEXOCOLLECTIONIMAGEWALK_H

#include <itkImageBase.h>

#include <cstddef>
#include <memory>
#include <string>

#include "vexodatacollection.h"

namespace vexo
{
  /** The walk over the images stored under one item name anywhere in a collection tree, one image
   *  per step, in depth-first pre-order: a collection's own item first, then its sub-collections in
   *  index order. Every level of the tree that is being walked has its own walk object; the top one
   *  owns the one of the sub-collection, down to the level that holds the current image. What
   *  counts as an image of the walk (and how a toolkit image is converted on the way) is up to the
   *  derived class; an image without voxels is passed over. */
  class CollectionImageWalk
  {
  public:
    virtual ~CollectionImageWalk();
    CollectionImageWalk(CollectionImageWalk &&) noexcept;
    CollectionImageWalk &operator=(CollectionImageWalk &&) noexcept;
    CollectionImageWalk(const CollectionImageWalk &) = delete;
    CollectionImageWalk &operator=(const CollectionImageWalk &) = delete;

    /** Restarts the walk at the first image. */
    void GoToBegin();
    bool IsAtEnd() const { return m_AtEnd; }
    /** Moves to the next image; only while not at the end. */
    void NextImage();

    /** The item names of the sub-collections on the way down and the walked name, joined by "/"
     *  (P1/T1/GTV); empty at the end. */
    std::string GetImageName() const;
    /** The collection that holds the current image, or null at the end. */
    DataCollection *GetImageCollection() const;
    const std::string &GetItemName() const { return m_ItemName; }
    /** The current image, or null at the end. */
    itk::ImageBase<3> *GetImageBase() const { return m_CurrentImage; }

  protected:
    /** Does not walk yet: the derived constructor calls GoToBegin. The collection is not reference
     *  counted here; the caller keeps it alive. */
    CollectionImageWalk(DataCollection *collection, std::string itemName);

    /** The collection's own image under the walked name, converted as the walk converts it, or
     *  null when this level has none. */
    virtual itk::ImageBase<3> *TakeImage(DataCollection &collection) const = 0;
    /** A walk of the same kind and name over a sub-collection, standing at its first image. */
    virtual std::unique_ptr<CollectionImageWalk> NewWalk(DataCollection *collection) const = 0;

  private:
    /** The walk of the first sub-collection at or after `start` that has an image. */
    std::unique_ptr<CollectionImageWalk> FindSubIterator(std::size_t start);
    void TakeSubIteratorImage();

    DataCollection *m_Collection;
    std::string m_ItemName;
    bool m_AtEnd = false;
    bool m_ImageHere = false;
    std::size_t m_SubCollectionIndex = 0;
    itk::ImageBase<3> *m_CurrentImage = nullptr;
    std::unique_ptr<CollectionImageWalk> m_SubIterator;
  };
} // namespace vexo

#endif
