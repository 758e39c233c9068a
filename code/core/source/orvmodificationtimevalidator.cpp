/*
 * Derives one modification time from a watched itk object: switching to another object, or a rise
 * of that object's own time, bumps an internal stamp.
 */
#include "orvmodificationtimevalidator.h"

namespace orv
{
  namespace core
  {
    ModificationTimeValidator::ModificationTimeValidator(const itk::Object *object) { this->setWatchedObject(object); }

    void ModificationTimeValidator::setWatchedObject(const itk::Object *object)
    {
      if (object == m_WatchedObject.GetPointer())
        return;
      m_WatchedObject = object;
      if (object != nullptr)
        m_LastWatchedMTime = object->GetMTime();
      m_TimeStamp.Modified();
    }

    unsigned long ModificationTimeValidator::getMTime() const
    {
      // The stamp moves on this query, so several changes between two queries count as one.
      if (m_WatchedObject.IsNotNull() && m_WatchedObject->GetMTime() > m_LastWatchedMTime)
      {
        m_LastWatchedMTime = m_WatchedObject->GetMTime();
        m_TimeStamp.Modified();
      }
      return m_TimeStamp.GetMTime();
    }
  } // namespace core
} // namespace orv
