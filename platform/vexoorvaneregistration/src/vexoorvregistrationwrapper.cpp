#include "vexoorvregistrationwrapper.h"

#include <itkAffineTransform.h>

namespace vexo
{
  void ORVRegistrationWrapper::SetTransform(const TransformType *transform)
  {
    if (m_Transform.GetPointer() != transform)
    {
      m_Transform = transform;
      this->Modified();
    }
  }

  ORVRegistrationWrapper::Pointer GenerateIdentityRegistration3D()
  {
    auto transform = itk::AffineTransform<double, 3>::New();
    transform->SetIdentity();
    auto registration = ORVRegistrationWrapper::New();
    registration->SetTransform(transform);
    return registration;
  }
} // namespace vexo
