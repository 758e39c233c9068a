/*
 * Steps through a collection tree with a chain of walk objects, where each level stands either at
 * its own image or at the walk of one sub-collection. Every move copies the current image up from
 * the level below, while the name and the holding collection are looked up by recursion down the
 * chain.
 */
#include "vexocollectionimagewalk.h"

namespace vexo
{
  CollectionImageWalk::CollectionImageWalk(DataCollection *collection, std::string itemName)
    : m_Collection(collection), m_ItemName(std::move(itemName))
  {
  }

  CollectionImageWalk::~CollectionImageWalk() = default;
  CollectionImageWalk::CollectionImageWalk(CollectionImageWalk &&) noexcept = default;
  CollectionImageWalk &CollectionImageWalk::operator=(CollectionImageWalk &&) noexcept = default;

  void CollectionImageWalk::GoToBegin()
  {
    m_AtEnd = false;
    m_ImageHere = false;
    m_SubCollectionIndex = 0;
    m_CurrentImage = nullptr;
    m_SubIterator.reset();

    if (itk::ImageBase<3> *image = this->TakeImage(*m_Collection))
    {
      m_CurrentImage = image;
      m_ImageHere = true;
      return;
    }
    m_SubIterator = this->FindSubIterator(0);
    this->TakeSubIteratorImage();
  }

  void CollectionImageWalk::NextImage()
  {
    if (m_ImageHere)
    {
      // This collection's own image is done: its sub-collections follow.
      m_ImageHere = false;
      m_SubIterator = this->FindSubIterator(0);
    }
    else if (m_SubIterator)
    {
      m_SubIterator->NextImage();
      // This level moves on only when the whole branch below is used up, starting after the
      // sub-collection just finished.
      if (m_SubIterator->IsAtEnd())
        m_SubIterator = this->FindSubIterator(m_SubCollectionIndex + 1);
    }
    this->TakeSubIteratorImage();
  }

  std::unique_ptr<CollectionImageWalk> CollectionImageWalk::FindSubIterator(std::size_t start)
  {
    m_SubIterator.reset();
    std::size_t index = start;
    std::unique_ptr<CollectionImageWalk> found;
    for (; index < m_Collection->Size(); ++index)
    {
      auto *sub = dynamic_cast<DataCollection *>(m_Collection->GetData(index).GetPointer());
      if (sub == nullptr)
        continue;
      // A new walk already stands at its first image, however deep, so a branch without images is
      // recognised at once and skipped.
      found = this->NewWalk(sub);
      if (!found->IsAtEnd())
        break;
      found.reset();
    }
    // The index must belong to the walk returned, since GetImageName takes the sub-collection's
    // name from it. Without a hit it equals Size().
    m_SubCollectionIndex = index;
    return found;
  }

  void CollectionImageWalk::TakeSubIteratorImage()
  {
    // No sub-walk means the end, so a further NextImage at the end changes nothing.
    m_AtEnd = !m_SubIterator;
    m_CurrentImage = m_SubIterator ? m_SubIterator->m_CurrentImage : nullptr;
  }

  std::string CollectionImageWalk::GetImageName() const
  {
    if (m_ImageHere)
      return m_ItemName;
    if (!m_SubIterator)
      return std::string();
    return m_Collection->IndexToName(m_SubCollectionIndex) + "/" + m_SubIterator->GetImageName();
  }

  DataCollection *CollectionImageWalk::GetImageCollection() const
  {
    if (m_ImageHere)
      return m_Collection;
    return m_SubIterator ? m_SubIterator->GetImageCollection() : nullptr;
  }
} // namespace vexo
