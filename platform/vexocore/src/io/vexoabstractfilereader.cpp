/*
 * Gives file readers their common state: an input location, a MIME type each reader owns as its
 * own clone, and one service registration. The confidence check judges the location by that MIME
 * type, and the destructor withdraws the registration.
 */
#include "vexoabstractfilereader.h"

#include "vexoexception.h"
#include "vexofileserviceregistration.h"
#include "vexoiomimetypes.h"

#include <filesystem>
#include <system_error>

namespace vexo
{
  IFileIO::~IFileIO() = default;

  IFileReader::~IFileReader() = default;

  AbstractFileReader::AbstractFileReader()
    : m_MimeType(new CustomMimeType), m_MimeTypePrefix(IOMimeTypes::DEFAULT_BASE_NAME() + ".")
  {
  }

  AbstractFileReader::AbstractFileReader(const CustomMimeType &mimeType, const std::string &description)
    : m_MimeType(mimeType.Clone()), m_MimeTypePrefix(IOMimeTypes::DEFAULT_BASE_NAME() + "."), m_Description(description)
  {
  }

  // m_Registration is not taken over, so destroying the copy does not withdraw the original's
  // service.
  AbstractFileReader::AbstractFileReader(const AbstractFileReader &other)
    : IFileReader(other),
      m_InputLocation(other.m_InputLocation),
      m_MimeType(other.m_MimeType->Clone()),
      m_MimeTypePrefix(other.m_MimeTypePrefix),
      m_Description(other.m_Description)
  {
  }

  AbstractFileReader::~AbstractFileReader() { this->UnregisterService(); }

  IFileIO::ConfidenceLevel AbstractFileReader::GetConfidenceLevel() const
  {
    // With an error code, a path that cannot be examined counts as unsupported instead of
    // throwing.
    std::error_code error;
    if (m_InputLocation.empty() || !std::filesystem::exists(m_InputLocation, error))
      return Unsupported;
    // A folder never matches by extension, even when its name ends in one; it is supported only
    // when AppliesByContent accepts it.
    const bool byExtension =
      !std::filesystem::is_directory(m_InputLocation, error) && !m_MimeType->GetMatchingExtension(m_InputLocation).empty();
    return (byExtension || m_MimeType->AppliesByContent(m_InputLocation)) ? Supported : Unsupported;
  }

  void AbstractFileReader::SetMimeType(const CustomMimeType &mimeType) { m_MimeType.reset(mimeType.Clone()); }

  us::ServiceRegistration<IFileReader> AbstractFileReader::RegisterService(us::ModuleContext *context)
  {
    return ReplaceServiceRegistration<IFileReader>(m_Registration, context, this, "reader", m_Description);
  }

  void AbstractFileReader::UnregisterService() { ClearServiceRegistration(m_Registration); }
} // namespace vexo
