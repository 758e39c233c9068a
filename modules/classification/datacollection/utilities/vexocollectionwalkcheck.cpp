/*
 * Checks that walks over several items of a collection tree would stay in lock step, and adds
 * images that such walks need. The check moves a leading walk image by image and holds the other
 * walks against it, by collection and by size, throwing at the first difference. The adding half
 * lets a walk convert the origin images, then recurses through the tree and puts a zero-filled
 * image beside each origin image that has none.
 */
#include "vexocollectionwalkcheck.h"

#include <sstream>

#include "quolog.h"
#include "vexoexception.h"

namespace vexo
{
  namespace
  {
    std::string SizeText(const itk::Size<3> &size)
    {
      std::ostringstream text;
      text << size[0] << "x" << size[1] << "x" << size[2];
      return text.str();
    }

    itk::Size<3> SizeOf(const CollectionImageWalk &walk) { return walk.GetImageBase()->GetLargestPossibleRegion().GetSize(); }

    template <typename T>
    void AddMissingImages(DataCollection &collection, const std::string &name, const std::string &origin, const EnsureImageLog &log)
    {
      if (collection.HasElement(origin))
      {
        if (log.announce != nullptr)
          quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, log.function) << log.announce;
        // The cast gives null for an origin item that is not an unsigned char ITK image; nothing
        // is added beside it.
        auto *originImage = dynamic_cast<itk::Image<unsigned char, 3> *>(collection.GetData(origin).GetPointer());
        if (originImage != nullptr && !collection.HasElement(name))
        {
          quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, log.function) << log.created;
          auto image = itk::Image<T, 3>::New();
          image->SetRegions(originImage->GetLargestPossibleRegion());
          image->SetSpacing(originImage->GetSpacing());
          image->SetOrigin(originImage->GetOrigin());
          image->SetDirection(originImage->GetDirection());
          image->Allocate(true);
          collection.AddData(image.GetPointer(), name, "");
        }
      }
      // An image just added may be met here too, but it is no DataCollection, so the cast gives
      // null and the recursion passes over it.
      for (std::size_t i = 0; i < collection.Size(); ++i)
      {
        if (auto *sub = dynamic_cast<DataCollection *>(collection.GetData(i).GetPointer()))
          AddMissingImages<T>(*sub, name, origin, log);
      }
    }
  } // namespace

  // Uses up the walks: a second call finds the leading walk at its end and checks nothing.
  void CollectionWalkCheck::Run()
  {
    for (; !m_Leading->IsAtEnd(); m_Leading->NextImage())
    {
      DataCollection *where = m_Leading->GetImageCollection();
      const itk::Size<3> size = SizeOf(*m_Leading);
      for (Walk &other : m_Walks)
      {
        CollectionImageWalk &walk = *other.walk;
        // A walk advances only after a match. Where a permitted image is missing, it stays on its
        // next image, to be compared at a later leading image.
        if (!walk.IsAtEnd() && walk.GetImageCollection() == where)
        {
          const itk::Size<3> otherSize = SizeOf(walk);
          if (otherSize != size)
            vexoThrow() << CollectionWalkMismatchText << walk.GetImageName() << " has size " << SizeText(otherSize) << ", "
                        << m_Leading->GetImageName() << " " << SizeText(size);
          walk.NextImage();
        }
        else if (!other.createdWhereMissing || where->HasElement(walk.GetItemName()))
          vexoThrow() << CollectionWalkMismatchText << "no image \"" << walk.GetItemName() << "\" beside "
                      << m_Leading->GetImageName();
      }
    }
  }

  template <typename T>
  void EnsureImageBesideOrigin(DataCollection *collection, const std::string &name, const std::string &origin, const EnsureImageLog &log)
  {
    // The empty body is intended: advancing the walk is what converts the toolkit images.
    // Unconverted, they would fail the cast in AddMissingImages and be passed over.
    for (CollectionImageIterator<unsigned char, 3> walk(collection, origin); !walk.IsAtEnd(); walk.NextImage())
    {
    }
    AddMissingImages<T>(*collection, name, origin, log);
  }

  // The template's body is in this source file, so a further pixel type needs its own
  // instantiation here and an extern declaration in the header.
  template void EnsureImageBesideOrigin<unsigned char>(DataCollection *, const std::string &, const std::string &, const EnsureImageLog &);
  template void EnsureImageBesideOrigin<double>(DataCollection *, const std::string &, const std::string &, const EnsureImageLog &);
} // namespace vexo
