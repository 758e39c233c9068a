// vexo::CLUtil's morphology for float images.

#include "vexoclutil.hxx"

VEXO_CLUTIL_MORPHOLOGY_INSTANCES(, float)
