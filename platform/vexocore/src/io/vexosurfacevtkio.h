#ifndef VEXOSURFACEVTKIO_H
#define VEXOSURFACEVTKIO_H

#include "vexoabstractfileio.h"

namespace vexo
{
  /** Reader and writer service of surfaces in VTK's legacy polydata format ("*.vtk"), one time step
   *  per file. Files are written in the binary variant (exact coordinates); both variants are read.
   *
   *  A file from outside is checked before VTK reads it (see CheckLegacyPolyDataFile: no declared
   *  count may exceed what the file can hold) and after: every point is finite, every cell names
   *  existing points through well-ordered offsets, and every point or cell attribute has one tuple
   *  per point or cell. A file that fails is refused with the reason; VTK's own messages become
   *  that reason instead of going to standard error. */
  class SurfaceVtkIO : public AbstractFileIO
  {
  public:
    /** The file name extension of surface files, without the dot. */
    static constexpr const char *Extension = "vtk";

    SurfaceVtkIO();
    SurfaceVtkIO(const SurfaceVtkIO &other);
    ~SurfaceVtkIO() override;

    /** Supported when the input is a vexo::Surface and the output location ends in ".vtk". */
    ConfidenceLevel GetWriterConfidenceLevel() const override;

    /** One vexo::Surface holding the file's mesh as time step 0. */
    std::vector<BaseData::Pointer> Read() override;
    /** Writes the mesh of time step 0 (an empty mesh when there is none); a surface of several time
     *  steps is refused. A failed write throws and leaves no file. */
    void Write() override;

  protected:
    AbstractFileIO *IOClone() const override { return new SurfaceVtkIO(*this); }
  };
} // namespace vexo

#endif
