#ifndef ORVALGORITHMEVENTS_H
#define ORVALGORITHMEVENTS_H

// Events a registration algorithm raises while it runs (itk::Object::InvokeEvent, in the thread
// that runs it). Each carries a text for the user as its comment. The counts that go with an
// iteration or a level are read from the algorithm's facets (orvalgorithmfacets.h).

#include <string>

#include "orvevents.h"

namespace orv
{
  namespace events
  {
    /** The algorithm's state changed ("initializing", "optimizing", ...). */
    class AlgorithmEvent : public core::EventObject
    {
    public:
      using Self = AlgorithmEvent;
      using Superclass = core::EventObject;

      explicit AlgorithmEvent(void *data = nullptr, const std::string &comment = "");
      AlgorithmEvent(const Self &other);
      ~AlgorithmEvent() override;

      const char *GetEventName() const override;
      bool CheckEvent(const itk::EventObject *event) const override;
      itk::EventObject *MakeObject() const override;

    private:
      void operator=(const Self &) = delete;
    };

    /** The algorithm finished an iteration. */
    class AlgorithmIterationEvent : public AlgorithmEvent
    {
    public:
      using Self = AlgorithmIterationEvent;
      using Superclass = AlgorithmEvent;

      explicit AlgorithmIterationEvent(void *data = nullptr, const std::string &comment = "");
      AlgorithmIterationEvent(const Self &other);
      ~AlgorithmIterationEvent() override;

      const char *GetEventName() const override;
      bool CheckEvent(const itk::EventObject *event) const override;
      itk::EventObject *MakeObject() const override;

    private:
      void operator=(const Self &) = delete;
    };

    /** The algorithm moved to its next resolution level. */
    class AlgorithmResolutionLevelEvent : public AlgorithmEvent
    {
    public:
      using Self = AlgorithmResolutionLevelEvent;
      using Superclass = AlgorithmEvent;

      explicit AlgorithmResolutionLevelEvent(void *data = nullptr, const std::string &comment = "");
      AlgorithmResolutionLevelEvent(const Self &other);
      ~AlgorithmResolutionLevelEvent() override;

      const char *GetEventName() const override;
      bool CheckEvent(const itk::EventObject *event) const override;
      itk::EventObject *MakeObject() const override;

    private:
      void operator=(const Self &) = delete;
    };
  } // namespace events
} // namespace orv

#endif
