#ifndef ORVREGISTRATIONKERNELLOADERBASE_H
#define ORVREGISTRATIONKERNELLOADERBASE_H

#include "orvregistrationbase.h"
#include "orvregistrationkernelloadrequest.h"
#include "orvserviceprovider.h"

namespace orv
{
  namespace io
  {
    /** A provider of the kernel loader stack: builds the kernel of one kernel element and puts it
     *  into a registration of the matching dimensions. Loaders are stateless; one serves every
     *  request. */
    class RegistrationKernelLoaderBase : public core::services::ServiceProvider<RegistrationKernelLoadRequest>
    {
    public:
      using Self = RegistrationKernelLoaderBase;
      using Superclass = core::services::ServiceProvider<RegistrationKernelLoadRequest>;
      using Pointer = itk::SmartPointer<Self>;
      using ConstPointer = itk::SmartPointer<const Self>;
      using GenericKernelPointer = itk::Object::Pointer;
      using RegistrationPointer = core::RegistrationBase::Pointer;

      itkTypeMacro(RegistrationKernelLoaderBase, ServiceProvider);

      /** The kernel the request describes; throws when the loader is not responsible or the
       *  description is faulty. */
      virtual GenericKernelPointer loadKernel(const RequestType &request) const = 0;
      /** Sets the kernel as inverse kernel of the registration. */
      virtual void addAsInverseKernel(const itk::Object *kernel, RegistrationPointer &registration) const = 0;
      /** Sets the kernel as direct kernel, creating the registration when the handle is empty. */
      virtual void addAsDirectKernel(const itk::Object *kernel, RegistrationPointer &registration) const = 0;

    protected:
      RegistrationKernelLoaderBase();
      ~RegistrationKernelLoaderBase() override;
    };
  } // namespace io
} // namespace orv

#endif
