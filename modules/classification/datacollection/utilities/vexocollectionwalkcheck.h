#ifndef VEXOCOLLECTIONWALKCHECK_H
#define VEXOCOLLECTIONWALKCHECK_H

#include <memory>
#include <string>
#include <vector>

#include "vexocollectionimageiterator.h"

namespace vexo
{
  /** Start of the error of walks that would not run in lock step. */
  constexpr const char *CollectionWalkMismatchText = "Collection images out of step: ";

  /** Checks, before walks in lock step read or write a voxel, that wherever the leading item's walk
   *  finds an image, every other walk finds an image of the same size in the same collection;
   *  otherwise a read would land on another image's voxels or past an image's end. Building the
   *  check converts toolkit images under the names, as the walks themselves would.
   *
   *    CollectionWalkCheck::Leading<unsigned char>(collection, mask).With<double>(names).Run();
   */
  class CollectionWalkCheck
  {
  public:
    template <typename TLeading>
    static CollectionWalkCheck Leading(DataCollection *collection, const std::string &name)
    {
      return CollectionWalkCheck(collection, std::make_unique<CollectionImageIterator<TLeading, 3>>(collection, name));
    }

    /** Adds a walk. With `createdWhereMissing`, a collection that lacks the item altogether is
     *  accepted: the caller adds the image there before walking. */
    template <typename T>
    CollectionWalkCheck &With(const std::string &name, bool createdWhereMissing = false)
    {
      m_Walks.push_back({std::make_unique<CollectionImageIterator<T, 3>>(m_Collection, name), createdWhereMissing});
      return *this;
    }

    template <typename T>
    CollectionWalkCheck &With(const std::vector<std::string> &names, bool createdWhereMissing = false)
    {
      for (const std::string &name : names)
        this->With<T>(name, createdWhereMissing);
      return *this;
    }

    /** Throws vexo::Exception naming the item and the leading image where the walks part. */
    void Run();

  private:
    struct Walk
    {
      std::unique_ptr<CollectionImageWalk> walk;
      bool createdWhereMissing;
    };

    CollectionWalkCheck(DataCollection *collection, std::unique_ptr<CollectionImageWalk> leading)
      : m_Collection(collection), m_Leading(std::move(leading))
    {
    }

    DataCollection *m_Collection;
    std::unique_ptr<CollectionImageWalk> m_Leading;
    std::vector<Walk> m_Walks;
  };

  /** What EnsureImageBesideOrigin logs: `created` for each image it adds and, when given,
   *  `announce` at every collection that holds the origin item; under the function name given. */
  struct EnsureImageLog
  {
    const char *function;
    const char *created;
    const char *announce = nullptr;
  };

  /** Adds a zero-filled itk::Image<T,3> called `name`, with the geometry of the origin image, to every
   *  collection of the tree that holds an origin image (unsigned char) and no item called `name`.
   *  Toolkit images under `origin` are converted first, so that they get their image too. */
  template <typename T>
  void EnsureImageBesideOrigin(DataCollection *collection, const std::string &name, const std::string &origin, const EnsureImageLog &log);

  extern template void EnsureImageBesideOrigin<unsigned char>(DataCollection *, const std::string &, const std::string &, const EnsureImageLog &);
  extern template void EnsureImageBesideOrigin<double>(DataCollection *, const std::string &, const std::string &, const EnsureImageLog &);
} // namespace vexo

#endif
