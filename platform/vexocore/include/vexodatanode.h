#ifndef VEXODATANODE_H
#define VEXODATANODE_H

#include <itkDataObject.h>
#include <itkObjectFactory.h>

#include <string>

#include "VexoCoreExport.h"
#include "vexobasedata.h"
#include "vexoeventmacro.h"
#include "vexopropertylist.h"

namespace vexo
{
  /** A node of the data storage: a named handle on one data object, with the properties that say
   *  how it is shown. */
  class VEXOCORE_EXPORT DataNode : public itk::DataObject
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

    /** The boolean property that tells whether the node's image is a mask. */
    static constexpr const char *BinaryPropertyKey = "binary";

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
    /** Holds `data`. An image also sets the node's "binary" property: true when the image has an
     *  integer pixel type and at most two values, one of them 0; false otherwise. */
    void SetData(BaseData *data);

    /** The node's own properties. */
    PropertyList *GetPropertyList() const { return m_PropertyList; }
    /** The property under `key` in the node's own list or, when it has none and
     *  `fallBackOnDataProperties` holds, in the data's list; null when neither holds the key. */
    BaseProperty *GetProperty(const std::string &key, bool fallBackOnDataProperties = true) const;
    /** Stores `property` (shared, not copied) under `key` in the node's own list; null removes the key. */
    void SetProperty(const std::string &key, BaseProperty *property);
    /** True and the value when GetProperty(key) is a boolean property; false and `value` untouched otherwise. */
    bool GetBoolProperty(const std::string &key, bool &value) const;

  protected:
    DataNode() = default;
    ~DataNode() override = default;

  private:
    std::string m_Name;
    BaseData::Pointer m_Data;
    PropertyList::Pointer m_PropertyList = PropertyList::New();
  };
} // namespace vexo

#endif
