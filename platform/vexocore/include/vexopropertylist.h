#ifndef VEXOPROPERTYLIST_H
#define VEXOPROPERTYLIST_H

#include <itkObject.h>
#include <itkObjectFactory.h>

#include <map>
#include <string>

#include "VexoCoreExport.h"

namespace vexo
{
  /** A value kept under a key of a property list. */
  class VEXOCORE_EXPORT BaseProperty : public itk::Object
  {
  public:
    using Self = BaseProperty;
    using Superclass = itk::Object;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;
    itkTypeMacro(BaseProperty, itk::Object);

    virtual std::string GetValueAsString() const = 0;
    /** A new property of the same kind holding the same value. */
    virtual Pointer CloneProperty() const = 0;

  protected:
    BaseProperty() = default;
    ~BaseProperty() override = default;
  };

  /** A property holding one value of type T. */
  template <class T>
  class GenericProperty : public BaseProperty
  {
  public:
    using Self = GenericProperty;
    using Superclass = BaseProperty;
    using Pointer = itk::SmartPointer<Self>;
    itkTypeMacro(GenericProperty, BaseProperty);

    static Pointer New(const T &value = T())
    {
      Pointer property = new Self;
      property->UnRegister();
      property->m_Value = value;
      return property;
    }

    const T &GetValue() const { return m_Value; }
    void SetValue(const T &value)
    {
      if (m_Value == value)
        return;
      m_Value = value;
      this->Modified();
    }
    std::string GetValueAsString() const override;
    BaseProperty::Pointer CloneProperty() const override { return New(m_Value).GetPointer(); }

  protected:
    GenericProperty() = default;
    ~GenericProperty() override = default;

  private:
    T m_Value{};
  };

  using StringProperty = GenericProperty<std::string>;
  using BoolProperty = GenericProperty<bool>;
  using IntProperty = GenericProperty<int>;
  using DoubleProperty = GenericProperty<double>;

  extern template class VEXOCORE_EXPORT GenericProperty<std::string>;
  extern template class VEXOCORE_EXPORT GenericProperty<bool>;
  extern template class VEXOCORE_EXPORT GenericProperty<int>;
  extern template class VEXOCORE_EXPORT GenericProperty<double>;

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
    /** Creates or replaces the property under `key`. */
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
