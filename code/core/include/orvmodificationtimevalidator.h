#ifndef ORVMODIFICATIONTIMEVALIDATOR_H
#define ORVMODIFICATIONTIMEVALIDATOR_H

#include <itkObject.h>
#include <itkTimeStamp.h>

namespace orv
{
  namespace core
  {
    /** Follows the modification time of one watched object: its own time grows whenever the object
     *  was modified since the last call, or another object was set. */
    class ModificationTimeValidator
    {
    public:
      ModificationTimeValidator() = default;
      explicit ModificationTimeValidator(const itk::Object *object);
      ModificationTimeValidator(const ModificationTimeValidator &other) = default;
      ModificationTimeValidator &operator=(const ModificationTimeValidator &other) = default;
      ~ModificationTimeValidator() = default;

      void setWatchedObject(const itk::Object *object);
      unsigned long getMTime() const;

    private:
      itk::Object::ConstPointer m_WatchedObject;
      mutable itk::TimeStamp m_TimeStamp;
      mutable unsigned long m_LastWatchedMTime = 0;
    };
  } // namespace core
} // namespace orv

#endif
