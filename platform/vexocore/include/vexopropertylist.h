#ifndef VEXOPROPERTYLIST_H
#define VEXOPROPERTYLIST_H

#include <itkObject.h>
#include <itkObjectFactory.h>

#include <map>
#include <string>

#include "VexoCoreExport.h"
#include "vexogenericproperty.h"

namespace vexo
{
  /** Properties by key, each key holding one property of any kind. */
  class VEXOCORE_EXPORT PropertyList : public itk::Object
  {
  public:
    using Self = PropertyList;
    using Superclass = itk::Object;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;
    itkNewMacro(Self);
    itkTypeMacro(PropertyList, itk::Object);

    /** The property under `key`, or null. */
    BaseProperty *GetProperty(const std::string &key) const;
    /** Stores `property` under `key`, replacing whatever stood there; null removes the key. */
    void SetProperty(const std::string &key, BaseProperty *property);
    void RemoveProperty(const std::string &key);
    bool IsEmpty() const { return m_Properties.empty(); }

    /** True and the value when `key` holds a property of that kind; false and `value` untouched otherwise. */
    bool GetStringProperty(const char *key, std::string &value) const;
    bool GetBoolProperty(const char *key, bool &value) const;
    bool GetIntProperty(const char *key, int &value) const;
    bool GetDoubleProperty(const char *key, double &value) const;
    /** Creates the property under `key`, or replaces a property of another kind; a property of the
     *  same kind is updated in place. Either way the list is marked modified (and raises its own
     *  ModifiedEvent) when the stored value changes. */
    void SetStringProperty(const char *key, const char *value);
    void SetBoolProperty(const char *key, bool value);
    void SetIntProperty(const char *key, int value);
    void SetDoubleProperty(const char *key, double value);

    /** A list holding copies of every property. */
    Pointer CloneList() const;

  protected:
    PropertyList() = default;
    ~PropertyList() override = default;

  private:
    template <class T>
    bool GetValue(const char *key, T &value) const;
    template <class T>
    void SetValue(const char *key, const T &value);

    std::map<std::string, BaseProperty::Pointer> m_Properties;
  };
} // namespace vexo

#endif
