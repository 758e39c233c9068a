/*
 * Defines the events that the framework raises through ITK's observer mechanism. An event serves
 * two ends: as a filter it is handed to AddObserver, which keeps the object MakeObject returns,
 * and as a message it is handed to InvokeEvent, where ITK calls CheckEvent on each stored filter.
 * Two roots carry the payload, one with data and comment, the other adding a thread ID. Two macros
 * then declare the concrete classes on top of them, and these add no state of their own.
 */
#ifndef ORVEVENTS_H
#define ORVEVENTS_H

#include <itkEventObject.h>

#include <ostream>
#include <string>

namespace orv
{
  namespace core
  {
    /** A framework event: an untyped data pointer (not owned) and a comment. */
    class EventObject : public itk::AnyEvent
    {
    public:
      using Self = EventObject;
      using Superclass = itk::AnyEvent;

      // With both arguments defaulted, EventObject() can be written where just a filter is wanted.
      // Explicit keeps a bare pointer from turning into an event unnoticed.
      explicit EventObject(void *data = nullptr, const std::string &comment = "");
      EventObject(const Self &other);
      ~EventObject() override;

      // The type is lost here: a receiver must cast back to exactly the pointer type the raiser
      // passed in, and the pointee must outlive the handling of the event.
      void *getData() const { return m_Data; }
      // The reference points into the event, so an observer that needs the text after its callback
      // must copy it.
      const std::string &getComment() const { return m_Comment; }

      const char *GetEventName() const override;
      // Called on the filter, with the raised event as the argument; swapping the two would
      // reverse the test between base and derived events.
      bool CheckEvent(const itk::EventObject *event) const override;
      // Returns a raw pointer that the caller owns, as ITK's event interface requires.
      itk::EventObject *MakeObject() const override;
      void Print(std::ostream &os) const override;

    private:
      // Without assignment or setters, data and comment stay as the constructor left them.
      void operator=(const Self &) = delete;
      void *m_Data;
      std::string m_Comment;
    };

    /** An event raised by one thread of a task batch; a filter with anyThreadID takes every thread's. */
    class ThreadEventObject : public EventObject
    {
    public:
      using Self = ThreadEventObject;
      using Superclass = EventObject;

      // Also the default ID of the constructors, so a thread event built without arguments is a
      // filter for all threads.
      static const int anyThreadID;

      // The ID comes before the data, unlike in EventObject, so the arguments shift by one place
      // when an event class moves from one root to the other.
      explicit ThreadEventObject(int threadID = anyThreadID, void *data = nullptr, const std::string &comment = "");
      ThreadEventObject(const Self &other);
      ~ThreadEventObject() override;

      int getThreadID() const { return m_ThreadID; }

      const char *GetEventName() const override;
      bool CheckEvent(const itk::EventObject *event) const override;
      itk::EventObject *MakeObject() const override;
      void Print(std::ostream &os) const override;

    private:
      void operator=(const Self &) = delete;
      int m_ThreadID;
    };
  } // namespace core

  namespace events
  {
// Only declares: each use needs matching definitions in a source file. Every class overrides
// CheckEvent and MakeObject anew, because the inherited ones would test for, and create, the base
// class. Print is left to the base.
#define ORV_DECLARE_EVENT(ClassName, BaseName)                                           \
  class ClassName : public BaseName                                                      \
  {                                                                                      \
  public:                                                                                \
    using Self = ClassName;                                                              \
    using Superclass = BaseName;                                                         \
    explicit ClassName(void *data = nullptr, const std::string &comment = "");           \
    ClassName(const Self &other);                                                        \
    ~ClassName() override;                                                               \
    const char *GetEventName() const override;                                           \
    bool CheckEvent(const itk::EventObject *event) const override;                       \
    itk::EventObject *MakeObject() const override;                                       \
                                                                                         \
  private:                                                                               \
    void operator=(const Self &) = delete;                                               \
  }

// Same pattern with the thread ID as first argument. The name core:: resolves because the macro is
// used inside namespace orv.
#define ORV_DECLARE_THREAD_EVENT(ClassName, BaseName)                                    \
  class ClassName : public BaseName                                                      \
  {                                                                                      \
  public:                                                                                \
    using Self = ClassName;                                                              \
    using Superclass = BaseName;                                                         \
    explicit ClassName(int threadID = core::ThreadEventObject::anyThreadID, void *data = nullptr, \
                       const std::string &comment = "");                                 \
    ClassName(const Self &other);                                                        \
    ~ClassName() override;                                                               \
    const char *GetEventName() const override;                                           \
    bool CheckEvent(const itk::EventObject *event) const override;                       \
    itk::EventObject *MakeObject() const override;                                       \
                                                                                         \
  private:                                                                               \
    void operator=(const Self &) = delete;                                               \
  }

    ORV_DECLARE_EVENT(ServiceEvent, core::EventObject);
    ORV_DECLARE_EVENT(KernelEvent, core::EventObject);
    // Is also a KernelEvent, so code written for that base can take it; the base must therefore be
    // declared first.
    ORV_DECLARE_EVENT(KernelFieldComputationEvent, KernelEvent);
    ORV_DECLARE_EVENT(RegistrationEvent, core::EventObject);
    ORV_DECLARE_EVENT(TaskBatchEvent, core::EventObject);
    // Not derived from TaskBatchEvent despite the name: the two share only core::EventObject as
    // framework base.
    ORV_DECLARE_THREAD_EVENT(TaskBatchThreadEvent, core::ThreadEventObject);
    ORV_DECLARE_THREAD_EVENT(NextTaskThreadEvent, TaskBatchThreadEvent);
    ORV_DECLARE_THREAD_EVENT(ProcessedTaskThreadEvent, TaskBatchThreadEvent);
    ORV_DECLARE_THREAD_EVENT(FailedTaskThreadEvent, TaskBatchThreadEvent);
    // Sits directly under ThreadEventObject, so a cast to TaskBatchThreadEvent fails for it,
    // unlike for the three events above.
    ORV_DECLARE_THREAD_EVENT(ThreadTerminatingErrorEvent, core::ThreadEventObject);

#undef ORV_DECLARE_EVENT
#undef ORV_DECLARE_THREAD_EVENT
  } // namespace events
} // namespace orv

#endif
