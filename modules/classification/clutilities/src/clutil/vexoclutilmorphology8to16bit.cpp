// vexo::CLUtil's morphology for char, unsigned char, short and unsigned short images. The types share
// much of ITK's filter code, so four of them compile in about the time of two apart.

#include "vexoclutil.hxx"

VEXO_CLUTIL_MORPHOLOGY_INSTANCES(, char)
VEXO_CLUTIL_MORPHOLOGY_INSTANCES(, unsigned char)
VEXO_CLUTIL_MORPHOLOGY_INSTANCES(, short)
VEXO_CLUTIL_MORPHOLOGY_INSTANCES(, unsigned short)
