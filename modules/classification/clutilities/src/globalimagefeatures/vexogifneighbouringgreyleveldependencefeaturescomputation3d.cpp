// The 3-D instances of the dependence computation; split by dimension to keep each unit small.
#include "vexogifneighbouringgreyleveldependencefeaturescomputation.hxx"

#define VEXO_DEPENDENCE_INSTANCE(T)                                                                              \
  template void vexo::CalculateDependenceFeatures<T, 3>(const itk::Image<T, 3> *, vexo::Image::Pointer, \
                                                         vexo::FeatureValueList &, vexo::DependenceSettings);

VEXO_DEPENDENCE_INSTANCE(char)
VEXO_DEPENDENCE_INSTANCE(unsigned char)
VEXO_DEPENDENCE_INSTANCE(short)
VEXO_DEPENDENCE_INSTANCE(unsigned short)
VEXO_DEPENDENCE_INSTANCE(int)
VEXO_DEPENDENCE_INSTANCE(unsigned int)
VEXO_DEPENDENCE_INSTANCE(float)
VEXO_DEPENDENCE_INSTANCE(double)
