// The 2-D instances of the deprecated co-occurrence features; split by dimension to keep each unit small.
#include "vexogifcooccurencematrixcomputation.hxx"

// Explicitly instantiates the template for one pixel type in 2-D, giving other units a definition
// to link to. It is used at global scope, hence the qualified names.
#define VEXO_DEPRECATED_COOCCURENCE_INSTANCE(T)                                                                  \
  template void vexo::CalculateDeprecatedCooccurenceFeatures<T, 2>(const itk::Image<T, 2> *, vexo::Image::Pointer, \
                                                                  vexo::FeatureValueList &,                      \
                                                                  vexo::DeprecatedCooccurenceSettings);

// The macro ends with its own semicolon. Another pixel type needs another line here before this
// unit provides its 2-D instance.
VEXO_DEPRECATED_COOCCURENCE_INSTANCE(char)
VEXO_DEPRECATED_COOCCURENCE_INSTANCE(unsigned char)
VEXO_DEPRECATED_COOCCURENCE_INSTANCE(short)
VEXO_DEPRECATED_COOCCURENCE_INSTANCE(unsigned short)
VEXO_DEPRECATED_COOCCURENCE_INSTANCE(int)
VEXO_DEPRECATED_COOCCURENCE_INSTANCE(unsigned int)
VEXO_DEPRECATED_COOCCURENCE_INSTANCE(float)
VEXO_DEPRECATED_COOCCURENCE_INSTANCE(double)
