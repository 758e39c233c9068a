// vexo::CLUtil's morphology for unsigned char images.

#include "vexoclutil.hxx"

VEXO_CLUTIL_MORPHOLOGY_INSTANCES(, unsigned char)
