/*
 * Instantiates the Otsu step for 2-D images of the listed scalar types.
 */
#include "vexootsukernel.hxx"

VEXO_FOR_SCALAR_TYPES(VEXO_OTSU_INSTANCE, 2)
