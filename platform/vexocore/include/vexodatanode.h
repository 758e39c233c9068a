#ifndef VEXODATANODE_H
#define VEXODATANODE_H

#include <itkDataObject.h>
#include <itkEventObject.h>
#include <itkObjectFactory.h>

namespace vexo
{
  /** A node of the data storage. */
  class DataNode : public itk::DataObject
  {
  public:
    using Self = DataNode;
    using Superclass = itk::DataObject;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;
    itkNewMacro(Self);
    itkTypeMacro(DataNode, itk::DataObject);

    /** Raised when the node's interactor changes. */
    class InteractorChangedEvent : public itk::AnyEvent
    {
    public:
      using Self = InteractorChangedEvent;
      using Superclass = itk::AnyEvent;

      InteractorChangedEvent() = default;
      InteractorChangedEvent(const Self &s) : itk::AnyEvent(s) {}
      ~InteractorChangedEvent() override = default;
      Self &operator=(const Self &) = delete;

      const char *GetEventName() const override { return "InteractorChangedEvent"; }
      bool CheckEvent(const itk::EventObject *e) const override { return dynamic_cast<const Self *>(e) != nullptr; }
      itk::EventObject *MakeObject() const override { return new Self; }
    };

  protected:
    DataNode() = default;
    ~DataNode() override = default;
  };
} // namespace vexo

#endif
