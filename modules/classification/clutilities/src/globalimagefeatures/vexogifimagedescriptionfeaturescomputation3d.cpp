// The 3-D instances of the image description computation; split by dimension to keep each unit small.
#include "vexogifimagedescriptionfeaturescomputation.hxx"

#define VEXO_IMAGE_DESCRIPTION_INSTANCE(T)                                                                        \
  template void vexo::CalculateImageDescriptionFeatures<T, 3>(const itk::Image<T, 3> *, const vexo::FeatureRegion &, \
                                                                 vexo::FeatureValueList &, std::string);

VEXO_IMAGE_DESCRIPTION_INSTANCE(char)
VEXO_IMAGE_DESCRIPTION_INSTANCE(unsigned char)
VEXO_IMAGE_DESCRIPTION_INSTANCE(short)
VEXO_IMAGE_DESCRIPTION_INSTANCE(unsigned short)
VEXO_IMAGE_DESCRIPTION_INSTANCE(int)
VEXO_IMAGE_DESCRIPTION_INSTANCE(unsigned int)
VEXO_IMAGE_DESCRIPTION_INSTANCE(float)
VEXO_IMAGE_DESCRIPTION_INSTANCE(double)
