#ifndef VEXOORVREGISTRATIONWRAPPER_H
#define VEXOORVREGISTRATIONWRAPPER_H

#include <itkObject.h>
#include <itkObjectFactory.h>
#include <itkTransform.h>

namespace vexo
{
  /** A registration as the mapping reads it: one 3-D ITK transform that carries a point of the result
   *  grid's space into the space of the image that is mapped. */
  class ORVRegistrationWrapper : public itk::Object
  {
  public:
    using Self = ORVRegistrationWrapper;
    using Superclass = itk::Object;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;
    using TransformType = itk::Transform<double, 3, 3>;

    itkNewMacro(Self);
    itkTypeMacro(ORVRegistrationWrapper, itk::Object);

    const TransformType *GetTransform() const { return m_Transform; }
    void SetTransform(const TransformType *transform);

  protected:
    ORVRegistrationWrapper() = default;
    ~ORVRegistrationWrapper() override = default;

  private:
    TransformType::ConstPointer m_Transform;
  };

  /** A registration whose transform is the 3-D identity (an affine transform with the identity matrix
   *  and no offset). */
  ORVRegistrationWrapper::Pointer GenerateIdentityRegistration3D();
} // namespace vexo

#endif
