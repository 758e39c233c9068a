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
  class BaseRenderer;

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
    /** The string property that holds the node's name: views and the data manager read and set
     *  the name through it. */
    static constexpr const char *NamePropertyKey = "name";
    /** The boolean property that tells whether the node is selected in the data manager. */
    static constexpr const char *SelectedPropertyKey = "selected";

    /** The "name" string property (the node's own, else its data's); empty when there is none. */
    std::string GetName() const;
    /** Sets the node's own "name" string property and marks the node modified when the name changes. */
    void SetName(const std::string &name);

    /** Sets the node's "selected" flag. The flag is one for every renderer: `renderer` is accepted
     *  for callers that name one. */
    void SetSelected(bool selected, const BaseRenderer *renderer = nullptr);
    /** The node's "selected" flag; false when it was never set. */
    bool IsSelected(const BaseRenderer *renderer = nullptr) const;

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
    BaseData::Pointer m_Data;
    PropertyList::Pointer m_PropertyList = PropertyList::New();
  };
} // namespace vexo

#endif
