#ifndef VEXODICOMIMAGEREADER_H
#define VEXODICOMIMAGEREADER_H

#include <string>
#include <vector>

#include "vexoabstractfilereader.h"
#include "vexocoreimage.h"

namespace vexo
{
  /** DICOM files: those named *.dcm, any other file GDCM can read, and folders. */
  class DicomMimeType : public CustomMimeType
  {
  public:
    DicomMimeType();
    bool AppliesByContent(const std::string &path) const override;
    DicomMimeType *Clone() const override { return new DicomMimeType(*this); }
  };

  /** Reads a DICOM file as one image, or a folder as one image per DICOM series in it (the series
   *  in GDCM's order, each series' slices sorted along the slice normal). The reading itself, with
   *  GDCM, lives in a module loaded on first use. */
  class DicomImageReader : public AbstractFileReader
  {
  public:
    DicomImageReader();
    std::vector<BaseData::Pointer> Read() override;
    DicomImageReader *Clone() const override { return new DicomImageReader(*this); }

  protected:
    DicomImageReader(const DicomImageReader &other) = default;
  };
} // namespace vexo

#endif
