#ifndef ORVTRANSFORMREGISTRATION_H
#define ORVTRANSFORMREGISTRATION_H

// The 3-D registration that algorithms return and the toolkit's mapping reads, with its kernel
// classes compiled once in ORVAlgorithms.

#include <itkTransform.h>

#include "orvnullregistrationkernel.h"
#include "orvprecachedregistrationkernel.h"
#include "orvregistration.h"

namespace orv
{
  namespace core
  {
    extern template class Registration<3, 3, DefaultRegistrationTopologyPolicy>;
    extern template class RegistrationKernel<3, 3>;
    extern template class PreCachedRegistrationKernel<3, 3>;
    extern template class NullRegistrationKernel<3, 3>;
  } // namespace core

  namespace algorithm
  {
    using Registration3D = core::Registration<3, 3>;
    using TransformType3D = itk::Transform<double, 3, 3>;

    /** A 3-D registration around `targetToMoving`, the transform that carries a target point into the
     *  moving image: its inverse kernel holds that transform, its direct kernel the transform's
     *  inverse where it has one and a null kernel otherwise. The registration shares the transform.
     *  std::invalid_argument without a transform. */
    Registration3D::Pointer createTransformRegistration3D(TransformType3D *targetToMoving);
  } // namespace algorithm
} // namespace orv

#endif
