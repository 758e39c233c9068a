#ifndef VELTRAOBJECT_H
#define VELTRAOBJECT_H

#include <QString>

#include <atomic>
#include <cstddef>
#include <utility>

#include "VeltraExport.h"

namespace veltra
{
  template <class T>
  class SmartPointer;

  /** Base of the workbench's shared objects (parts, sites, selections): counted by the smart
   *  pointers that hold it and deleted when the last one lets go. Two objects are equal when they
   *  are the same object. */
  class VELTRA_EXPORT Object
  {
  public:
    using Pointer = SmartPointer<Object>;
    using ConstPointer = SmartPointer<const Object>;

    virtual ~Object();

    void Register() const;
    /** Drops one reference; the last one deletes the object unless `del` is false. */
    void UnRegister(bool del = true) const;
    int GetReferenceCount() const { return m_ReferenceCount.load(); }

    virtual QString GetClassName() const;
    /** Identity: true when `other` is this object. */
    virtual bool operator==(const Object *other) const { return this == other; }

  protected:
    Object() = default;
    /** A copy starts unreferenced. */
    Object(const Object &) {}
    Object &operator=(const Object &) { return *this; }

  private:
    mutable std::atomic<int> m_ReferenceCount{0};
  };

  /** A counted reference to a veltra::Object (or an interface derived from it). */
  template <class T>
  class SmartPointer
  {
  public:
    using ObjectType = T;

    SmartPointer() = default;
    SmartPointer(std::nullptr_t) {}
    SmartPointer(T *pointer) : m_Pointer(pointer) { this->Take(); }
    SmartPointer(const SmartPointer &other) : m_Pointer(other.m_Pointer) { this->Take(); }
    SmartPointer(SmartPointer &&other) noexcept : m_Pointer(std::exchange(other.m_Pointer, nullptr)) {}
    template <class U>
    SmartPointer(const SmartPointer<U> &other) : m_Pointer(other.GetPointer())
    {
      this->Take();
    }
    ~SmartPointer() { this->Release(); }

    SmartPointer &operator=(SmartPointer other) noexcept
    {
      std::swap(m_Pointer, other.m_Pointer);
      return *this;
    }

    T *GetPointer() const { return m_Pointer; }
    T *operator->() const { return m_Pointer; }
    T &operator*() const { return *m_Pointer; }
    bool IsNull() const { return m_Pointer == nullptr; }
    bool IsNotNull() const { return m_Pointer != nullptr; }
    explicit operator bool() const { return m_Pointer != nullptr; }

    /** The object as a U (dynamic cast); null when it is none. */
    template <class U>
    SmartPointer<U> Cast() const
    {
      return SmartPointer<U>(dynamic_cast<U *>(m_Pointer));
    }

    /** Identity of the objects, whatever interface each pointer sees them through. */
    template <class U>
    bool operator==(const SmartPointer<U> &other) const
    {
      return AsObject(m_Pointer) == AsObject(other.GetPointer());
    }
    template <class U>
    bool operator!=(const SmartPointer<U> &other) const
    {
      return !(*this == other);
    }
    template <class U>
    bool operator==(const U *other) const
    {
      return AsObject(m_Pointer) == AsObject(other);
    }
    template <class U>
    bool operator!=(const U *other) const
    {
      return !(*this == other);
    }
    bool operator==(std::nullptr_t) const { return m_Pointer == nullptr; }
    bool operator!=(std::nullptr_t) const { return m_Pointer != nullptr; }

  private:
    template <class U>
    static const Object *AsObject(const U *pointer)
    {
      return pointer;
    }
    void Take()
    {
      if (m_Pointer != nullptr)
        m_Pointer->Register();
    }
    void Release()
    {
      if (m_Pointer != nullptr)
        std::exchange(m_Pointer, nullptr)->UnRegister();
    }

    T *m_Pointer = nullptr;
  };
} // namespace veltra

#endif
