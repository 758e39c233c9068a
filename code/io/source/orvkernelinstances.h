/*
 * Splits the instantiation of the kernel templates into a declaration and a definition that share
 * one list. The macro names the classes, and its argument decides what each line means: with
 * extern it only declares that the instance exists in some source, with an empty argument it
 * generates the code. The header expands the list with extern at its end, and
 * orvkernelinstances.cpp expands it again with nothing, so the two cannot drift apart. A source
 * that includes this header links against those instances for the listed dimensions.
 */
#ifndef ORVKERNELINSTANCES_H
#define ORVKERNELINSTANCES_H

// The registrations, kernels, field transforms and descriptors that the loaders build, instantiated
// once for their dimensions in orvkernelinstances.cpp. The loaders' sources include this header, so
// that they do not compile these templates again.

#include "orvfieldrepresentationdescriptor.h"
#include "orvlazyregistrationkernel.h"
#include "orvnullregistrationkernel.h"
#include "orvprecachedregistrationkernel.h"
#include "orvregistration.h"
#include "orvtransformgenerationfunctor.h"

#include "itkgenericvectorfieldtransform.h"
#include "itknullvectorawarelinearinterpolateimagefunction.h"

// An explicit instantiation covers a class's own members but not those it inherits, so a template
// base needs a line of its own. The macro opens the namespaces itself, since an explicit
// instantiation must stand in a namespace that encloses its template; it therefore has to be used
// at global scope. Registrations and null kernels are listed for all four pairings of 2 and 3, the
// other kernels and the functor only for 2,2 and 3,3. A pairing that is not listed is still
// instantiated implicitly wherever a source uses it.
#define ORV_KERNEL_INSTANCES(prefix)                                                                       \
  namespace itk                                                                                            \
  {                                                                                                        \
    prefix template class GenericVectorFieldTransform<double, 2, 2>;                                       \
    prefix template class GenericVectorFieldTransform<double, 3, 3>;                                       \
    namespace orv                                                                                          \
    {                                                                                                      \
      prefix template class NULLVectorAwareLinearInterpolateImageFunction<Image<Vector<double, 2>, 2>, double>; \
      prefix template class NULLVectorAwareLinearInterpolateImageFunction<Image<Vector<double, 3>, 3>, double>; \
    }                                                                                                      \
  }                                                                                                        \
  namespace orv                                                                                            \
  {                                                                                                        \
    namespace core                                                                                         \
    {                                                                                                      \
      prefix template class FieldRepresentationDescriptor<2>;                                              \
      prefix template class FieldRepresentationDescriptor<3>;                                              \
      prefix template class Registration<2, 2, DefaultRegistrationTopologyPolicy>;                         \
      prefix template class Registration<2, 3, DefaultRegistrationTopologyPolicy>;                         \
      prefix template class Registration<3, 2, DefaultRegistrationTopologyPolicy>;                         \
      prefix template class Registration<3, 3, DefaultRegistrationTopologyPolicy>;                         \
      prefix template class NullRegistrationKernel<2, 2>;                                                  \
      prefix template class NullRegistrationKernel<2, 3>;                                                  \
      prefix template class NullRegistrationKernel<3, 2>;                                                  \
      prefix template class NullRegistrationKernel<3, 3>;                                                  \
      prefix template class RegistrationKernel<2, 2>;                                                      \
      prefix template class RegistrationKernel<3, 3>;                                                      \
      prefix template class PreCachedRegistrationKernel<2, 2>;                                             \
      prefix template class PreCachedRegistrationKernel<3, 3>;                                             \
      prefix template class LazyRegistrationKernel<2, 2>;                                                  \
      prefix template class LazyRegistrationKernel<3, 3>;                                                  \
      namespace functors                                                                                   \
      {                                                                                                    \
        prefix template class TransformGenerationFunctor<2, 2>;                                            \
        prefix template class TransformGenerationFunctor<3, 3>;                                            \
      }                                                                                                    \
    }                                                                                                      \
  }

// In orvkernelinstances.cpp this expansion comes first and the defining one after it. The language
// requires that order when both occur in one source. A line that were declared here but not
// defined there would compile in the loaders and fail only at link time.
ORV_KERNEL_INSTANCES(extern)

#endif
