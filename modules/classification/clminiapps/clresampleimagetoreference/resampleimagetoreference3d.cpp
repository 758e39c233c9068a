/*
 * Compiles the resampling function for three dimensions, once per scalar type.
 */
#include "resampleimagetoreference.hxx"

VEXO_FOR_SCALAR_TYPES(VEXO_RESAMPLE_TO_REFERENCE_INSTANCE, 3)
