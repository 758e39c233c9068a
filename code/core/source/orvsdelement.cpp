/*
 * Implements a tree node with a tag, a value, named attributes and an ordered list of child
 * elements held by smart pointers. Clone, setAttribute and removeAttribute can walk down the whole
 * subtree by calling themselves on the children. Access by index is range checked and throws,
 * whereas the iterator overloads trust the caller's position. The search functions at the end run
 * over a range of children and do not descend.
 */
#include "orvsdelement.h"

#include "orvexceptionmacros.h"

#include <algorithm>

namespace orv
{
  namespace structuredData
  {
    Element::~Element() = default;

    Element::Pointer Element::createElement(const std::string &tag, const std::string &value)
    {
      Pointer element = New();
      element->m_Tag = tag;
      element->m_Value = value;
      return element;
    }

    // Makes a deep copy: attributes are copied and children cloned recursively, so changes to the
    // copy do not reach this tree.
    Element::Pointer Element::clone() const
    {
      Pointer copy = createElement(m_Tag, m_Value);
      for (const auto &attribute : m_Attributes)
        copy->m_Attributes.insert(attribute);
      for (const auto &subElement : m_SubElements)
        copy->m_SubElements.push_back(subElement->clone());
      return copy;
    }

    // Sets or overwrites the attribute and returns whether it existed before. With recursive set,
    // the result is true as soon as one element of the subtree had it.
    bool Element::setAttribute(const std::string &name, const std::string &value, bool recursive)
    {
      bool existed = false;
      auto position = m_Attributes.find(name);
      if (position != m_Attributes.end())
      {
        existed = true;
        position->second = value;
      }
      else
        m_Attributes.emplace(name, value);
      // The recursive call stands left of ||. In the other order, the first true would
      // short-circuit and the remaining children would not get the attribute.
      if (recursive)
        for (const auto &subElement : m_SubElements)
          existed = subElement->setAttribute(name, value, true) || existed;
      return existed;
    }

    // Throws for an unknown name, so callers that are not sure ask attributeExists first. The
    // result refers into m_Attributes and must not be used after the attribute is removed.
    const std::string &Element::getAttribute(const std::string &name) const
    {
      auto position = m_Attributes.find(name);
      if (position == m_Attributes.end())
        orvExceptionInstanceMacro(core::MissingIdentifierException,
                                  "Error. Requested attribute does not exist. Attribute name: " << name);
      return position->second;
    }

    bool Element::attributeExists(const std::string &name) const { return m_Attributes.count(name) > 0; }

    bool Element::removeAttribute(const std::string &name, bool recursive)
    {
      bool removed = m_Attributes.erase(name) > 0;
      // As in setAttribute, the call comes before || so that the removal reaches every child even
      // after one reported success.
      if (recursive)
        for (const auto &subElement : m_SubElements)
          removed = subElement->removeAttribute(name, true) || removed;
      return removed;
    }

    Element::AttributeNameVectorType Element::getAttributeNames() const
    {
      AttributeNameVectorType names;
      names.reserve(m_Attributes.size());
      for (const auto &attribute : m_Attributes)
        names.push_back(attribute.first);
      return names;
    }

    void Element::resetAttributes() { m_Attributes.clear(); }

    // Appends the child and returns its index. The list keeps a reference to the same element, not
    // a copy, so later changes through the caller's pointer show up here.
    Element::SubElementIndexType Element::addSubElement(Element *element)
    {
      if (element == nullptr)
        orvExceptionInstanceMacro(core::ExceptionObject, "Error. Cannot add new element. Passed element pointer is NULL.");
      m_SubElements.push_back(element);
      return m_SubElements.size() - 1;
    }

    // Inserts in front of position, which must belong to this element's own list. Inserting can
    // invalidate other iterators, so go on with the returned one, which points to the new child.
    Element::SubElementIteratorType Element::insertSubElement(Element *element, SubElementIteratorType position)
    {
      if (element == nullptr)
        orvExceptionInstanceMacro(core::ExceptionObject,
                                  "Error. Cannot insert new element. Passed element pointer is NULL.");
      return m_SubElements.insert(position, element);
    }

    void Element::insertSubElement(Element *element, SubElementIndexType index)
    {
      // The index must name an existing child, before which the new one goes. With two children 0
      // and 1 are accepted and 2 throws, so appending needs addSubElement.
      if (index >= m_SubElements.size())
        orvExceptionInstanceMacro(core::OutOfRangeException,
                                  "Error. Cannot insert element. Passed index is out of sub elements vector range. Index: "
                                    << index << "; vector size: " << m_SubElements.size());
      if (element == nullptr)
        orvExceptionInstanceMacro(core::ExceptionObject,
                                  "Error. Cannot insert new element. Passed element pointer is NULL.");
      m_SubElements.insert(m_SubElements.begin() + static_cast<std::ptrdiff_t>(index), element);
    }

    Element *Element::getSubElement(SubElementIndexType index)
    {
      // Reuses the range check of the const overload. Casting const away is sound because this
      // overload is called on a non-const element.
      return const_cast<Element *>(static_cast<const Element *>(this)->getSubElement(index));
    }

    const Element *Element::getSubElement(SubElementIndexType index) const
    {
      if (index >= m_SubElements.size())
        orvExceptionInstanceMacro(core::OutOfRangeException,
                                  "Error. Cannot get element. Passed index is out of sub elements vector range. Index: "
                                    << index << "; vector size: " << m_SubElements.size());
      return m_SubElements[index].GetPointer();
    }

    // Returns the position after the removed child, which lets a loop delete while it iterates.
    // Passing the end iterator is not allowed.
    Element::SubElementIteratorType Element::removeSubElement(SubElementIteratorType position)
    {
      return m_SubElements.erase(position);
    }

    void Element::removeSubElement(SubElementIndexType index)
    {
      if (index >= m_SubElements.size())
        orvExceptionInstanceMacro(core::OutOfRangeException,
                                  "Error. Cannot remove element. Passed index is out of sub elements vector range. Index: "
                                    << index << "; vector size: " << m_SubElements.size());
      m_SubElements.erase(m_SubElements.begin() + static_cast<std::ptrdiff_t>(index));
    }

    void Element::resetSubElements() { m_SubElements.clear(); }

    // Clears the contents but keeps the tag, so the element can be filled again under the same
    // name.
    void Element::reset()
    {
      m_Attributes.clear();
      m_SubElements.clear();
      m_Value.clear();
    }

    void Element::PrintSelf(std::ostream &os, itk::Indent indent) const
    {
      Superclass::PrintSelf(os, indent);
      os << indent << "Tag: " << m_Tag << std::endl;
      os << indent << "Value: " << m_Value << std::endl;
      os << indent << "Attributes: (" << m_Attributes.size() << ")" << std::endl;
      for (const auto &attribute : m_Attributes)
        os << indent.GetNextIndent() << attribute.first << " = '" << attribute.second << "'" << std::endl;
      // Children are counted here but not printed, so the output does not grow with the depth of
      // the tree.
      os << indent << "Sub elements: (" << m_SubElements.size() << ")" << std::endl;
    }

    namespace
    {
      // One template serves the const and the non-const iterators of the two public overloads
      // below.
      template <typename TIterator>
      TIterator FindNext(TIterator begin, TIterator end, const std::string &tag, const std::string &attributeName,
                         const std::string &attributeValue)
      {
        return std::find_if(begin, end, [&](const Element::Pointer &element) {
          if (element->getTag() != tag)
            return false;
          // An empty attribute name switches the attribute test off, and the tag alone decides.
          if (attributeName.empty())
            return true;
          // The existence test must come first, because getAttribute throws on a missing name and
          // would end the search at the first element without it.
          return element->attributeExists(attributeName) && element->getAttribute(attributeName) == attributeValue;
        });
      }
    } // namespace

    // Returns end when nothing matches. To find a further match, call again with begin set one
    // past the last hit; passing the hit itself would return it again.
    Element::SubElementIteratorType findNextSubElement(Element::SubElementIteratorType begin,
                                                       Element::SubElementIteratorType end, const std::string &tag,
                                                       const std::string &attributeName,
                                                       const std::string &attributeValue)
    {
      return FindNext(begin, end, tag, attributeName, attributeValue);
    }

    Element::ConstSubElementIteratorType findNextSubElement(Element::ConstSubElementIteratorType begin,
                                                            Element::ConstSubElementIteratorType end,
                                                            const std::string &tag, const std::string &attributeName,
                                                            const std::string &attributeValue)
    {
      return FindNext(begin, end, tag, attributeName, attributeValue);
    }

    std::ostream &operator<<(std::ostream &os, const Element &element)
    {
      element.Print(os, 0);
      return os;
    }
  } // namespace structuredData
} // namespace orv
