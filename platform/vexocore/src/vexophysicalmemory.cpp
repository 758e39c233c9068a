#include "vexophysicalmemory.h"

#include "vexoimagefilechecks.h"

// The figure comes from the file checks, which refuse grids larger than the machine with it.
std::uint64_t vexo::PhysicalMemory() { return imagefilechecks::PhysicalMemory(); }
