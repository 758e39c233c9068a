/*
 * Instantiates the filter-based resampling for 2-D images of the scalar pixel types.
 */
#include "vexoimagemappingkernel.hxx"

VEXO_FOR_SCALAR_TYPES(VEXO_MAPPING_INSTANCE, 2)
