#ifndef VEXOABSTRACTFILEIO_H
#define VEXOABSTRACTFILEIO_H

#include <string>
#include <utility>

#include "vexoabstractfilereader.h"
#include "vexoabstractfilewriter.h"

namespace vexo
{
  /** Reader side of an AbstractFileIO. Reader and writer sides share the name GetConfidenceLevel,
   *  so each side forwards it to a side-specific check that subclasses override instead. */
  class VEXOCORE_EXPORT AbstractFileIOReader : public AbstractFileReader
  {
  public:
    /** The reader's check; by default AbstractFileReader's. */
    virtual ConfidenceLevel GetReaderConfidenceLevel() const;
    ConfidenceLevel GetConfidenceLevel() const final { return this->GetReaderConfidenceLevel(); }
    AbstractFileIOReader *Clone() const final { return this->ReaderClone(); }

  protected:
    AbstractFileIOReader() = default;
    AbstractFileIOReader(const AbstractFileIOReader &other) = default;
    virtual AbstractFileIOReader *ReaderClone() const = 0;
  };

  /** Writer side of an AbstractFileIO. */
  class VEXOCORE_EXPORT AbstractFileIOWriter : public AbstractFileWriter
  {
  public:
    /** The writer's check; by default AbstractFileWriter's. */
    virtual ConfidenceLevel GetWriterConfidenceLevel() const;
    ConfidenceLevel GetConfidenceLevel() const final { return this->GetWriterConfidenceLevel(); }
    AbstractFileIOWriter *Clone() const final { return this->WriterClone(); }

  protected:
    explicit AbstractFileIOWriter(const std::string &baseDataType) : AbstractFileWriter(baseDataType) {}
    AbstractFileIOWriter(const AbstractFileIOWriter &other) = default;
    virtual AbstractFileIOWriter *WriterClone() const = 0;
  };

  /** One object that is both a reader and a writer service of the same mime type. Mime type and
   *  prefix are set per side (AbstractFileReader::SetMimeType, AbstractFileWriter::SetMimeType);
   *  a subclass implements GetReaderConfidenceLevel, GetWriterConfidenceLevel, Read, Write and
   *  IOClone. */
  class VEXOCORE_EXPORT AbstractFileIO : public AbstractFileIOReader, public AbstractFileIOWriter
  {
  public:
    using Registrations = std::pair<us::ServiceRegistration<IFileReader>, us::ServiceRegistration<IFileWriter>>;

    /** Registers both sides in the context's module; see AbstractFileReader::RegisterService. */
    Registrations RegisterService(us::ModuleContext *context);
    void UnregisterService();

    std::string GetReaderDescription() const { return AbstractFileReader::GetDescription(); }
    std::string GetWriterDescription() const { return AbstractFileWriter::GetDescription(); }

  protected:
    /** `baseDataType`: class name of the data the writer side accepts. */
    explicit AbstractFileIO(const std::string &baseDataType);
    AbstractFileIO(const AbstractFileIO &other) = default;

    void SetReaderDescription(const std::string &description) { AbstractFileReader::SetDescription(description); }
    void SetWriterDescription(const std::string &description) { AbstractFileWriter::SetDescription(description); }

    /** A new copy of the subclass, serving as reader and writer clone; the caller owns it. */
    virtual AbstractFileIO *IOClone() const = 0;

  private:
    AbstractFileIOReader *ReaderClone() const final { return this->IOClone(); }
    AbstractFileIOWriter *WriterClone() const final { return this->IOClone(); }
  };
} // namespace vexo

#endif
