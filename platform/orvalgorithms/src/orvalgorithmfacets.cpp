#include "orvalgorithmevents.h"
#include "orvalgorithmfacets.h"

// The facets' and events' out-of-line members: their type information lives once, in this
// library, so that a dynamic cast across algorithm libraries finds it.

namespace orv
{
  namespace algorithm
  {
    namespace facet
    {
      IterativeAlgorithmInterface::~IterativeAlgorithmInterface() = default;
      MultiResRegistrationAlgorithmInterface::~MultiResRegistrationAlgorithmInterface() = default;
      StoppableAlgorithmInterface::~StoppableAlgorithmInterface() = default;
    } // namespace facet
  } // namespace algorithm

  namespace events
  {
#define ORV_DEFINE_ALGORITHM_EVENT(ClassName)                                                                   \
  ClassName::ClassName(void *data, const std::string &comment) : Superclass(data, comment) {}                   \
  ClassName::ClassName(const Self &other) : Superclass(other) {}                                                \
  ClassName::~ClassName() = default;                                                                            \
  const char *ClassName::GetEventName() const { return #ClassName; }                                            \
  bool ClassName::CheckEvent(const itk::EventObject *event) const { return dynamic_cast<const Self *>(event) != nullptr; } \
  itk::EventObject *ClassName::MakeObject() const { return new Self(); }

    ORV_DEFINE_ALGORITHM_EVENT(AlgorithmEvent)
    ORV_DEFINE_ALGORITHM_EVENT(AlgorithmIterationEvent)
    ORV_DEFINE_ALGORITHM_EVENT(AlgorithmResolutionLevelEvent)

#undef ORV_DEFINE_ALGORITHM_EVENT
  } // namespace events
} // namespace orv
