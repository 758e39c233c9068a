// The voxel accessors for the component types the feature classes read, in 3-D.
#include "vexoimagepixelaccessor.h"

#define VEXO_PIXEL_ACCESSOR_INSTANCE(T)                  \
  template class vexo::ImagePixelAccessor<T, 3>;         \
  template class vexo::ImagePixelReadAccessor<T, 3>;

VEXO_PIXEL_ACCESSOR_INSTANCE(char)
VEXO_PIXEL_ACCESSOR_INSTANCE(unsigned char)
VEXO_PIXEL_ACCESSOR_INSTANCE(short)
VEXO_PIXEL_ACCESSOR_INSTANCE(unsigned short)
VEXO_PIXEL_ACCESSOR_INSTANCE(int)
VEXO_PIXEL_ACCESSOR_INSTANCE(unsigned int)
VEXO_PIXEL_ACCESSOR_INSTANCE(long)
VEXO_PIXEL_ACCESSOR_INSTANCE(unsigned long)
VEXO_PIXEL_ACCESSOR_INSTANCE(float)
VEXO_PIXEL_ACCESSOR_INSTANCE(double)
