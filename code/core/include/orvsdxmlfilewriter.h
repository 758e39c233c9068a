#ifndef ORVSDXMLFILEWRITER_H
#define ORVSDXMLFILEWRITER_H

#include "orvsdelement.h"
#include "orvsdstreaminginterface.h"

#include <string>

namespace orv
{
  namespace structuredData
  {
    /** Writes an element tree as an XML file: declaration, optional stylesheet line, indented text.
     *  The file is written beside the target and renamed onto it: a failed write throws and leaves
     *  an earlier file intact. */
    class XMLFileWriter : public itk::LightObject
    {
    public:
      using Self = XMLFileWriter;
      using Superclass = itk::LightObject;
      using Pointer = itk::SmartPointer<Self>;
      using ConstPointer = itk::SmartPointer<const Self>;

      itkNewMacro(Self);
      itkTypeMacro(XMLFileWriter, itk::LightObject);

      void setXSLTFile(const std::string &reference) { m_XSLTFile = reference; }
      std::string getXSLTFile() const { return m_XSLTFile; }

      void write(const std::string &path, const Element *element) const;
      void write(const std::string &path, const StreamingInterface *object) const;

    protected:
      XMLFileWriter() = default;
      ~XMLFileWriter() override;

    private:
      std::string m_XSLTFile;
      std::string m_Encoding = "ISO-8859-1";
    };
  } // namespace structuredData
} // namespace orv

#endif
