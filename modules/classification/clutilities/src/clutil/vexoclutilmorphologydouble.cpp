// vexo::CLUtil's morphology for double images.

#include "vexoclutil.hxx"

VEXO_CLUTIL_MORPHOLOGY_INSTANCES(, double)
