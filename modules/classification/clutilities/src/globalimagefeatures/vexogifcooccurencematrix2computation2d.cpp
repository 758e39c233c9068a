// The 2-D instances of the co-occurrence computation; split by dimension to keep each unit small.
#include "vexogifcooccurencematrix2computation.hxx"

// Explicitly instantiates both templates for one pixel type in 2-D, so that other units can link
// to them. Names carry the vexo qualifier because the macro is used outside the namespace.
#define VEXO_COOCCURENCE_INSTANCE(T)                                                                                \
  template void vexo::FillCooccurenceMatrix<T, 2>(const itk::Image<T, 2> *, const itk::Image<unsigned short, 2> *, \
                                                  const itk::Offset<2> &, int, vexo::CooccurenceMatrixHolder &);   \
  template void vexo::CalculateCooccurenceFeatures<T, 2>(const itk::Image<T, 2> *, vexo::Image::Pointer,              \
                                                         vexo::FeatureValueList &, vexo::CooccurenceSettings);

// The macro supplies its own final semicolon. A pixel type without a line gets no 2-D instance
// from this unit.
VEXO_COOCCURENCE_INSTANCE(char)
VEXO_COOCCURENCE_INSTANCE(unsigned char)
VEXO_COOCCURENCE_INSTANCE(short)
VEXO_COOCCURENCE_INSTANCE(unsigned short)
VEXO_COOCCURENCE_INSTANCE(int)
VEXO_COOCCURENCE_INSTANCE(unsigned int)
VEXO_COOCCURENCE_INSTANCE(float)
VEXO_COOCCURENCE_INSTANCE(double)
