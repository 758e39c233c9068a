#ifndef VEXOPREFERENCELISTREADEROPTIONSFUNCTOR_H
#define VEXOPREFERENCELISTREADEROPTIONSFUNCTOR_H

#include <string>
#include <vector>

#include "vexoioutil.h"

namespace vexo
{
  /** Chooses the reader by description: the first description of the preference list that a
   *  candidate has wins; without such a candidate the facade's best candidate stays chosen.
   *  Candidates whose description is on the black list are never chosen; when all are, the load
   *  fails for want of a reader. */
  class VEXOCORE_EXPORT PreferenceListReaderOptionsFunctor : public IOUtil::ReaderOptionsFunctorBase
  {
  public:
    using ListType = std::vector<std::string>;

    PreferenceListReaderOptionsFunctor();
    PreferenceListReaderOptionsFunctor(const ListType &preference, const ListType &blackList);

    bool operator()(IOUtil::LoadInfo &loadInfo) const override;

  private:
    ListType m_PreferenceList;
    ListType m_BlackList;
  };
} // namespace vexo

#endif
