/*
 * Lists explicit instantiations of the bridge templates in macros whose prefix argument decides
 * their role. With extern they only declare the instances, so including code relies on the bridge
 * library at link time; with an empty prefix the same lists define them. Defining
 * VEXO_BRIDGE_DEFINING_INSTANCES before the include leaves the macros available but drops the
 * extern declarations. Image types outside the lists, such as itk::VectorImage, are still
 * instantiated where they are used.
 */
#ifndef VEXOIMAGEBRIDGEINSTANCES_H
#define VEXOIMAGEBRIDGEINSTANCES_H

// The bridge templates for the eight scalar pixel types in dimensions 1 to 4 are compiled once, in the
// bridge library; every other translation unit uses those instances.

#include "vexoimagecast.h"
#include "vexoimagetoitk.h"

// These signatures must match the template declarations, so a parameter changed there must change
// here too. Expand it at global scope, since the names are qualified from there; the semicolons
// are already included.
#define VEXO_BRIDGE_INSTANCE(prefix, T, D)                                                                    \
  prefix template class vexo::ImageToItk<itk::Image<T, D>>;                                                   \
  prefix template itk::Image<T, D>::Pointer vexo::ToItkImage<itk::Image<T, D>>(vexo::Image *);                \
  prefix template itk::Image<T, D>::Pointer vexo::ToItkImage<itk::Image<T, D>>(const vexo::Image *);          \
  prefix template void vexo::Image::InitializeByItk<itk::Image<T, D>>(const itk::Image<T, D> *, int, int, int); \
  prefix template void vexo::ItkImageToVexoImage<itk::Image<T, D>>(const itk::Image<T, D> *, vexo::Image::Pointer &);

#define VEXO_BRIDGE_INSTANCES_FOR_DIMENSION(prefix, D) \
  VEXO_BRIDGE_INSTANCE(prefix, char, D)                \
  VEXO_BRIDGE_INSTANCE(prefix, unsigned char, D)       \
  VEXO_BRIDGE_INSTANCE(prefix, short, D)               \
  VEXO_BRIDGE_INSTANCE(prefix, unsigned short, D)      \
  VEXO_BRIDGE_INSTANCE(prefix, int, D)                 \
  VEXO_BRIDGE_INSTANCE(prefix, unsigned int, D)        \
  VEXO_BRIDGE_INSTANCE(prefix, float, D)               \
  VEXO_BRIDGE_INSTANCE(prefix, double, D)

// The pixel container does not depend on the dimension: it is compiled once, beside the 1-D instances.
#define VEXO_BRIDGE_CONTAINER_INSTANCES(prefix)                                       \
  prefix template class itk::ImportVexoImageContainer<itk::SizeValueType, char>;           \
  prefix template class itk::ImportVexoImageContainer<itk::SizeValueType, unsigned char>;  \
  prefix template class itk::ImportVexoImageContainer<itk::SizeValueType, short>;          \
  prefix template class itk::ImportVexoImageContainer<itk::SizeValueType, unsigned short>; \
  prefix template class itk::ImportVexoImageContainer<itk::SizeValueType, int>;            \
  prefix template class itk::ImportVexoImageContainer<itk::SizeValueType, unsigned int>;   \
  prefix template class itk::ImportVexoImageContainer<itk::SizeValueType, float>;          \
  prefix template class itk::ImportVexoImageContainer<itk::SizeValueType, double>;

#ifndef VEXO_BRIDGE_DEFINING_INSTANCES
// Four dimensions, eight pixel types and five entries for each pair declare 160 instances, beside
// the eight containers.
VEXO_BRIDGE_CONTAINER_INSTANCES(extern)
VEXO_BRIDGE_INSTANCES_FOR_DIMENSION(extern, 1)
VEXO_BRIDGE_INSTANCES_FOR_DIMENSION(extern, 2)
VEXO_BRIDGE_INSTANCES_FOR_DIMENSION(extern, 3)
VEXO_BRIDGE_INSTANCES_FOR_DIMENSION(extern, 4)
#endif

#endif
