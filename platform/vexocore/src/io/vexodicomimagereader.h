#ifndef VEXODICOMIMAGEREADER_H
#define VEXODICOMIMAGEREADER_H

#include <set>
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
   *  in GDCM's order, each series' slices sorted along the slice normal). */
  class DicomImageReader : public AbstractFileReader
  {
  public:
    DicomImageReader();
    std::vector<BaseData::Pointer> Read() override;
    DicomImageReader *Clone() const override { return new DicomImageReader(*this); }

    /** One image from the files of one series, in slice order; each file may hold several frames.
     *  Files in `readInChild` were already read completely by GDCM in a child process. */
    static Image::Pointer ReadSeries(const std::vector<std::string> &files, const std::set<std::string> &readInChild = {});

  protected:
    DicomImageReader(const DicomImageReader &other) = default;
  };
} // namespace vexo

#endif
