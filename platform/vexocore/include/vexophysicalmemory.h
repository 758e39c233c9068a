#ifndef VEXOPHYSICALMEMORY_H
#define VEXOPHYSICALMEMORY_H

#include <cstdint>

#include "VexoCoreExport.h"

namespace vexo
{
  /** The bytes of physical memory of the machine; UINT64_MAX when the system does not tell. Work
   *  whose buffers would not fit is refused against this figure before anything is allocated. */
  VEXOCORE_EXPORT std::uint64_t PhysicalMemory();
} // namespace vexo

#endif
