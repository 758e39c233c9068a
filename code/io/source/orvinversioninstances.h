#ifndef ORVINVERSIONINSTANCES_H
#define ORVINVERSIONINSTANCES_H

// The inverting kernels and the iterative inverse source, instantiated once for 2 and 3 dimensions
// (orvdefaultkernelinverter.cpp and orvfieldbymodelinversionfunctor.cpp). Whoever includes this
// header does not compile them again.

#include "orvinvertingregistrationkernel.h"
#include "orvkernelinstances.h"

#include "itkiterativeinversetransformtodisplacementfieldsource.h"

namespace itk
{
  namespace orv
  {
    extern template class IterativeInverseTransformToDisplacementFieldSource<Image<Vector<double, 2>, 2>, double>;
    extern template class IterativeInverseTransformToDisplacementFieldSource<Image<Vector<double, 3>, 3>, double>;
  } // namespace orv
} // namespace itk

namespace orv
{
  namespace core
  {
    extern template class InvertingRegistrationKernel<2, 2>;
    extern template class InvertingRegistrationKernel<3, 3>;
  } // namespace core
} // namespace orv

#endif
