// The 3-D instances of the distance-zone computation; split by dimension to keep each unit small.
#include "vexogifgreyleveldistancezonecomputation.hxx"

#define VEXO_DISTANCE_ZONE_INSTANCE(T)                                                         \
  template void vexo::CalculateGreyLevelDistanceZoneFeatures<T, 3>(                         \
    const itk::Image<T, 3> *, vexo::Image::Pointer, vexo::FeatureValueList &, vexo::DistanceZoneSettings);

VEXO_DISTANCE_ZONE_INSTANCE(char)
VEXO_DISTANCE_ZONE_INSTANCE(unsigned char)
VEXO_DISTANCE_ZONE_INSTANCE(short)
VEXO_DISTANCE_ZONE_INSTANCE(unsigned short)
VEXO_DISTANCE_ZONE_INSTANCE(int)
VEXO_DISTANCE_ZONE_INSTANCE(unsigned int)
VEXO_DISTANCE_ZONE_INSTANCE(float)
VEXO_DISTANCE_ZONE_INSTANCE(double)
