// The 2-D instances of the grey-level difference computation; split by dimension to keep each unit small.
#include "vexogifneighbourhoodgreyleveldifferencecomputation.hxx"

// Instantiates the template for one pixel type in 2-D, which makes its body available to callers
// that see only the declaration. In these instances, direction 1 is rejected with an exception.
#define VEXO_GREY_LEVEL_DIFFERENCE_INSTANCE(T)                                                              \
  template void vexo::CalculateNeighbourhoodGreyLevelDifferenceFeatures<T, 2>(                           \
    const itk::Image<T, 2> *, vexo::Image::Pointer, vexo::FeatureValueList &,                            \
    vexo::NeighbourhoodGreyLevelDifferenceSettings);

// The list must cover the pixel types with which the class's image access calls the computation in
// 2-D.
VEXO_GREY_LEVEL_DIFFERENCE_INSTANCE(char)
VEXO_GREY_LEVEL_DIFFERENCE_INSTANCE(unsigned char)
VEXO_GREY_LEVEL_DIFFERENCE_INSTANCE(short)
VEXO_GREY_LEVEL_DIFFERENCE_INSTANCE(unsigned short)
VEXO_GREY_LEVEL_DIFFERENCE_INSTANCE(int)
VEXO_GREY_LEVEL_DIFFERENCE_INSTANCE(unsigned int)
VEXO_GREY_LEVEL_DIFFERENCE_INSTANCE(float)
VEXO_GREY_LEVEL_DIFFERENCE_INSTANCE(double)
