// vexo::CLUtil's morphology for unsigned int images.

#include "vexoclutil.hxx"

VEXO_CLUTIL_MORPHOLOGY_INSTANCES(, unsigned int)
