// The 2-D instances of the size-zone computation; split by dimension to keep each unit small.
#include "vexogifgreylevelsizezonecomputation.hxx"

#define VEXO_SIZE_ZONE_INSTANCE(T)                                                                             \
  template void vexo::CalculateGreyLevelSizeZoneFeatures<T, 2>(const itk::Image<T, 2> *, vexo::Image::Pointer, \
                                                                vexo::FeatureValueList &, vexo::SizeZoneSettings);

VEXO_SIZE_ZONE_INSTANCE(char)
VEXO_SIZE_ZONE_INSTANCE(unsigned char)
VEXO_SIZE_ZONE_INSTANCE(short)
VEXO_SIZE_ZONE_INSTANCE(unsigned short)
VEXO_SIZE_ZONE_INSTANCE(int)
VEXO_SIZE_ZONE_INSTANCE(unsigned int)
VEXO_SIZE_ZONE_INSTANCE(float)
VEXO_SIZE_ZONE_INSTANCE(double)
