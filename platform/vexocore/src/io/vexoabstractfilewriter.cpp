/*
 * Gives file writers their common state: the class name of the data they write, the input, an
 * output location, an owned clone of the MIME type and one service registration that ends with the
 * object.
 */
#include "vexoabstractfilewriter.h"

#include "vexoexception.h"
#include "vexofileserviceregistration.h"
#include "vexoiomimetypes.h"

namespace vexo
{
  IFileWriter::~IFileWriter() = default;

  AbstractFileWriter::AbstractFileWriter(const std::string &baseDataType)
    : m_BaseDataType(baseDataType), m_MimeType(new CustomMimeType), m_MimeTypePrefix(IOMimeTypes::DEFAULT_BASE_NAME() + ".")
  {
  }

  AbstractFileWriter::AbstractFileWriter(const std::string &baseDataType, const CustomMimeType &mimeType, const std::string &description)
    : m_BaseDataType(baseDataType),
      m_MimeType(mimeType.Clone()),
      m_MimeTypePrefix(IOMimeTypes::DEFAULT_BASE_NAME() + "."),
      m_Description(description)
  {
  }

  // The copy refers to the same input but has its own MIME type, and it starts without the
  // original's registration.
  AbstractFileWriter::AbstractFileWriter(const AbstractFileWriter &other)
    : IFileWriter(other),
      m_BaseDataType(other.m_BaseDataType),
      m_Input(other.m_Input),
      m_OutputLocation(other.m_OutputLocation),
      m_MimeType(other.m_MimeType->Clone()),
      m_MimeTypePrefix(other.m_MimeTypePrefix),
      m_Description(other.m_Description)
  {
  }

  AbstractFileWriter::~AbstractFileWriter() { this->UnregisterService(); }

  IFileIO::ConfidenceLevel AbstractFileWriter::GetConfidenceLevel() const
  {
    // The class name must match exactly: a writer for "Surface" rejects an input that reports any
    // other name, a derived class's included. The null test comes first because the name is read
    // from the input.
    return (m_Input != nullptr && m_BaseDataType == m_Input->GetNameOfClass()) ? Supported : Unsupported;
  }

  void AbstractFileWriter::SetMimeType(const CustomMimeType &mimeType) { m_MimeType.reset(mimeType.Clone()); }

  us::ServiceRegistration<IFileWriter> AbstractFileWriter::RegisterService(us::ModuleContext *context)
  {
    return ReplaceServiceRegistration<IFileWriter>(m_Registration, context, this, "writer", m_Description);
  }

  void AbstractFileWriter::UnregisterService() { ClearServiceRegistration(m_Registration); }
} // namespace vexo
