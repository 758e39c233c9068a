#ifndef VEXODICOMREADING_H
#define VEXODICOMREADING_H

#include <string>
#include <vector>

#include "vexobasedata.h"

namespace vexo
{
  /** What the DICOM module does for the DICOM reader of the core library. The module exports
   *  `extern "C" const DicomFunctions *vexoDicomFunctions()`. */
  struct DicomFunctions
  {
    /** Whether GDCM reads the regular file `path` as a DICOM image (checked in a child process). */
    bool (*appliesByContent)(const std::string &path);
    /** The image of a DICOM file, or one image per DICOM series of a folder. */
    std::vector<BaseData::Pointer> (*read)(const std::string &location);
  };
} // namespace vexo

#endif
