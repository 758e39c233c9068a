/*
 * Compiles the typed normalization steps for 2-D images of the scalar types.
 */
#include "vexomrnormsteps.hxx"

VEXO_FOR_SCALAR_TYPES(VEXO_MRNORM_STEP_INSTANCES, 2)
