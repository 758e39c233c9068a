#ifndef ORVSDXMLSTRREADER_H
#define ORVSDXMLSTRREADER_H

#include "orvsdelement.h"

#include <string>

namespace orv
{
  namespace structuredData
  {
    /** Parses XML text into an element tree with expat. Keeps no state: one reader may serve several
     *  threads at once. */
    class XMLStrReader : public itk::LightObject
    {
    public:
      using Self = XMLStrReader;
      using Superclass = itk::LightObject;
      using Pointer = itk::SmartPointer<Self>;
      using ConstPointer = itk::SmartPointer<const Self>;

      itkNewMacro(Self);
      itkTypeMacro(XMLStrReader, itk::LightObject);

      /** The "ROOT" element whose sub element is the document element. */
      Element::Pointer read(const std::string &text) const;
      /** The document element itself. */
      Element::Pointer readXMLContent(const std::string &text) const;

      /** Deeper documents are refused: destroying, copying and writing a tree recurse. */
      static constexpr unsigned int MaximumNestingDepth = 1000;

    protected:
      XMLStrReader() = default;
      ~XMLStrReader() override;
    };

    /** Undoes one level of the five predefined entities ("&amp;lt;" becomes "&lt;"). The readers do
     *  not apply it: expat has already resolved the document's escaping. */
    std::string decodeForXml(const std::string &text);
  } // namespace structuredData
} // namespace orv

#endif
