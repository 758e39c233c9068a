/*
 * Keeps labels and a map of them keyed by value, whose sorted order gives GetLabels its ascending
 * result. A label's setters mark it modified only on a real change, whereas AddLabel marks the set
 * after any non-null label, even one that changes nothing.
 */
#include "vexolabel.h"

namespace vexo
{
  Label::Label() { m_Color.Fill(0.0f); }

  void Label::SetValue(PixelType value)
  {
    if (value == m_Value)
      return;
    m_Value = value;
    this->Modified();
  }

  void Label::SetName(const std::string &name)
  {
    if (name == m_Name)
      return;
    m_Name = name;
    this->Modified();
  }

  void Label::SetColor(const Color &color)
  {
    if (color == m_Color)
      return;
    m_Color = color;
    this->Modified();
  }

  itk::LightObject::Pointer Label::InternalClone() const
  {
    // The members are written directly, bypassing the setters.
    Pointer copy = Label::New();
    copy->m_Value = m_Value;
    copy->m_Name = m_Name;
    copy->m_Color = m_Color;
    return copy.GetPointer();
  }

  void LabelSet::AddLabel(const Label *label)
  {
    if (label == nullptr)
      return;
    // Updating the label in place keeps pointers from GetLabel valid and showing the new name and
    // colour.
    if (Label *present = this->GetLabel(label->GetValue()))
    {
      present->SetName(label->GetName());
      present->SetColor(label->GetColor());
    }
    else
      m_Labels[label->GetValue()] = label->Clone();
    this->Modified();
  }

  Label *LabelSet::GetLabel(Label::PixelType value) const
  {
    const auto found = m_Labels.find(value);
    return found != m_Labels.end() ? found->second.GetPointer() : nullptr;
  }

  std::vector<Label::Pointer> LabelSet::GetLabels() const
  {
    std::vector<Label::Pointer> labels;
    labels.reserve(m_Labels.size());
    for (const auto &entry : m_Labels)
      labels.push_back(entry.second);
    return labels;
  }
} // namespace vexo
