// The 3-D instances of the first-order histogram computation; split by dimension to keep each unit small.
#include "vexogiffirstorderhistogramstatisticscomputation.hxx"

// Explicitly instantiates the template for one pixel type. The definition sits in the .hxx, so
// code that sees just the declaration depends on these instances when linking. The signature has
// to match the template's exactly.
#define VEXO_FIRST_ORDER_HISTOGRAM_INSTANCE(T)                                                   \
  template void vexo::CalculateFirstOrderHistogramFeatures<T, 3>(const itk::Image<T, 3> *, \
                                                                    vexo::Image::Pointer,        \
                                                                    vexo::FeatureValueList &,    \
                                                                    vexo::FirstOrderHistogramSettings);

// To support another 3-D pixel type, add it here.
VEXO_FIRST_ORDER_HISTOGRAM_INSTANCE(char)
VEXO_FIRST_ORDER_HISTOGRAM_INSTANCE(unsigned char)
VEXO_FIRST_ORDER_HISTOGRAM_INSTANCE(short)
VEXO_FIRST_ORDER_HISTOGRAM_INSTANCE(unsigned short)
VEXO_FIRST_ORDER_HISTOGRAM_INSTANCE(int)
VEXO_FIRST_ORDER_HISTOGRAM_INSTANCE(unsigned int)
VEXO_FIRST_ORDER_HISTOGRAM_INSTANCE(float)
VEXO_FIRST_ORDER_HISTOGRAM_INSTANCE(double)
