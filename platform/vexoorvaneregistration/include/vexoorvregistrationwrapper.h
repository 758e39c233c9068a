#ifndef VEXOORVREGISTRATIONWRAPPER_H
#define VEXOORVREGISTRATIONWRAPPER_H

#include <itkObjectFactory.h>

#include <string>
#include <vector>

#include "orvregistrationbase.h"
#include "vexobasedata.h"

namespace vexo
{
  /** A registration as toolkit data (the data of a registration node): it holds a registration of
   *  the framework, which the mapping reads through its inverse kernel (target point to moving
   *  point). */
  class ORVRegistrationWrapper : public BaseData
  {
  public:
    using Self = ORVRegistrationWrapper;
    using Superclass = BaseData;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;

    itkNewMacro(Self);
    itkTypeMacro(ORVRegistrationWrapper, BaseData);
    static const char *GetStaticNameOfClass() { return "ORVRegistrationWrapper"; }

    const orv::core::RegistrationBase *GetRegistration() const { return m_Registration; }
    void SetRegistration(const orv::core::RegistrationBase *registration);

    std::vector<std::string> GetClassHierarchy() const override { return {"ORVRegistrationWrapper", "BaseData"}; }

  protected:
    ORVRegistrationWrapper() = default;
    ~ORVRegistrationWrapper() override = default;

  private:
    orv::core::RegistrationBase::ConstPointer m_Registration;
  };

  /** A wrapper holding a 3-D registration of the identity (an affine transform with the identity
   *  matrix and no offset, in both kernels). */
  ORVRegistrationWrapper::Pointer GenerateIdentityRegistration3D();
} // namespace vexo

#endif
