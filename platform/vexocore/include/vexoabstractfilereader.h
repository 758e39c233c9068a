#ifndef VEXOABSTRACTFILEREADER_H
#define VEXOABSTRACTFILEREADER_H

#include <memory>
#include <string>
#include <vector>

#include <usmodulecontext.h>
#include <usserviceregistry.h>

#include "vexocustommimetype.h"
#include "vexoifilereader.h"

namespace vexo
{
  /** Base of the file readers: keeps mime type, description and input location, and registers the
   *  reader as an IFileReader service. A reader unregisters itself when it is destroyed, and a
   *  module's registrations go when the module unregisters, so the registry never holds a
   *  destroyed reader. Copies are not registered. The facade clones a registered reader while it
   *  loads, so a reader that other threads may be loading with at that moment is unregistered
   *  before it is destroyed. */
  class VEXOCORE_EXPORT AbstractFileReader : public IFileReader
  {
  public:
    ~AbstractFileReader() override;

    void SetInput(const std::string &location) override { m_InputLocation = location; }
    std::string GetInputLocation() const override { return m_InputLocation; }
    /** The file in the local file system that is read: the input location. */
    std::string GetLocalFileName() const { return m_InputLocation; }

    /** Supported when the input exists and its extension is one of the mime type's (or the mime
     *  type recognises it by content); otherwise Unsupported. */
    ConfidenceLevel GetConfidenceLevel() const override;

    const CustomMimeType &GetMimeType() const override { return *m_MimeType; }
    std::string GetDescription() const override { return m_Description; }
    /** Prefix that readers put before their own mime-type names; by default
     *  IOMimeTypes::DEFAULT_BASE_NAME() followed by ".". */
    std::string GetMimeTypePrefix() const { return m_MimeTypePrefix; }

    AbstractFileReader *Clone() const override = 0;

    /** Registers this reader with the service registry as an IFileReader owned by the context's
     *  module (e.g. us::GetModuleContext()); a reader has at most one registration, so a second
     *  call replaces the first. Throws for a null context. */
    us::ServiceRegistration<IFileReader> RegisterService(us::ModuleContext *context);
    /** Removes the registration, if any. */
    void UnregisterService();

  protected:
    AbstractFileReader();
    AbstractFileReader(const CustomMimeType &mimeType, const std::string &description);
    /** Copies mime type, prefix, description and input location, not the registration. */
    AbstractFileReader(const AbstractFileReader &other);
    AbstractFileReader &operator=(const AbstractFileReader &) = delete;

    /** Keeps a copy of the mime type (of its dynamic type). */
    void SetMimeType(const CustomMimeType &mimeType);
    void SetMimeTypePrefix(const std::string &prefix) { m_MimeTypePrefix = prefix; }
    void SetDescription(const std::string &description) { m_Description = description; }

  private:
    std::string m_InputLocation;
    std::unique_ptr<CustomMimeType> m_MimeType;
    std::string m_MimeTypePrefix;
    std::string m_Description;
    us::ServiceRegistration<IFileReader> m_Registration;
  };
} // namespace vexo

#endif
