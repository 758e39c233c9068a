#ifndef VEXODUMMYLSETFILEREADER_H
#define VEXODUMMYLSETFILEREADER_H

#include "vexoabstractfilereader.h"

namespace vexo
{
  /** Reads label-set files (".lset") as plain 3-D images of unsigned char: the file is parsed as
   *  NRRD whatever it holds; what a label-set file carries besides the voxels is not read. Registers
   *  itself with the I/O facade when it is constructed. */
  class DummyLsetFileReader : public AbstractFileReader
  {
  public:
    DummyLsetFileReader();
    /** An unregistered copy. */
    DummyLsetFileReader(const DummyLsetFileReader &other);
    ~DummyLsetFileReader() override;

    /** The one image of the file; throws ITK's exception when it cannot be read as NRRD. */
    std::vector<BaseData::Pointer> Read() override;
    DummyLsetFileReader *Clone() const override;
  };
} // namespace vexo

#endif
