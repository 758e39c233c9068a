/*
 * Ties a data object to a list of properties such as its name, selection and whether it is a
 * binary image. Lookups ask the node's own list first and may then ask the data's list, while
 * writes go to the node's own list. The typed getters build on GetProperty and treat a property of
 * another type as missing.
 */
#include "vexodatanode.h"

#include "vexocoreimage.h"
#include "vexovoxelrange.h"

namespace vexo
{
  std::string DataNode::GetName() const
  {
    const auto *name = dynamic_cast<const StringProperty *>(this->GetProperty(NamePropertyKey));
    return name != nullptr ? name->GetValue() : std::string();
  }

  void DataNode::SetName(const std::string &name)
  {
    // Looks in the node's own list, not through GetProperty, so that a name found in the data's
    // properties is not changed there.
    auto *current = dynamic_cast<StringProperty *>(m_PropertyList->GetProperty(NamePropertyKey));
    // An empty name on an unnamed node changes nothing, as it never did.
    if (current != nullptr ? current->GetValue() == name : name.empty() && this->GetName().empty())
      return;
    if (current != nullptr)
      current->SetValue(name);
    else
      m_PropertyList->SetProperty(NamePropertyKey, StringProperty::New(name));
    this->Modified();
  }

  // The renderer is ignored: a node is selected in all views or in none.
  void DataNode::SetSelected(bool selected, const BaseRenderer *) { m_PropertyList->SetBoolProperty(SelectedPropertyKey, selected); }

  bool DataNode::IsSelected(const BaseRenderer *) const
  {
    bool selected = false;
    return m_PropertyList->GetBoolProperty(SelectedPropertyKey, selected) && selected;
  }

  void DataNode::SetData(BaseData *data)
  {
    // Setting the same object again returns early, so the binary property is not computed anew.
    if (data == m_Data.GetPointer())
      return;
    m_Data = data;
    // Set for every new image, so that a node whose mask is replaced by a grey image is not coloured.
    if (const auto *image = dynamic_cast<const Image *>(data))
      m_PropertyList->SetBoolProperty(BinaryPropertyKey, ComputeVoxelRange(*image).binary);
    this->Modified();
  }

  BaseProperty *DataNode::GetProperty(const std::string &key, bool fallBackOnDataProperties) const
  {
    if (BaseProperty *property = m_PropertyList->GetProperty(key))
      return property;
    // Reached only when the node has no property under this key; an own property hides the data's,
    // whatever its type.
    if (fallBackOnDataProperties && m_Data)
      return m_Data->GetPropertyList()->GetProperty(key);
    return nullptr;
  }

  void DataNode::SetProperty(const std::string &key, BaseProperty *property) { m_PropertyList->SetProperty(key, property); }

  bool DataNode::GetBoolProperty(const std::string &key, bool &value) const
  {
    const auto *property = dynamic_cast<const BoolProperty *>(this->GetProperty(key));
    // `value` is left untouched, so a default set by the caller survives.
    if (property == nullptr)
      return false;
    value = property->GetValue();
    return true;
  }
} // namespace vexo
