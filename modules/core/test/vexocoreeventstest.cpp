/*
 * Checks the toolkit's event classes against one table that says which event accepts which.
 * OfferedEvents builds the columns and EventClasses the rows; the tests walk the rows to check
 * acceptance, names and the making of new events. The last test sends events through a DataNode
 * and counts what its observers receive. Columns and rows are tied together by position alone, so
 * a new event class needs a place in both lists and one more character in each row.
 */
#include "vexocoreevents.h"
#include "vexodatanode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace
{
// The fold joins the condition over the whole pack with &&, so a single class that breaks it makes
// the constant false.
template <class... Events>
constexpr bool CopyableButNotAssignable = ((std::is_copy_constructible_v<Events> && !std::is_copy_assignable_v<Events>) && ...);
// Checked at compile time: an event class that becomes assignable, or loses its copy constructor,
// stops the build of this test.
static_assert(CopyableButNotAssignable<vexo::DataInteractorEvent, vexo::StartInteraction, vexo::ResultReady,
                                       vexo::DataNode::InteractorChangedEvent, vexo::PointSetEvent,
                                       vexo::PointSetMoveEvent, vexo::PointSetSizeChangeEvent, vexo::PointSetAddEvent,
                                       vexo::PointSetRemoveEvent, vexo::PointSetExtendTimeRangeEvent,
                                       vexo::RenderingManagerEvent, vexo::RenderingManagerViewsInitializedEvent,
                                       vexo::BaseRenderer::RendererResetEvent,
                                       vexo::SliceNavigationController::UpdateEvent>);

using EventPointer = std::unique_ptr<itk::EventObject>;

// The events offered to every CheckEvent, in the column order of the table below.
std::vector<EventPointer> OfferedEvents()
{
  // The order is part of the contract: event i here is judged by character i of each accepts
  // string. AnyEvent comes first as the common base that none of the checkers may accept.
  std::vector<EventPointer> events;
  events.emplace_back(new itk::AnyEvent);                          // A
  events.emplace_back(new vexo::DataInteractorEvent);              // DI
  events.emplace_back(new vexo::StartInteraction);                 // SI
  events.emplace_back(new vexo::ResultReady);                      // RR
  events.emplace_back(new vexo::DataNode::InteractorChangedEvent); // IC
  events.emplace_back(new vexo::PointSetEvent);                    // PS
  events.emplace_back(new vexo::PointSetMoveEvent);                // MV
  events.emplace_back(new vexo::PointSetSizeChangeEvent);          // SC
  events.emplace_back(new vexo::PointSetAddEvent);                 // AD
  events.emplace_back(new vexo::PointSetRemoveEvent);              // RM
  events.emplace_back(new vexo::PointSetExtendTimeRangeEvent);     // ET
  events.emplace_back(new vexo::RenderingManagerEvent);            // RE
  events.emplace_back(new vexo::RenderingManagerViewsInitializedEvent); // VI
  events.emplace_back(new vexo::BaseRenderer::RendererResetEvent); // RS
  events.emplace_back(new vexo::SliceNavigationController::UpdateEvent); // UP
  return events;
}

// One row of the table. The unique_ptr makes a row movable but not copyable, so loops over the
// rows have to take them by reference.
struct EventClassCase
{
  // Owns the event on which CheckEvent, GetEventName and MakeObject are called.
  EventPointer checker;
  const char * name;
  // One character per offered event: '1' when the checker accepts it, that is when the event is
  // of the checker's class or of a class below it in the tree.
  //                     A DI SI RR IC PS MV SC AD RM ET RE VI RS UP
  const char * accepts;
};

std::vector<EventClassCase> EventClasses()
{
  std::vector<EventClassCase> cases;
  // A row reads from the left with A at 0. PointSetEvent has ones at 5 to 10: itself, MV, SC, AD,
  // RM and ET. PointSetSizeChangeEvent has them at 7 to 9: itself, AD and RM. Column A is '0'
  // throughout, since a base class event is not of the narrower class.
  cases.push_back({ EventPointer(new vexo::DataInteractorEvent), "DataInteractorEvent", "011100000000000" });
  cases.push_back({ EventPointer(new vexo::StartInteraction), "StartInteraction", "001000000000000" });
  cases.push_back({ EventPointer(new vexo::ResultReady), "ResultReady", "000100000000000" });
  cases.push_back({ EventPointer(new vexo::DataNode::InteractorChangedEvent), "InteractorChangedEvent", "000010000000000" });
  cases.push_back({ EventPointer(new vexo::PointSetEvent), "PointSetEvent", "000001111110000" });
  cases.push_back({ EventPointer(new vexo::PointSetMoveEvent), "PointSetMoveEvent", "000000100000000" });
  cases.push_back({ EventPointer(new vexo::PointSetSizeChangeEvent), "PointSetSizeChangeEvent", "000000011100000" });
  cases.push_back({ EventPointer(new vexo::PointSetAddEvent), "PointSetAddEvent", "000000001000000" });
  cases.push_back({ EventPointer(new vexo::PointSetRemoveEvent), "PointSetRemoveEvent", "000000000100000" });
  cases.push_back({ EventPointer(new vexo::PointSetExtendTimeRangeEvent), "PointSetExtendTimeRangeEvent", "000000000010000" });
  cases.push_back({ EventPointer(new vexo::RenderingManagerEvent), "RenderingManagerEvent", "000000000001100" });
  cases.push_back({ EventPointer(new vexo::RenderingManagerViewsInitializedEvent), "RenderingManagerViewsInitializedEvent", "000000000000100" });
  cases.push_back({ EventPointer(new vexo::BaseRenderer::RendererResetEvent), "RendererResetEvent", "000000000000010" });
  cases.push_back({ EventPointer(new vexo::SliceNavigationController::UpdateEvent), "UpdateEvent", "000000000000001" });
  return cases;
}

TEST(VexoCoreEventsTest, CheckEventAcceptsItsOwnClassAndTheClassesBelowIt)
{
  const std::vector<EventPointer> offered = OfferedEvents();
  for (const EventClassCase & c : EventClasses())
  {
    // Has to stop the test on a mismatch: with a row that is too short, the loop below would read
    // past the end of the string.
    ASSERT_EQ(std::string(c.accepts).size(), offered.size()) << c.name;
    for (std::size_t i = 0; i < offered.size(); ++i)
    {
      // The checker is the class asked for and the argument is the event that arrived.
      // PointSetSizeChangeEvent offered a PointSetAddEvent looks at character 8, a '1'; the other
      // way round it is character 7 of the PointSetAddEvent row, a '0'.
      EXPECT_EQ(c.checker->CheckEvent(offered[i].get()), c.accepts[i] == '1')
        << c.name << " offered " << offered[i]->GetEventName();
    }
    // A null event is answered with false, not with a crash.
    EXPECT_FALSE(c.checker->CheckEvent(nullptr)) << c.name;
  }
}

TEST(VexoCoreEventsTest, EventNameIsTheClassNameWithoutScope)
{
  for (const EventClassCase & c : EventClasses())
  {
    // Nested classes lose their outer class too: vexo::DataNode::InteractorChangedEvent reports
    // "InteractorChangedEvent".
    EXPECT_STREQ(c.checker->GetEventName(), c.name);
  }
}

TEST(VexoCoreEventsTest, MakeObjectCreatesANewEventOfTheSameClass)
{
  for (const EventClassCase & c : EventClasses())
  {
    SCOPED_TRACE(c.name);
    // MakeObject hands out a new object that the caller must delete, hence the unique_ptr.
    const EventPointer made(c.checker->MakeObject());
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made.get(), c.checker.get());
    // typeid on the dereferenced pointers compares the dynamic types. A class that merely
    // inherited MakeObject would return an event of its base and fail here.
    EXPECT_EQ(typeid(*made), typeid(*c.checker));
    EXPECT_STREQ(made->GetEventName(), c.name);
    EXPECT_TRUE(c.checker->CheckEvent(made.get()));
  }
}

TEST(VexoCoreEventsTest, ObserversReceiveOnlyTheEventsTheirEventAccepts)
{
  vexo::DataNode::Pointer node = vexo::DataNode::New();
  EXPECT_STREQ(node->GetNameOfClass(), "DataNode");

  int interactorChanges = 0;
  int sizeChanges = 0;
  // ITK's observer keeps an event of its own, so passing a temporary is fine. The counters are
  // captured by reference and change during InvokeEvent.
  node->AddObserver(vexo::DataNode::InteractorChangedEvent(), [&](const itk::EventObject &) { ++interactorChanges; });
  node->AddObserver(vexo::PointSetSizeChangeEvent(), [&](const itk::EventObject &) { ++sizeChanges; });

  node->InvokeEvent(vexo::DataNode::InteractorChangedEvent());
  node->InvokeEvent(vexo::PointSetAddEvent());       // a size change
  node->InvokeEvent(vexo::PointSetRemoveEvent());    // a size change
  node->InvokeEvent(vexo::PointSetMoveEvent());      // another branch
  node->InvokeEvent(vexo::StartInteraction());       // another tree
  // The base event reaches neither observer, because acceptance runs from a class down to its
  // subclasses and not upwards.
  node->InvokeEvent(itk::AnyEvent());

  // Of the six events sent, the first counts as an interactor change, the add and remove events
  // count as size changes, and the other three count nowhere.
  EXPECT_EQ(interactorChanges, 1);
  EXPECT_EQ(sizeChanges, 2);
}
} // namespace
