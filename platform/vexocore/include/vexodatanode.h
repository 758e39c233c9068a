#ifndef VEXODATANODE_H
#define VEXODATANODE_H

#include <itkDataObject.h>
#include <itkObjectFactory.h>

#include <string>

#include "vexobasedata.h"
#include "vexoeventmacro.h"

namespace vexo
{
  /** A node of the data storage: a named handle on one data object. */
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
    vexoCoreEventMacro(InteractorChangedEvent, itk::AnyEvent);

    std::string GetName() const { return m_Name; }
    void SetName(const std::string &name)
    {
      if (name == m_Name)
        return;
      m_Name = name;
      this->Modified();
    }

    /** The data object the node holds (shared, not copied), or null. */
    BaseData *GetData() const { return m_Data; }
    void SetData(BaseData *data)
    {
      if (data == m_Data.GetPointer())
        return;
      m_Data = data;
      this->Modified();
    }

  protected:
    DataNode() = default;
    ~DataNode() override = default;

  private:
    std::string m_Name;
    BaseData::Pointer m_Data;
  };
} // namespace vexo

#endif
