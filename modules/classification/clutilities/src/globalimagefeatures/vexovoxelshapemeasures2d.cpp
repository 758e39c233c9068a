// The 2-D instances of the voxel measurements; split by dimension to keep each unit small.
#include "vexovoxelshapemeasures.hxx"

// The template bodies come from the included .hxx, so code that sees only the declarations links
// against the instances made here. A pixel type left out of the list below would compile there and
// fail at link time. Each signature must match its declaration, or the instantiation does not
// compile.
#define VEXO_VOXEL_MEASURES_INSTANCE(T)                                                                        \
  template void vexo::CalculateVoxelVolume<T, 2>(const itk::Image<T, 2> *, vexo::Image::Pointer,               \
                                                 vexo::FeatureValueList &, std::string);                        \
  template void vexo::CalculateVoxelShapeMeasures<T, 2>(const itk::Image<T, 2> *, vexo::Image::Pointer,        \
                                                        vexo::FeatureValueList &, std::string);                       \
  template double vexo::CalculateMaximumDiameter<T, 2>(const itk::Image<T, 2> *);

VEXO_VOXEL_MEASURES_INSTANCE(char)
VEXO_VOXEL_MEASURES_INSTANCE(unsigned char)
VEXO_VOXEL_MEASURES_INSTANCE(short)
VEXO_VOXEL_MEASURES_INSTANCE(unsigned short)
VEXO_VOXEL_MEASURES_INSTANCE(int)
VEXO_VOXEL_MEASURES_INSTANCE(unsigned int)
VEXO_VOXEL_MEASURES_INSTANCE(float)
VEXO_VOXEL_MEASURES_INSTANCE(double)
