/*
 * Implements the event objects that are sent through ITK's observer mechanism. An event carries a
 * data pointer and a comment, and thread events add a thread ID. ITK keeps a copy made by
 * MakeObject when an observer is registered, and later asks that copy's CheckEvent whether a
 * raised event matches. The match follows the class hierarchy, so observing a base event also
 * catches the events derived from it. Two macros produce the same set of members for the concrete
 * event classes.
 */
#include "orvevents.h"

namespace orv
{
  namespace core
  {
    // The data pointer is stored as it is and never freed here. Copies share it, so whoever passes
    // data must keep it alive for as long as a handler may use it.
    EventObject::EventObject(void *data, const std::string &comment) : m_Data(data), m_Comment(comment) {}
    EventObject::EventObject(const Self &other) : Superclass(other), m_Data(other.m_Data), m_Comment(other.m_Comment) {}
    EventObject::~EventObject() = default;

    const char *EventObject::GetEventName() const { return "orv::EventObject"; }

    // This object is the registered event and the argument is the raised one. The cast accepts
    // Self and classes derived from it, and a null argument gives false.
    bool EventObject::CheckEvent(const itk::EventObject *event) const
    {
      return dynamic_cast<const Self *>(event) != nullptr;
    }

    // The copy is allocated with new and belongs to the caller.
    itk::EventObject *EventObject::MakeObject() const { return new Self(*this); }

    void EventObject::Print(std::ostream &os) const
    {
      itk::EventObject::Print(os);
      os << "Comment: " << m_Comment << std::endl;
      os << "Data pointer: " << m_Data << std::endl;
    }

    // Wildcard for the observing side: a registered event with this ID matches events from each
    // thread.
    const int ThreadEventObject::anyThreadID = -1;

    ThreadEventObject::ThreadEventObject(int threadID, void *data, const std::string &comment)
      : Superclass(data, comment), m_ThreadID(threadID)
    {
    }
    ThreadEventObject::ThreadEventObject(const Self &other) : Superclass(other), m_ThreadID(other.m_ThreadID) {}
    ThreadEventObject::~ThreadEventObject() = default;

    const char *ThreadEventObject::GetEventName() const { return "orv::ThreadEventObject"; }

    // The check is one-sided, because the wildcard counts only on this object. Registered with ID
    // 3, it matches a raised event with ID 3 but not 4; registered with -1, it matches both. A
    // raised event with ID -1 is not matched by an observer for ID 3.
    bool ThreadEventObject::CheckEvent(const itk::EventObject *event) const
    {
      const auto *threadEvent = dynamic_cast<const Self *>(event);
      return threadEvent != nullptr && (m_ThreadID == anyThreadID || m_ThreadID == threadEvent->getThreadID());
    }

    itk::EventObject *ThreadEventObject::MakeObject() const { return new Self(*this); }

    void ThreadEventObject::Print(std::ostream &os) const
    {
      Superclass::Print(os);
      os << "Thread ID: " << m_ThreadID << std::endl;
    }
  } // namespace core

  namespace events
  {
// Each class needs its own CheckEvent and MakeObject, since Self differs: an inherited check would
// accept any event of the base class, and an inherited copy would lose the derived type. The event
// name is the bare class name without a namespace.
#define ORV_DEFINE_EVENT(ClassName)                                                                        \
  ClassName::ClassName(void *data, const std::string &comment) : Superclass(data, comment) {}             \
  ClassName::ClassName(const Self &other) : Superclass(other) {}                                          \
  ClassName::~ClassName() = default;                                                                      \
  const char *ClassName::GetEventName() const { return #ClassName; }                                      \
  bool ClassName::CheckEvent(const itk::EventObject *event) const                                         \
  {                                                                                                       \
    return dynamic_cast<const Self *>(event) != nullptr;                                                  \
  }                                                                                                       \
  itk::EventObject *ClassName::MakeObject() const { return new Self(*this); }

// Same as above with a thread ID passed on to the base. CheckEvent repeats the wildcard rule of
// ThreadEventObject because the cast has to test for this class and not for the base.
#define ORV_DEFINE_THREAD_EVENT(ClassName)                                                                 \
  ClassName::ClassName(int threadID, void *data, const std::string &comment)                              \
    : Superclass(threadID, data, comment)                                                                 \
  {                                                                                                       \
  }                                                                                                       \
  ClassName::ClassName(const Self &other) : Superclass(other) {}                                          \
  ClassName::~ClassName() = default;                                                                      \
  const char *ClassName::GetEventName() const { return #ClassName; }                                      \
  bool ClassName::CheckEvent(const itk::EventObject *event) const                                         \
  {                                                                                                       \
    const auto *threadEvent = dynamic_cast<const Self *>(event);                                          \
    return threadEvent != nullptr &&                                                                      \
           (getThreadID() == core::ThreadEventObject::anyThreadID || getThreadID() == threadEvent->getThreadID()); \
  }                                                                                                       \
  itk::EventObject *ClassName::MakeObject() const { return new Self(*this); }

    // A new event class needs a line here as well as its declaration. The macro has to fit its
    // constructor: the thread variant takes the thread ID as first argument.
    ORV_DEFINE_EVENT(ServiceEvent)
    ORV_DEFINE_EVENT(KernelEvent)
    ORV_DEFINE_EVENT(KernelFieldComputationEvent)
    ORV_DEFINE_EVENT(RegistrationEvent)
    ORV_DEFINE_EVENT(TaskBatchEvent)
    ORV_DEFINE_THREAD_EVENT(TaskBatchThreadEvent)
    ORV_DEFINE_THREAD_EVENT(NextTaskThreadEvent)
    ORV_DEFINE_THREAD_EVENT(ProcessedTaskThreadEvent)
    ORV_DEFINE_THREAD_EVENT(FailedTaskThreadEvent)
    ORV_DEFINE_THREAD_EVENT(ThreadTerminatingErrorEvent)

#undef ORV_DEFINE_EVENT
#undef ORV_DEFINE_THREAD_EVENT
  } // namespace events
} // namespace orv
