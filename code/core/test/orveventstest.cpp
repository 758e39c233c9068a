/*
 * Checks which events a filter event accepts, what a copied event keeps, and how long an
 * ObserverSentinel observes. Filtering is tested twice per case, directly through CheckEvent and
 * through an observer on an ITK object, because both paths must agree. Thread events add a thread
 * ID to the class test. The sentinel test then counts callbacks inside and after the sentinel's
 * scope.
 */
#include "orvcoretesthelpers.h"
#include "orvevents.h"
#include "orvexceptionobject.h"
#include "orvobserversentinel.h"

#include <itkCommand.h>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

using namespace orv::events;
using orv::core::ThreadEventObject;

TEST(Events, FiltersAcceptTheirClassAndDerivedOnesOfTheRightThread)
{
  // As a filter's ID this value matches events of whatever thread.
  const int any = ThreadEventObject::anyThreadID;
  // An event passes when its class is the filter's class or derived from it, and, for thread
  // filters, when the thread IDs fit too. The wildcard works on the filter's side alone: a filter
  // for any thread takes thread 5, but a filter for thread 3 refuses an event that carries
  // anyThreadID. ThreadTerminatingErrorEvent is a ThreadEventObject but no TaskBatchThreadEvent,
  // and TaskBatchThreadEvent is no TaskBatchEvent.
  const struct
  {
    const char *label;
    std::shared_ptr<itk::EventObject> filter;
    std::shared_ptr<itk::EventObject> event;
    bool accepted;
  } cases[] = {
    {"kernel takes field computation", std::make_shared<KernelEvent>(), std::make_shared<KernelFieldComputationEvent>(), true},
    {"kernel takes kernel", std::make_shared<KernelEvent>(), std::make_shared<KernelEvent>(), true},
    {"kernel refuses service", std::make_shared<KernelEvent>(), std::make_shared<ServiceEvent>(), false},
    {"field computation refuses kernel", std::make_shared<KernelFieldComputationEvent>(), std::make_shared<KernelEvent>(), false},
    {"framework event takes every framework event", std::make_shared<orv::core::EventObject>(), std::make_shared<NextTaskThreadEvent>(3), true},
    {"framework event refuses an ITK event", std::make_shared<orv::core::EventObject>(), std::make_shared<itk::ModifiedEvent>(), false},
    {"ITK's any event takes a framework event", std::make_shared<itk::AnyEvent>(), std::make_shared<RegistrationEvent>(), true},
    {"any thread, next task", std::make_shared<TaskBatchThreadEvent>(any), std::make_shared<NextTaskThreadEvent>(5), true},
    {"any thread, processed", std::make_shared<TaskBatchThreadEvent>(any), std::make_shared<ProcessedTaskThreadEvent>(0), true},
    {"any thread, failed", std::make_shared<TaskBatchThreadEvent>(any), std::make_shared<FailedTaskThreadEvent>(9), true},
    {"thread 3 takes thread 3", std::make_shared<TaskBatchThreadEvent>(3), std::make_shared<NextTaskThreadEvent>(3), true},
    {"thread 3 refuses thread 4", std::make_shared<TaskBatchThreadEvent>(3), std::make_shared<FailedTaskThreadEvent>(4), false},
    {"thread 3 refuses any-thread events", std::make_shared<TaskBatchThreadEvent>(3), std::make_shared<NextTaskThreadEvent>(any), false},
    {"task batch thread refuses terminating error", std::make_shared<TaskBatchThreadEvent>(any), std::make_shared<ThreadTerminatingErrorEvent>(1), false},
    {"thread event takes terminating error", std::make_shared<ThreadEventObject>(1), std::make_shared<ThreadTerminatingErrorEvent>(1), true},
    {"task batch refuses task batch thread", std::make_shared<TaskBatchEvent>(), std::make_shared<TaskBatchThreadEvent>(1), false},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.label);
    // The filter is the object asked and the event the argument; swapped, "kernel takes field
    // computation" would be refused.
    EXPECT_EQ(c.accepted, c.filter->CheckEvent(c.event.get()));

    // The same through an observer of an ITK object.
    itk::Object::Pointer object = itk::Object::New();
    int calls = 0;
    auto command = itk::FunctionCommand::New();
    command->SetCallback([&calls](const itk::EventObject &) { ++calls; });
    // ITK keeps its own copy of the filter, made through MakeObject, so this path also fails when
    // a copy loses its class or thread ID.
    object->AddObserver(*c.filter, command);
    object->InvokeEvent(*c.event);
    EXPECT_EQ(c.accepted ? 1 : 0, calls);
  }
}

TEST(Events, CopiesNamesAndPrintOut)
{
  int data = 0;
  KernelFieldComputationEvent event(&data, "computing");
  // MakeObject returns a new object that the caller owns, hence the unique_ptr.
  std::unique_ptr<itk::EventObject> copy(event.MakeObject());
  // The cast proves that the copy has the full derived class and was not cut down to a base.
  auto *typed = dynamic_cast<KernelFieldComputationEvent *>(copy.get());
  ASSERT_NE(nullptr, typed);
  // The data pointer itself is copied, not what it points to, so the data must outlive both
  // events.
  EXPECT_EQ(&data, typed->getData());
  EXPECT_EQ("computing", typed->getComment());
  EXPECT_STREQ("KernelFieldComputationEvent", typed->GetEventName());

  ProcessedTaskThreadEvent threadEvent(4, &data, "done");
  std::unique_ptr<itk::EventObject> threadCopy(threadEvent.MakeObject());
  auto *typedThread = dynamic_cast<ProcessedTaskThreadEvent *>(threadCopy.get());
  ASSERT_NE(nullptr, typedThread);
  EXPECT_EQ(4, typedThread->getThreadID());
  EXPECT_EQ("done", typedThread->getComment());

  orv::core::EventObject plain;
  EXPECT_EQ(nullptr, plain.getData());
  EXPECT_EQ("", plain.getComment());
  EXPECT_STREQ("orv::EventObject", plain.GetEventName());
  EXPECT_STREQ("orv::ThreadEventObject", ThreadEventObject(1).GetEventName());
  EXPECT_STREQ("ServiceEvent", ServiceEvent().GetEventName());
  EXPECT_STREQ("ThreadTerminatingErrorEvent", ThreadTerminatingErrorEvent().GetEventName());
  EXPECT_EQ(-1, ThreadEventObject::anyThreadID);

  std::ostringstream printed;
  threadEvent.Print(printed);
  std::ostringstream pointer;
  pointer << static_cast<void *>(&data);
  // Only the end of the print-out is compared: comment, data pointer and thread ID, in this order.
  // The pointer is streamed the same way to get the platform's spelling of the address.
  EXPECT_TRUE(orvtest::EndsWith(printed.str(), "Comment: done\nData pointer: " + pointer.str() + "\nThread ID: 4\n"))
    << printed.str();
}

TEST(ObserverSentinel, ObservesForItsLifetimeOnly)
{
  itk::Object::Pointer object = itk::Object::New();
  int calls = 0;
  auto command = itk::FunctionCommand::New();
  command->SetCallback([&calls](const itk::EventObject &) { ++calls; });
  {
    // Observation starts with New and lasts while this smart pointer, the sole reference here,
    // keeps the sentinel alive.
    orv::core::ObserverSentinel::Pointer sentinel = orv::core::ObserverSentinel::New(object, KernelEvent(), command);
    EXPECT_TRUE(object->HasObserver(KernelEvent()));
    // A derived event reaches the callback, as the sentinel follows the same filter rule as a
    // plain observer.
    object->InvokeEvent(KernelFieldComputationEvent());
    EXPECT_EQ(1, calls);
    EXPECT_STREQ("ObserverSentinel", sentinel->GetNameOfClass());
    try
    {
      // CreateAnother would have no object, event or command to work with; it throws, and the
      // message names the sentinel as the thrower.
      sentinel->CreateAnother();
      ADD_FAILURE() << "no exception";
    }
    catch (const orv::core::ExceptionObject &e)
    {
      EXPECT_TRUE(orvtest::EndsWith(e.GetDescription(), "): CreateAnother not implemented for ObserverSentinel"));
      EXPECT_TRUE(orvtest::StartsWith(e.GetDescription(), "Exception: ObserverSentinel("));
    }
  }
  // The sentinel is gone, so the count stays at 1 and the object no longer lists an observer.
  object->InvokeEvent(KernelEvent());
  EXPECT_EQ(1, calls);
  EXPECT_FALSE(object->HasObserver(KernelEvent()));

  // A null object and a null command are both refused on creation.
  EXPECT_THROW(orv::core::ObserverSentinel::New(nullptr, KernelEvent(), command), orv::core::ExceptionObject);
  EXPECT_THROW(orv::core::ObserverSentinel::New(object, KernelEvent(), nullptr), orv::core::ExceptionObject);
}
