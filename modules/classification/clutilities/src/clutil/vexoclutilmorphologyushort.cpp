// vexo::CLUtil's morphology for unsigned short images.

#include "vexoclutil.hxx"

VEXO_CLUTIL_MORPHOLOGY_INSTANCES(, unsigned short)
