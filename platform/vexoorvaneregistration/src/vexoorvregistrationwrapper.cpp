/*
 * Keeps a registration inside toolkit data and builds a wrapper around the identity transform.
 */
#include "vexoorvregistrationwrapper.h"

#include <itkAffineTransform.h>

#include "orvtransformregistration.h"

namespace vexo
{
  void ORVRegistrationWrapper::SetRegistration(const orv::core::RegistrationBase *registration)
  {
    // Setting the same registration again leaves the modification time alone. Null is accepted and
    // clears the stored one.
    if (m_Registration.GetPointer() != registration)
    {
      m_Registration = registration;
      this->Modified();
    }
  }

  ORVRegistrationWrapper::Pointer GenerateIdentityRegistration3D()
  {
    auto transform = itk::AffineTransform<double, 3>::New();
    transform->SetIdentity();
    auto wrapper = ORVRegistrationWrapper::New();
    wrapper->SetRegistration(orv::algorithm::createTransformRegistration3D(transform));
    return wrapper;
  }
} // namespace vexo
