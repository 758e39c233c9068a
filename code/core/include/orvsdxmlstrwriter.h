#ifndef ORVSDXMLSTRWRITER_H
#define ORVSDXMLSTRWRITER_H

#include "orvsdelement.h"

#include <string>

namespace orv
{
  namespace structuredData
  {
    /** Writes an element tree as compact XML text. Refuses, before writing anything, a value that XML
     *  1.0 cannot hold and a tag or attribute name that is no XML name (ASCII only, as the output). */
    class XMLStrWriter : public itk::LightObject
    {
    public:
      using Self = XMLStrWriter;
      using Superclass = itk::LightObject;
      using Pointer = itk::SmartPointer<Self>;
      using ConstPointer = itk::SmartPointer<const Self>;

      itkNewMacro(Self);
      itkTypeMacro(XMLStrWriter, itk::LightObject);

      std::string write(const Element *element) const;

    protected:
      XMLStrWriter() = default;
      ~XMLStrWriter() override;

      virtual std::string writeElement(const Element *element, const unsigned long &level) const;
      virtual std::string writeAttributes(const Element *element, const unsigned long &level) const;
      virtual std::string writeSubElements(const Element *element, const unsigned long &level) const;
    };

    /** The same text with one element per line and two blanks of indentation per level. */
    class XMLIntendedStrWriter : public XMLStrWriter
    {
    public:
      using Self = XMLIntendedStrWriter;
      using Superclass = XMLStrWriter;
      using Pointer = itk::SmartPointer<Self>;
      using ConstPointer = itk::SmartPointer<const Self>;

      itkNewMacro(Self);
      itkTypeMacro(XMLIntendedStrWriter, XMLStrWriter);

    protected:
      XMLIntendedStrWriter() = default;
      ~XMLIntendedStrWriter() override;

      std::string writeElement(const Element *element, const unsigned long &level) const override;
    };

    /** Escapes text for element content and attribute values; the result is ASCII. A well-formed
     *  UTF-8 sequence becomes one reference to its code point, any other byte below 32 or above 127
     *  a reference to the byte's value. */
    std::string encodeForXml(const std::string &text);

    /** Why `element`'s tree cannot be written as XML, or the empty text when it can. */
    std::string findXmlWriteProblem(const Element *element);

    /** Whether `name` is an XML name of ASCII characters. */
    bool isAsciiXmlName(const std::string &name);
  } // namespace structuredData

  namespace core
  {
    /** encodeForXml under the framework core's name. */
    std::string escapeSpecialXMLCharacters(std::string text);
  } // namespace core
} // namespace orv

#endif
