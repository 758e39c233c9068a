/*
 * Holds an RGB color as a property that can be compared, copied, assigned and printed. Setting a
 * color goes through one overload, which calls Modified() only on a real change. Cloning goes
 * through the copy constructor, and comparing or assigning first checks that the other property is
 * a color too.
 */
#include "vexocolorproperty.h"

#include <locale>
#include <sstream>
#include <typeinfo>

namespace vexo
{
  ColorProperty::ColorProperty() { m_Color.Fill(0.0f); }

  ColorProperty::ColorProperty(const ColorProperty &other) : BaseProperty(other), m_Color(other.m_Color) {}

  ColorProperty::~ColorProperty() = default;

  ColorProperty::Pointer ColorProperty::New()
  {
    Pointer property = new Self;
    // A new ITK object starts with a count of 1 and the smart pointer adds another; this drops the
    // extra one, so that the last pointer deletes the object.
    property->UnRegister();
    return property;
  }

  ColorProperty::Pointer ColorProperty::New(float red, float green, float blue)
  {
    Pointer property = New();
    property->m_Color.Set(red, green, blue);
    return property;
  }

  ColorProperty::Pointer ColorProperty::New(const Color &color)
  {
    Pointer property = New();
    property->m_Color = color;
    return property;
  }

  void ColorProperty::SetColor(const Color &color)
  {
    if (color != m_Color)
    {
      m_Color = color;
      this->Modified();
    }
  }

  void ColorProperty::SetColor(float red, float green, float blue)
  {
    Color color;
    color.Set(red, green, blue);
    this->SetColor(color);
  }

  std::string ColorProperty::GetValueAsString() const
  {
    std::ostringstream stream;
    // The classic locale keeps the decimal point: (1, 0.5, 0) gives "1 0.5 0". The stream's
    // default precision keeps six significant digits.
    stream.imbue(std::locale::classic());
    stream << m_Color[0] << ' ' << m_Color[1] << ' ' << m_Color[2];
    return stream.str();
  }

  BaseProperty::Pointer ColorProperty::CloneProperty() const
  {
    Pointer copy = new Self(*this);
    copy->UnRegister();
    return copy.GetPointer();
  }

  // ITK's Clone() calls this, so both ways of cloning give the same copy.
  itk::LightObject::Pointer ColorProperty::InternalClone() const { return this->CloneProperty().GetPointer(); }

  std::vector<std::string> ColorProperty::GetClassHierarchy() const
  {
    // From the most derived class to the base; the ITK entries are typeid names, whose spelling
    // depends on the compiler.
    return {GetStaticNameOfClass(), BaseProperty::GetStaticNameOfClass(), typeid(itk::Object).name(), typeid(itk::LightObject).name()};
  }

  bool ColorProperty::IsEqual(const BaseProperty &other) const
  {
    const auto *same = dynamic_cast<const Self *>(&other);
    return same != nullptr && same->m_Color == m_Color;
  }

  // A property of another type is refused with false and the color stays. Modified() is not called
  // here, unlike in SetColor.
  bool ColorProperty::Assign(const BaseProperty &other)
  {
    const auto *same = dynamic_cast<const Self *>(&other);
    if (same == nullptr)
      return false;
    m_Color = same->m_Color;
    return true;
  }
} // namespace vexo
