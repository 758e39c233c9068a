#ifndef VEXOIOMIMETYPES_H
#define VEXOIOMIMETYPES_H

#include <string>

#include "VexoCoreExport.h"

namespace vexo
{
  /** Names shared by the mime types of the toolkit's file services. */
  struct VEXOCORE_EXPORT IOMimeTypes
  {
    /** Start of every mime-type name of the toolkit: "application/vnd.vexo". */
    static std::string DEFAULT_BASE_NAME();
  };
} // namespace vexo

#endif
