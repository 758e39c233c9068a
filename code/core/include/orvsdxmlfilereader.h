#ifndef ORVSDXMLFILEREADER_H
#define ORVSDXMLFILEREADER_H

#include "orvsdelement.h"
#include "orvsdstreaminginterface.h"

#include <string>

namespace orv
{
  namespace structuredData
  {
    /** Reads an XML file into an element tree and keeps the root of the last successful read. One
     *  reader object must not run two reads at once. */
    class XMLFileReader : public itk::LightObject
    {
    public:
      using Self = XMLFileReader;
      using Superclass = itk::LightObject;
      using Pointer = itk::SmartPointer<Self>;
      using ConstPointer = itk::SmartPointer<const Self>;

      itkNewMacro(Self);
      itkTypeMacro(XMLFileReader, itk::LightObject);

      /** The "ROOT" element of the file's document. Only a regular file is read. */
      Element::Pointer read(const std::string &path);
      /** Reads the file and streams its document element into `target`. */
      void read(const std::string &path, StreamingInterface *target);
      /** The document element of the last file read, or null. */
      Element::Pointer getXMLContent() const;

    protected:
      XMLFileReader() = default;
      ~XMLFileReader() override;

    private:
      Element::Pointer m_Root;
    };
  } // namespace structuredData
} // namespace orv

#endif
