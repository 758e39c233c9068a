/*
 * Ties an itk observer to the lifetime of a sentinel: construction registers the command,
 * destruction removes it by the stored tag.
 */
#include "orvobserversentinel.h"

#include "orvexceptionmacros.h"

namespace orv
{
  namespace core
  {
    ObserverSentinel::Pointer ObserverSentinel::New(itk::Object *object, const itk::EventObject &event,
                                                    itk::Command *command)
    {
      if (object == nullptr || command == nullptr)
        orvExceptionStaticMacro(ExceptionObject,
                                "Error. Cannot create ObserverSentinel. Passed object or command pointer is NULL.");
      Pointer sentinel = new Self(object, event, command);
      // An itk object starts with a reference count of one and the smart pointer adds a second.
      // Dropping the first leaves the pointer as sole owner, so releasing it runs the destructor.
      sentinel->UnRegister();
      return sentinel;
    }

    ObserverSentinel::ObserverSentinel(itk::Object *object, const itk::EventObject &event, itk::Command *command)
      : m_Object(object), m_ObserverTag(object->AddObserver(event, command))
    {
    }

    ObserverSentinel::~ObserverSentinel() { m_Object->RemoveObserver(m_ObserverTag); }

    itk::LightObject::Pointer ObserverSentinel::CreateAnother() const
    {
      orvExceptionInstanceMacro(ExceptionObject, "CreateAnother not implemented for ObserverSentinel");
    }
  } // namespace core
} // namespace orv
