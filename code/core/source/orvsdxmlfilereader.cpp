/*
 * Loads an XML file into an element tree by reading the whole file into memory and passing the
 * text to XMLStrReader. The tree is stamped with its origin and kept in m_Root, so the content can
 * be fetched again later. A second overload feeds the document element to a streamable object.
 */
#include "orvsdxmlfilereader.h"

#include "orvexceptionmacros.h"
#include "orvfilecontent.h"
#include "orvsdxmlstrreader.h"

namespace orv
{
  namespace structuredData
  {
    XMLFileReader::~XMLFileReader() = default;

    Element::Pointer XMLFileReader::read(const std::string &path)
    {
      std::string content, notRegular;
      switch (core::readFileContent(path, content, &notRegular))
      {
        case core::FileContentResult::CannotOpen:
          orvExceptionInstanceMacro(core::ExceptionObject, "Cannot open or create specified file to load. File path: "
                                                             << path << (notRegular.empty() ? "" : "; it " + notRegular));
        case core::FileContentResult::ReadFailed:
          orvExceptionInstanceMacro(core::ExceptionObject, "Error while reading file content into buffer. File path:" << path);
        case core::FileContentResult::Read:
          break;
      }
      Element::Pointer root = XMLStrReader::New()->read(content);
      // The stamps go recursively to each element. This one replaces the "string" that
      // XMLStrReader has set under the same name.
      root->setAttribute("sdInternal:SourceReader", "file", true);
      root->setAttribute("sdInternal:SourceURI", path, true);
      // Assigned last, so a failed read leaves the previously loaded tree in place.
      m_Root = root;
      return root;
    }

    void XMLFileReader::read(const std::string &path, StreamingInterface *target)
    {
      if (target == nullptr)
        orvExceptionInstanceMacro(core::ExceptionObject,
                                  "Error, cannot read passed object from xml file. Passed interface is NULL.");
      Element::Pointer root = this->read(path);
      // The root is the artificial ROOT element, and the document's own top element is its first
      // child. Without one, null is passed and streamFromStructuredData throws.
      target->streamFromStructuredData(root->getSubElementsCount() > 0 ? root->getSubElement(0) : nullptr);
    }

    Element::Pointer XMLFileReader::getXMLContent() const
    {
      if (m_Root.IsNull() || m_Root->getSubElementsCount() == 0)
        return nullptr;
      return const_cast<Element *>(m_Root->getSubElement(0));
    }
  } // namespace structuredData
} // namespace orv
