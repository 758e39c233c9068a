#ifndef VEXOIFILEREADER_H
#define VEXOIFILEREADER_H

#include <string>
#include <vector>

#include "vexobasedata.h"
#include "vexoifileio.h"

namespace vexo
{
  /** A file reader service. The facade never uses a registered reader itself: it reads through a
   *  clone, so that one service can serve several loads at the same time. */
  class VEXOCORE_EXPORT IFileReader : public IFileIO
  {
  public:
    ~IFileReader() override;

    /** The file or folder to read. */
    virtual void SetInput(const std::string &location) = 0;
    virtual std::string GetInputLocation() const = 0;

    /** The data objects in the input; throws on failure. */
    virtual std::vector<BaseData::Pointer> Read() = 0;

    /** A new, unregistered copy of this reader; the caller owns it. */
    virtual IFileReader *Clone() const = 0;
  };
} // namespace vexo

#endif
