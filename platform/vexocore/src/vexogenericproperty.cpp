/*
 * Compares, copies and prints typed property values through an untyped base. The base operators
 * first require both objects to have the same dynamic type, then hand over to the virtual IsEqual
 * and Assign of the template, which cast the other side back and work on the stored value. A type
 * mismatch gives false, not an exception.
 */
#include "vexogenericproperty.h"

#include <locale>
#include <sstream>
#include <typeinfo>

namespace vexo
{
  bool BaseProperty::operator==(const BaseProperty &other) const
  {
    // typeid looks at the most derived type, so a property never equals one of a subclass, even
    // when both hold the same value.
    return typeid(*this) == typeid(other) && this->IsEqual(other);
  }

  bool BaseProperty::AssignProperty(const BaseProperty &other)
  {
    return typeid(*this) == typeid(other) && this->Assign(other);
  }

  template <class T>
  std::string GenericProperty<T>::GetValueAsString() const
  {
    // Default stream formatting, in the classic locale so that numbers never get a decimal comma.
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << this->GetValue();
    return stream.str();
  }

  template <class T>
  std::vector<std::string> GenericProperty<T>::GetClassHierarchy() const
  {
    return {GetStaticNameOfClass(), BaseProperty::GetStaticNameOfClass(), typeid(itk::Object).name(), typeid(itk::LightObject).name()};
  }

  template <class T>
  bool GenericProperty<T>::IsEqual(const BaseProperty &other) const
  {
    const auto *same = dynamic_cast<const Self *>(&other);
    // Exact comparison without tolerance: a NaN equals nothing, itself included.
    return same != nullptr && !(same->m_Value != m_Value);
  }

  template <class T>
  bool GenericProperty<T>::Assign(const BaseProperty &other)
  {
    const auto *same = dynamic_cast<const Self *>(&other);
    if (same == nullptr)
      return false;
    m_Value = same->m_Value;
    return true;
  }

  // The template bodies are visible only in this file, so a further value type needs a line here
  // or its uses fail to link. It must support != and stream output, because explicit instantiation
  // compiles every member.
  template class GenericProperty<std::string>;
  template class GenericProperty<bool>;
  template class GenericProperty<int>;
  template class GenericProperty<unsigned int>;
  template class GenericProperty<unsigned short>;
  template class GenericProperty<float>;
  template class GenericProperty<double>;
  template class GenericProperty<Vector<double, 3>>;
  template class GenericProperty<Point<double, 2>>;
  template class GenericProperty<Point<double, 3>>;
  template class GenericProperty<Point<double, 4>>;
  template class GenericProperty<Point<int, 3>>;
  template class GenericProperty<FloatLookupTable>;
  template class GenericProperty<BoolLookupTable>;
  template class GenericProperty<IntLookupTable>;
  template class GenericProperty<StringLookupTable>;
} // namespace vexo
