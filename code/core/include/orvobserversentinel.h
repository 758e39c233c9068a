#ifndef ORVOBSERVERSENTINEL_H
#define ORVOBSERVERSENTINEL_H

#include <itkCommand.h>
#include <itkEventObject.h>
#include <itkObject.h>

namespace orv
{
  namespace core
  {
    /** Ties an observation to its own lifetime: creating it adds the observer, releasing its last
     *  reference removes it. It keeps the observed object alive until then. */
    class ObserverSentinel : public itk::Object
    {
    public:
      using Self = ObserverSentinel;
      using Superclass = itk::Object;
      using Pointer = itk::SmartPointer<Self>;
      using ConstPointer = itk::SmartPointer<const Self>;

      itkTypeMacro(ObserverSentinel, itk::Object);

      /** Throws orv::core::ExceptionObject for a null object or command. */
      static Pointer New(itk::Object *object, const itk::EventObject &event, itk::Command *command);

      /** Always throws: a sentinel cannot be made without its three arguments. */
      itk::LightObject::Pointer CreateAnother() const override;

      unsigned long getObserverTage() const { return m_ObserverTag; }

    protected:
      ObserverSentinel(itk::Object *object, const itk::EventObject &event, itk::Command *command);
      ~ObserverSentinel() override;

    private:
      itk::Object::Pointer m_Object;
      unsigned long m_ObserverTag;
    };
  } // namespace core
} // namespace orv

#endif
