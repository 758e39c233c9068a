/*
 * Maps text keys to property objects. The typed getters and setters all run through the GetValue
 * and SetValue templates, which use a dynamic_cast to tell whether the stored property is of the
 * wanted kind. The list's own modified time moves when an entry is set, removed or changed through
 * these setters.
 */
#include "vexopropertylist.h"

namespace vexo
{
  BaseProperty *PropertyList::GetProperty(const std::string &key) const
  {
    const auto found = m_Properties.find(key);
    return found == m_Properties.end() ? nullptr : found->second.GetPointer();
  }

  void PropertyList::SetProperty(const std::string &key, BaseProperty *property)
  {
    // A null property means removal, so the map never holds a null pointer and CloneList can call
    // each entry without a check.
    if (property == nullptr)
    {
      this->RemoveProperty(key);
      return;
    }
    m_Properties[key] = property;
    this->Modified();
  }

  void PropertyList::RemoveProperty(const std::string &key)
  {
    if (m_Properties.erase(key) > 0)
      this->Modified();
  }

  template <class T>
  bool PropertyList::GetValue(const char *key, T &value) const
  {
    // The cast gives null both for a missing key and for another kind: an int property read as
    // double returns false. The caller's value is then left as it was, so it can be preset with a
    // default.
    const auto *property = dynamic_cast<const GenericProperty<T> *>(this->GetProperty(key));
    if (property == nullptr)
      return false;
    value = property->GetValue();
    return true;
  }

  template <class T>
  void PropertyList::SetValue(const char *key, const T &value)
  {
    // A property of the same kind is updated in place, any other is replaced. The list raises its
    // own ModifiedEvent for an in-place change too: its observers watch the list, not each value.
    if (auto *property = dynamic_cast<GenericProperty<T> *>(this->GetProperty(key)))
    {
      // The property's own modified time decides whether the list reports a change; if SetValue
      // leaves it alone, the list stays silent too.
      const itk::ModifiedTimeType before = property->GetMTime();
      property->SetValue(value);
      if (property->GetMTime() != before)
        this->Modified();
      return;
    }
    this->SetProperty(key, GenericProperty<T>::New(value));
  }

  bool PropertyList::GetStringProperty(const char *key, std::string &value) const { return this->GetValue(key, value); }
  bool PropertyList::GetBoolProperty(const char *key, bool &value) const { return this->GetValue(key, value); }
  bool PropertyList::GetIntProperty(const char *key, int &value) const { return this->GetValue(key, value); }
  bool PropertyList::GetDoubleProperty(const char *key, double &value) const { return this->GetValue(key, value); }

  // A null text is stored as an empty string, since std::string must not be built from null.
  void PropertyList::SetStringProperty(const char *key, const char *value) { this->SetValue(key, std::string(value ? value : "")); }
  void PropertyList::SetBoolProperty(const char *key, bool value) { this->SetValue(key, value); }
  void PropertyList::SetIntProperty(const char *key, int value) { this->SetValue(key, value); }
  void PropertyList::SetDoubleProperty(const char *key, double value) { this->SetValue(key, value); }

  PropertyList::Pointer PropertyList::CloneList() const
  {
    auto copy = PropertyList::New();
    // Each property is cloned, because SetValue updates properties in place and a shared one would
    // change in both lists.
    for (const auto &entry : m_Properties)
      copy->m_Properties[entry.first] = entry.second->CloneProperty();
    return copy;
  }
} // namespace vexo
