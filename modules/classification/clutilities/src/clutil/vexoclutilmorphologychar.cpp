// vexo::CLUtil's morphology for char images.

#include "vexoclutil.hxx"

VEXO_CLUTIL_MORPHOLOGY_INSTANCES(, char)
