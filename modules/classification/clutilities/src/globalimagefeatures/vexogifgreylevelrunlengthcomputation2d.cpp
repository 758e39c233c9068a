// The 2-D instances of the run-length computation; split by dimension to keep each unit small.
#include "vexogifgreylevelrunlengthcomputation.hxx"

#define VEXO_RUN_LENGTH_INSTANCE(T)                                                                             \
  template void vexo::CalculateGreyLevelRunLengthFeatures<T, 2>(const itk::Image<T, 2> *, vexo::Image::Pointer, \
                                                                 vexo::FeatureValueList &, vexo::RunLengthSettings);

VEXO_RUN_LENGTH_INSTANCE(char)
VEXO_RUN_LENGTH_INSTANCE(unsigned char)
VEXO_RUN_LENGTH_INSTANCE(short)
VEXO_RUN_LENGTH_INSTANCE(unsigned short)
VEXO_RUN_LENGTH_INSTANCE(int)
VEXO_RUN_LENGTH_INSTANCE(unsigned int)
VEXO_RUN_LENGTH_INSTANCE(float)
VEXO_RUN_LENGTH_INSTANCE(double)
