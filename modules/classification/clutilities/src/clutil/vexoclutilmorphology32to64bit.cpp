// vexo::CLUtil's morphology for int, unsigned int, float and double images.

#include "vexoclutil.hxx"

VEXO_CLUTIL_MORPHOLOGY_INSTANCES(, int)
VEXO_CLUTIL_MORPHOLOGY_INSTANCES(, unsigned int)
VEXO_CLUTIL_MORPHOLOGY_INSTANCES(, float)
VEXO_CLUTIL_MORPHOLOGY_INSTANCES(, double)
