/*
 * Compiles the 2-D instances of both templates for the scalar types.
 */
#include "lungregiongrowing.hxx"

VEXO_FOR_SCALAR_TYPES(VEXO_LUNG_INSTANCES, 2)
