#ifndef VEXOABSTRACTFILEWRITER_H
#define VEXOABSTRACTFILEWRITER_H

#include <memory>
#include <string>

#include <usmodulecontext.h>
#include <usserviceregistry.h>

#include "vexocustommimetype.h"
#include "vexoifilewriter.h"

namespace vexo
{
  /** Base of the file writers: keeps the name of the data class it writes, mime type, description,
   *  input and output location, and registers the writer as an IFileWriter service. Registration
   *  rules are those of AbstractFileReader. */
  class VEXOCORE_EXPORT AbstractFileWriter : public IFileWriter
  {
  public:
    ~AbstractFileWriter() override;

    void SetInput(const BaseData *data) override { m_Input = data; }
    const BaseData *GetInput() const override { return m_Input; }
    void SetOutputLocation(const std::string &location) override { m_OutputLocation = location; }
    std::string GetOutputLocation() const override { return m_OutputLocation; }

    /** Supported when the input's class name is the base data type, otherwise Unsupported. */
    ConfidenceLevel GetConfidenceLevel() const override;

    const CustomMimeType &GetMimeType() const override { return *m_MimeType; }
    std::string GetDescription() const override { return m_Description; }
    std::string GetMimeTypePrefix() const { return m_MimeTypePrefix; }
    /** The class name (GetNameOfClass) of the data this writer accepts, e.g. "Image". */
    std::string GetBaseDataType() const { return m_BaseDataType; }

    AbstractFileWriter *Clone() const override = 0;

    us::ServiceRegistration<IFileWriter> RegisterService(us::ModuleContext *context);
    void UnregisterService();

  protected:
    explicit AbstractFileWriter(const std::string &baseDataType);
    AbstractFileWriter(const std::string &baseDataType, const CustomMimeType &mimeType, const std::string &description);
    /** Copies everything but the registration. */
    AbstractFileWriter(const AbstractFileWriter &other);
    AbstractFileWriter &operator=(const AbstractFileWriter &) = delete;

    void SetMimeType(const CustomMimeType &mimeType);
    void SetMimeTypePrefix(const std::string &prefix) { m_MimeTypePrefix = prefix; }
    void SetDescription(const std::string &description) { m_Description = description; }

  private:
    std::string m_BaseDataType;
    const BaseData *m_Input = nullptr;
    std::string m_OutputLocation;
    std::unique_ptr<CustomMimeType> m_MimeType;
    std::string m_MimeTypePrefix;
    std::string m_Description;
    us::ServiceRegistration<IFileWriter> m_Registration;
  };
} // namespace vexo

#endif
