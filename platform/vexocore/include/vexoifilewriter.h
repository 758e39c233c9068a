#ifndef VEXOIFILEWRITER_H
#define VEXOIFILEWRITER_H

#include <string>

#include "vexobasedata.h"
#include "vexoifileio.h"

namespace vexo
{
  /** A file writer service. Like readers, registered writers are used through clones. */
  class VEXOCORE_EXPORT IFileWriter : public IFileIO
  {
  public:
    ~IFileWriter() override;

    /** The data object to write; the writer does not keep it alive. */
    virtual void SetInput(const BaseData *data) = 0;
    virtual const BaseData *GetInput() const = 0;

    virtual void SetOutputLocation(const std::string &location) = 0;
    virtual std::string GetOutputLocation() const = 0;

    /** Writes the input to the output location; throws on failure. */
    virtual void Write() = 0;

    /** A new, unregistered copy of this writer; the caller owns it. */
    virtual IFileWriter *Clone() const = 0;
  };
} // namespace vexo

#endif
