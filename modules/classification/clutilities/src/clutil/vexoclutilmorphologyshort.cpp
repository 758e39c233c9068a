// vexo::CLUtil's morphology for short images.

#include "vexoclutil.hxx"

VEXO_CLUTIL_MORPHOLOGY_INSTANCES(, short)
