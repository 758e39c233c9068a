#ifndef VEXOCLASSHIERARCHY_H
#define VEXOCLASSHIERARCHY_H

#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace vexo
{
  namespace detail
  {
    template <class T, class = void>
    struct HasSuperclass : std::false_type
    {
    };
    template <class T>
    struct HasSuperclass<T, std::void_t<typename T::Superclass>> : std::true_type
    {
    };

    template <class T, class = void>
    struct HasStaticName : std::false_type
    {
    };
    template <class T>
    struct HasStaticName<T, std::void_t<decltype(T::GetStaticNameOfClass())>> : std::true_type
    {
    };

    /** True when T declares its own static name operation rather than inheriting its base's. */
    template <class T>
    bool DeclaresStaticName()
    {
      if constexpr (!HasStaticName<T>::value)
        return false;
      else if constexpr (HasSuperclass<T>::value)
      {
        using Base = typename T::Superclass;
        if constexpr (HasStaticName<Base>::value && !std::is_same_v<Base, T>)
          return &T::GetStaticNameOfClass != &Base::GetStaticNameOfClass;
        else
          return true;
      }
      else
        return true;
    }

    template <class T>
    std::string ClassName()
    {
      if constexpr (HasStaticName<T>::value)
      {
        if (DeclaresStaticName<T>())
        {
          auto name = T::GetStaticNameOfClass();
          if constexpr (std::is_pointer_v<decltype(name)>)
            return name ? std::string(name) : std::string();
          else
            return std::string(name);
        }
      }
      return typeid(T).name();
    }

    template <class T>
    void AppendClassHierarchy(std::vector<std::string> &list)
    {
      const std::string name = ClassName<T>();
      if (!name.empty())
        list.push_back(name);
      if constexpr (HasSuperclass<T>::value)
      {
        // A class without its own Superclass alias inherits its base's; guard against self-reference.
        if constexpr (!std::is_same_v<typename T::Superclass, T>)
          AppendClassHierarchy<typename T::Superclass>(list);
      }
    }
  } // namespace detail

  /** The names of T and of all its bases, T first and itk::LightObject last: a class's static name
   *  when it declares one, otherwise the compiler's type name. Built anew on every call. */
  template <class T>
  std::vector<std::string> BuildClassHierarchy()
  {
    std::vector<std::string> list;
    detail::AppendClassHierarchy<T>(list);
    return list;
  }
} // namespace vexo

#endif
