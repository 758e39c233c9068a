#ifndef ORVMETAPROPERTY_H
#define ORVMETAPROPERTY_H

#include <itkLightObject.h>
#include <itkObjectFactory.h>

#include <map>
#include <ostream>
#include <string>
#include <typeinfo>

namespace orv
{
  namespace core
  {
    /** Reference-counted holder of one value of any type, read back with a type check. */
    class MetaPropertyBase : public itk::LightObject
    {
    public:
      using Self = MetaPropertyBase;
      using Superclass = itk::LightObject;
      using Pointer = itk::SmartPointer<Self>;
      using ConstPointer = itk::SmartPointer<const Self>;

      itkTypeMacro(MetaPropertyBase, itk::LightObject);

      /** The type_info name of the value type. */
      virtual const char *getValueTypeName() const = 0;
      virtual const std::type_info &getValueTypeInfo() const = 0;

      /** A copy through InternalClone. */
      Pointer Clone() const;

    protected:
      MetaPropertyBase() = default;
      ~MetaPropertyBase() override;
      void PrintSelf(std::ostream &os, itk::Indent indent) const override;
    };

    /** Read and write access with the exact value type. */
    template <typename TValueType>
    class MetaPropertyAccessInterface
    {
    public:
      using ValueType = TValueType;
      virtual const ValueType &getValue() const = 0;
      virtual void setValue(const ValueType &value) = 0;
      virtual ~MetaPropertyAccessInterface() = default;
    };

    /** Access to a held object as a generic light object. */
    class MetaPropertyLightPointerAccessInterface
    {
    public:
      virtual bool getLightPointer(const itk::LightObject *&pointer) const = 0;
      virtual bool getLightPointer(itk::LightObject *&pointer) = 0;
      virtual ~MetaPropertyLightPointerAccessInterface() = default;
    };

    /** Holds a copy of a value of type T. */
    template <typename TValueType>
    class MetaProperty : public MetaPropertyBase, public MetaPropertyAccessInterface<TValueType>
    {
    public:
      using Self = MetaProperty;
      using Superclass = MetaPropertyBase;
      using Pointer = itk::SmartPointer<Self>;
      using ConstPointer = itk::SmartPointer<const Self>;
      using ValueType = TValueType;

      itkTypeMacro(MetaProperty, MetaPropertyBase);

      static Pointer New(const ValueType &value)
      {
        Pointer result = new Self(value);
        result->UnRegister();
        return result;
      }

      itk::LightObject::Pointer CreateAnother() const override { return New(m_Value).GetPointer(); }

      const ValueType &getValue() const override { return m_Value; }
      void setValue(const ValueType &value) override { m_Value = value; }

      const char *getValueTypeName() const override { return typeid(ValueType).name(); }
      const std::type_info &getValueTypeInfo() const override { return typeid(ValueType); }

    protected:
      explicit MetaProperty(const ValueType &value) : m_Value(value) {}
      ~MetaProperty() override = default;

      itk::LightObject::Pointer InternalClone() const override { return New(m_Value).GetPointer(); }

      void PrintSelf(std::ostream &os, itk::Indent indent) const override
      {
        os << indent << "MetaProperty [" << this->getValueTypeName() << "]: " << std::endl;
        os << indent.GetNextIndent() << m_Value << std::endl;
      }

    private:
      ValueType m_Value;
    };

    /** Holds a counted reference to an object of type T (an ITK light object); its value type is T*. */
    template <typename TObjectType>
    class SmartMetaProperty : public MetaPropertyBase,
                              public MetaPropertyAccessInterface<TObjectType *>,
                              public MetaPropertyLightPointerAccessInterface
    {
    public:
      using Self = SmartMetaProperty;
      using Superclass = MetaPropertyBase;
      using Pointer = itk::SmartPointer<Self>;
      using ConstPointer = itk::SmartPointer<const Self>;
      using ValueType = TObjectType *;

      itkTypeMacro(SmartMetaProperty, MetaPropertyBase);

      static Pointer New(TObjectType *object)
      {
        Pointer result = new Self(object);
        result->UnRegister();
        return result;
      }

      itk::LightObject::Pointer CreateAnother() const override { return New(m_Object).GetPointer(); }

      const ValueType &getValue() const override { return m_Object; }

      void setValue(const ValueType &object) override
      {
        if (object == m_Object)
          return;
        if (object != nullptr)
          object->Register();
        TObjectType *previous = m_Object;
        m_Object = object;
        if (previous != nullptr)
          previous->UnRegister();
      }

      bool getLightPointer(const itk::LightObject *&pointer) const override
      {
        pointer = m_Object;
        return true;
      }

      bool getLightPointer(itk::LightObject *&pointer) override
      {
        pointer = m_Object;
        return true;
      }

      const char *getValueTypeName() const override { return typeid(ValueType).name(); }
      const std::type_info &getValueTypeInfo() const override { return typeid(ValueType); }

    protected:
      explicit SmartMetaProperty(TObjectType *object) : m_Object(object)
      {
        if (m_Object != nullptr)
          m_Object->Register();
      }

      ~SmartMetaProperty() override
      {
        if (m_Object != nullptr)
          m_Object->UnRegister();
      }

      itk::LightObject::Pointer InternalClone() const override { return New(m_Object).GetPointer(); }

      void PrintSelf(std::ostream &os, itk::Indent indent) const override
      {
        os << indent << "SmartMetaProperty [" << this->getValueTypeName() << "]: " << std::endl;
        if (m_Object != nullptr)
          m_Object->Print(os, indent.GetNextIndent());
        else
          os << indent.GetNextIndent() << "(null)";
        os << std::endl;
      }

    private:
      // A counted reference, kept as a plain pointer so that getValue can hand out a reference to it.
      TObjectType *m_Object = nullptr;
    };

    /** Reads a value of exactly type T (step 2 of the unwrapping rule). */
    template <typename TValueType>
    bool unwrapMetaProperty(const MetaPropertyBase *property, TValueType &value)
    {
      const auto *access = dynamic_cast<const MetaPropertyAccessInterface<TValueType> *>(property);
      if (access == nullptr)
        return false;
      value = access->getValue();
      return true;
    }

    /** Reads a pointer to T: from a holder of T* directly, otherwise from a holder of any light object
     *  whose object is a T (or null). */
    template <typename TObjectType>
    bool unwrapCastedMetaProperty(const MetaPropertyBase *property, TObjectType *&value)
    {
      if (property == nullptr)
        return false;
      if (unwrapMetaProperty<TObjectType *>(property, value))
        return true;
      const auto *lightAccess = dynamic_cast<const MetaPropertyLightPointerAccessInterface *>(property);
      const itk::LightObject *light = nullptr;
      if (lightAccess == nullptr || !lightAccess->getLightPointer(light))
        return false;
      if (light == nullptr)
      {
        value = nullptr;
        return true;
      }
      auto *object = dynamic_cast<TObjectType *>(const_cast<itk::LightObject *>(light));
      if (object == nullptr)
        return false;
      value = object;
      return true;
    }
  } // namespace core

  namespace deployment
  {
    /** A dictionary of meta-properties through which modules with their own copy of the framework's
     *  statics hand state to each other (the logbook's implementation and mode). */
    class SyncObject
    {
    public:
      using MetaPropertyMapType = std::map<std::string, core::MetaPropertyBase::Pointer>;

      SyncObject();
      SyncObject(const SyncObject &other);
      SyncObject &operator=(const SyncObject &other);
      ~SyncObject();

      MetaPropertyMapType _properties;
    };
  } // namespace deployment
} // namespace orv

#endif
