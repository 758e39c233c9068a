/*
 * Turns one target-to-moving transform into a registration with a kernel for each direction, and
 * instantiates the templates that the header declares extern.
 */
#include "orvtransformregistration.h"

#include <stdexcept>

namespace orv
{
  namespace core
  {
    // Keep these in step with the header's extern declarations: one without its instantiation here
    // can leave users of the header with unresolved symbols.
    template class Registration<3, 3, DefaultRegistrationTopologyPolicy>;
    template class RegistrationKernel<3, 3>;
    template class PreCachedRegistrationKernel<3, 3>;
    template class NullRegistrationKernel<3, 3>;
  } // namespace core

  namespace algorithm
  {
    Registration3D::Pointer createTransformRegistration3D(TransformType3D *targetToMoving)
    {
      if (targetToMoving == nullptr)
        throw std::invalid_argument("createTransformRegistration3D: no transform given");

      auto inverseKernel = core::PreCachedRegistrationKernel<3, 3>::New();
      inverseKernel->setTransformModel(targetToMoving);

      // Declared with the kernel base type because either kernel class below may end up in it.
      Registration3D::DirectKernelType::Pointer directKernel;
      // Null when the transform cannot be inverted, such as a matrix of rank 1; mapMovingPoint()
      // of the registration then returns false.
      const TransformType3D::InverseTransformBasePointer inverse = targetToMoving->GetInverseTransform();
      if (inverse.IsNotNull())
      {
        auto kernel = core::PreCachedRegistrationKernel<3, 3>::New();
        kernel->setTransformModel(inverse);
        directKernel = kernel.GetPointer();
      }
      else
        directKernel = core::NullRegistrationKernel<3, 3>::New().GetPointer();

      auto registration = Registration3D::New();
      registration->assignDirectKernel(directKernel);
      registration->assignInverseKernel(inverseKernel);
      return registration;
    }
  } // namespace algorithm
} // namespace orv
