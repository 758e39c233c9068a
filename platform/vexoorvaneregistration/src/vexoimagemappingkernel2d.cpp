#include "vexoimagemappingkernel.hxx"

VEXO_MAPPING_INSTANCES(, 2)
