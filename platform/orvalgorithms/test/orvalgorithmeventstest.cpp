/*
 * Tests that event filtering follows the class hierarchy and that facets can be reached from a
 * base pointer. The first test uses each event as a filter on the others; the second casts a stub
 * whose facets give fixed answers.
 */
#include "orvalgorithmevents.h"
#include "orvalgorithmfacets.h"
#include "orvregistrationalgorithmbase.h"

#include <itkCommand.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
  using namespace orv::events;

  TEST(AlgorithmEvents, AnAlgorithmEventObserverHearsIterationsAndLevelsButNotTheReverse)
  {
    const AlgorithmEvent status(nullptr, "initializing");
    const AlgorithmIterationEvent iteration(nullptr, "iteration 1");
    const AlgorithmResolutionLevelEvent level(nullptr, "level 2");

    // The filter stands for the event an observer registered with, the other for the one raised.
    // CheckEvent() accepts the filter's own class and classes derived from it: status accepts
    // iteration, iteration refuses status, and the siblings iteration and level refuse each other.
    const struct
    {
      // References keep the dynamic type that CheckEvent() looks at. The itk::AnyEvent() temporary
      // in the last case lives as long as the array, since brace initialization binds it to such a
      // member.
      const itk::EventObject &filter;
      const itk::EventObject &event;
      bool heard;
    } cases[] = {
      {status, status, true},         {status, iteration, true},     {status, level, true},
      {iteration, iteration, true},   {iteration, status, false},    {iteration, level, false},
      {level, level, true},           {level, status, false},        {level, iteration, false},
      {status, itk::AnyEvent(), false},
    };
    for (const auto &c : cases)
      EXPECT_EQ(c.filter.CheckEvent(&c.event), c.heard) << c.filter.GetEventName() << " filter, " << c.event.GetEventName();

    EXPECT_EQ(iteration.getComment(), "iteration 1");
    EXPECT_STREQ(level.GetEventName(), "AlgorithmResolutionLevelEvent");
    // The caller owns what MakeObject() returns. It is default-constructed, so it shares the class
    // of level but not its comment.
    const std::unique_ptr<itk::EventObject> made(level.MakeObject());
    EXPECT_STREQ(made->GetEventName(), "AlgorithmResolutionLevelEvent");
    EXPECT_TRUE(level.CheckEvent(made.get()));
  }

  /** An algorithm with every facet, as the tests' iterative library builds one. */
  class FacetedAlgorithm : public orv::algorithm::RegistrationAlgorithmBase,
                           public orv::algorithm::facet::IterativeAlgorithmInterface,
                           public orv::algorithm::facet::MultiResRegistrationAlgorithmInterface,
                           public orv::algorithm::facet::StoppableAlgorithmInterface
  {
  public:
    using Self = FacetedAlgorithm;
    using Pointer = itk::SmartPointer<Self>;
    // Relies on the Self and Pointer aliases above; the inherited ones name the abstract base,
    // which cannot be created.
    itkNewMacro(Self);

    orv::algorithm::UID getUID() const override { return orv::algorithm::UID("faceted"); }
    bool hasIterationCount() const override { return true; }
    bool hasMaxIterationCount() const override { return true; }
    IterationCountType getMaxIterations() const override { return 7; }
    IterationCountType getCurrentIteration() const override { return 0; }
    bool hasLevelCount() const override { return true; }
    ResolutionLevelCountType getResolutionLevels() const override { return 2; }
    ResolutionLevelCountType getCurrentLevel() const override { return 0; }
    bool isStoppable() const override { return !stopped; }
    // The assignment yields true, so a repeated request is also reported as taken, although
    // isStoppable() is false by then.
    bool stopAlgorithm() override { return stopped = true; }

    bool stopped = false;

  protected:
    // Null would make determineRegistration() throw; the facet test does not run the algorithm.
    orv::core::RegistrationBase::Pointer doDetermineRegistration() override { return nullptr; }
  };

  TEST(AlgorithmFacets, AreFoundByDynamicCastOfTheBaseAndTheTargetDimensionIsThreeByDefault)
  {
    using namespace orv::algorithm;
    auto faceted = FacetedAlgorithm::New();
    RegistrationAlgorithmBase *base = faceted;
    // The facets are unrelated to RegistrationAlgorithmBase, so this is a cast across the
    // hierarchy, resolved at run time through the object's actual class; a static_cast would not
    // compile.
    auto *iterative = dynamic_cast<facet::IterativeAlgorithmInterface *>(base);
    auto *multiRes = dynamic_cast<facet::MultiResRegistrationAlgorithmInterface *>(base);
    auto *stoppable = dynamic_cast<facet::StoppableAlgorithmInterface *>(base);
    ASSERT_NE(iterative, nullptr);
    ASSERT_NE(multiRes, nullptr);
    ASSERT_NE(stoppable, nullptr);
    EXPECT_EQ(iterative->getMaxIterations(), 7u);
    EXPECT_EQ(multiRes->getResolutionLevels(), 2u);
    EXPECT_TRUE(stoppable->stopAlgorithm());
    EXPECT_FALSE(stoppable->isStoppable());
    EXPECT_EQ(base->getTargetDimensions(), 3u);
    EXPECT_EQ(base->getUID().toStr(), "faceted");
  }
} // namespace
