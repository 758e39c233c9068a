#ifndef VEXOGENERICPROPERTY_H
#define VEXOGENERICPROPERTY_H

#include <itkObject.h>
#include <itkObjectFactory.h>

#include <string>
#include <vector>

#include "VexoCoreExport.h"
#include "vexogeometry.h"
#include "vexolookuptables.h"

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
    static const char *GetStaticNameOfClass() { return "BaseProperty"; }

    virtual std::string GetValueAsString() const = 0;
    /** A new property of the same kind holding the same value. */
    virtual Pointer CloneProperty() const = 0;
    /** The names of the property's class and its bases, most derived first. */
    virtual std::vector<std::string> GetClassHierarchy() const = 0;

    /** True when `other` is a property of the same kind whose value equals this one's. */
    bool operator==(const BaseProperty &other) const;
    bool operator!=(const BaseProperty &other) const { return !(*this == other); }
    /** Copies the value of `other` into this property without marking it modified; false, and
     *  nothing copied, when `other` is a property of another kind. */
    bool AssignProperty(const BaseProperty &other);

  protected:
    BaseProperty() = default;
    BaseProperty(const BaseProperty &) : itk::Object() {}
    ~BaseProperty() override = default;

  private:
    /** Both are only called with a property of the same dynamic type. */
    virtual bool IsEqual(const BaseProperty &other) const = 0;
    virtual bool Assign(const BaseProperty &other) = 0;
  };

  /** A property holding one value of type T. */
  template <class T>
  class GenericProperty : public BaseProperty
  {
  public:
    using Self = GenericProperty;
    using Superclass = BaseProperty;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;
    using ValueType = T;

    static const char *GetStaticNameOfClass() { return "GenericProperty"; }
    const char *GetNameOfClass() const override { return GetStaticNameOfClass(); }

    static Pointer New(const T &value = T())
    {
      Pointer property = new Self;
      property->UnRegister();
      property->m_Value = value;
      return property;
    }
    /** A new property holding a copy of this one's value. */
    Pointer Clone() const
    {
      Pointer copy = new Self(*this);
      copy->UnRegister();
      return copy;
    }

    ~GenericProperty() override = default;

    virtual T GetValue() const { return m_Value; }
    /** Stores the value and marks the property modified when it differs from the stored one (a NaN
     *  always differs). */
    virtual void SetValue(T value)
    {
      if (value != m_Value)
      {
        m_Value = value;
        this->Modified();
      }
    }

    std::string GetValueAsString() const override;
    BaseProperty::Pointer CloneProperty() const override { return this->Clone().GetPointer(); }
    std::vector<std::string> GetClassHierarchy() const override;

  protected:
    GenericProperty() = default;
    GenericProperty(const GenericProperty &other) : BaseProperty(other), m_Value(other.m_Value) {}

  private:
    itk::LightObject::Pointer InternalClone() const override { return this->Clone().GetPointer(); }
    bool IsEqual(const BaseProperty &other) const override;
    bool Assign(const BaseProperty &other) override;

    T m_Value{};
  };

  using StringProperty = GenericProperty<std::string>;
  using BoolProperty = GenericProperty<bool>;
  using IntProperty = GenericProperty<int>;
  using UIntProperty = GenericProperty<unsigned int>;
  using UShortProperty = GenericProperty<unsigned short>;
  using FloatProperty = GenericProperty<float>;
  using DoubleProperty = GenericProperty<double>;
  using Vector3DProperty = GenericProperty<Vector<double, 3>>;
  using Point2dProperty = GenericProperty<Point<double, 2>>;
  using Point3dProperty = GenericProperty<Point<double, 3>>;
  using Point4dProperty = GenericProperty<Point<double, 4>>;
  using Point3iProperty = GenericProperty<Point<int, 3>>;
  using FloatLookupTableProperty = GenericProperty<FloatLookupTable>;
  using BoolLookupTableProperty = GenericProperty<BoolLookupTable>;
  using IntLookupTableProperty = GenericProperty<IntLookupTable>;
  using StringLookupTableProperty = GenericProperty<StringLookupTable>;

  extern template class VEXOCORE_EXPORT GenericProperty<std::string>;
  extern template class VEXOCORE_EXPORT GenericProperty<bool>;
  extern template class VEXOCORE_EXPORT GenericProperty<int>;
  extern template class VEXOCORE_EXPORT GenericProperty<unsigned int>;
  extern template class VEXOCORE_EXPORT GenericProperty<unsigned short>;
  extern template class VEXOCORE_EXPORT GenericProperty<float>;
  extern template class VEXOCORE_EXPORT GenericProperty<double>;
  extern template class VEXOCORE_EXPORT GenericProperty<Vector<double, 3>>;
  extern template class VEXOCORE_EXPORT GenericProperty<Point<double, 2>>;
  extern template class VEXOCORE_EXPORT GenericProperty<Point<double, 3>>;
  extern template class VEXOCORE_EXPORT GenericProperty<Point<double, 4>>;
  extern template class VEXOCORE_EXPORT GenericProperty<Point<int, 3>>;
  extern template class VEXOCORE_EXPORT GenericProperty<FloatLookupTable>;
  extern template class VEXOCORE_EXPORT GenericProperty<BoolLookupTable>;
  extern template class VEXOCORE_EXPORT GenericProperty<IntLookupTable>;
  extern template class VEXOCORE_EXPORT GenericProperty<StringLookupTable>;
} // namespace vexo

#endif
