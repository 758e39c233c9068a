// The 3-D instances of the first-order statistics; split by dimension to keep each unit small.
#include "vexogiffirstorderstatisticscomputation.hxx"

// Explicitly instantiates the template for one pixel type; the parameter list must match the
// template's declaration exactly.
#define VEXO_FIRST_ORDER_INSTANCE(T)                                                                             \
  template void vexo::CalculateFirstOrderStatistics<T, 3>(const itk::Image<T, 3> *, vexo::Image::Pointer, \
                                                         std::vector<std::pair<std::string, double>> &,     \
                                                         vexo::FirstOrderStatisticsSettings);

// The template body is kept out of the feature class's source file, so a pixel type used there
// needs its 3-D instance listed here to link.
VEXO_FIRST_ORDER_INSTANCE(char)
VEXO_FIRST_ORDER_INSTANCE(unsigned char)
VEXO_FIRST_ORDER_INSTANCE(short)
VEXO_FIRST_ORDER_INSTANCE(unsigned short)
VEXO_FIRST_ORDER_INSTANCE(int)
VEXO_FIRST_ORDER_INSTANCE(unsigned int)
VEXO_FIRST_ORDER_INSTANCE(float)
VEXO_FIRST_ORDER_INSTANCE(double)
