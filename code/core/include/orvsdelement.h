#ifndef ORVSDELEMENT_H
#define ORVSDELEMENT_H

#include <itkLightObject.h>
#include <itkObjectFactory.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace orv
{
  namespace structuredData
  {
    /** A node of structured data: a tag, a text value, attributes ordered by name and an ordered
     *  sequence of shared sub elements. Every document of the framework is held as such a tree. */
    class Element : public itk::LightObject
    {
    public:
      using Self = Element;
      using Superclass = itk::LightObject;
      using Pointer = itk::SmartPointer<Self>;
      using ConstPointer = itk::SmartPointer<const Self>;

      using SubElementIndexType = std::uint64_t;
      using SubElementVectorType = std::vector<Pointer>;
      using SubElementIteratorType = SubElementVectorType::iterator;
      using ConstSubElementIteratorType = SubElementVectorType::const_iterator;
      using AttributeMapType = std::map<std::string, std::string>;
      using AttributeNameVectorType = std::vector<std::string>;

      itkNewMacro(Self);
      itkTypeMacro(Element, itk::LightObject);

      static Pointer createElement(const std::string &tag, const std::string &value);

      /** Deep copy: shared sub elements become separate copies. (Clone() copies nothing.) */
      Pointer clone() const;

      const std::string &getTag() const { return m_Tag; }
      void setTag(const std::string &tag) { m_Tag = tag; }
      const std::string &getValue() const { return m_Value; }
      void setValue(const std::string &value) { m_Value = value; }

      /** True when the attribute existed here or, when recursive, on any element below. */
      bool setAttribute(const std::string &name, const std::string &value, bool recursive = false);
      const std::string &getAttribute(const std::string &name) const;
      bool attributeExists(const std::string &name) const;
      bool removeAttribute(const std::string &name, bool recursive = false);
      AttributeNameVectorType getAttributeNames() const;
      void resetAttributes();

      SubElementIndexType addSubElement(Element *element);
      SubElementIteratorType insertSubElement(Element *element, SubElementIteratorType position);
      void insertSubElement(Element *element, SubElementIndexType index);
      Element *getSubElement(SubElementIndexType index);
      const Element *getSubElement(SubElementIndexType index) const;
      SubElementIteratorType removeSubElement(SubElementIteratorType position);
      void removeSubElement(SubElementIndexType index);
      SubElementIteratorType getSubElementBegin() { return m_SubElements.begin(); }
      ConstSubElementIteratorType getSubElementBegin() const { return m_SubElements.begin(); }
      SubElementIteratorType getSubElementEnd() { return m_SubElements.end(); }
      ConstSubElementIteratorType getSubElementEnd() const { return m_SubElements.end(); }
      SubElementIndexType getSubElementsCount() const { return m_SubElements.size(); }
      void resetSubElements();

      /** Clears value, attributes and sub elements; the tag stays. */
      void reset();

    protected:
      Element() = default;
      ~Element() override;
      void PrintSelf(std::ostream &os, itk::Indent indent) const override;

    private:
      std::string m_Tag;
      std::string m_Value;
      SubElementVectorType m_SubElements;
      AttributeMapType m_Attributes;
    };

    /** The first element in [begin, end) with exactly that tag and, when `attributeName` is not
     *  empty, that attribute with exactly that value; `end` when there is none. */
    Element::SubElementIteratorType findNextSubElement(Element::SubElementIteratorType begin,
                                                       Element::SubElementIteratorType end, const std::string &tag,
                                                       const std::string &attributeName,
                                                       const std::string &attributeValue);
    Element::ConstSubElementIteratorType findNextSubElement(Element::ConstSubElementIteratorType begin,
                                                            Element::ConstSubElementIteratorType end,
                                                            const std::string &tag, const std::string &attributeName,
                                                            const std::string &attributeValue);

    std::ostream &operator<<(std::ostream &os, const Element &element);
  } // namespace structuredData
} // namespace orv

#endif
