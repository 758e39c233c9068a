#ifndef ORVREGISTRATIONKERNELINVERTERBASE_H
#define ORVREGISTRATIONKERNELINVERTERBASE_H

#include "orvregistrationkernelbase.h"
#include "orvserviceprovider.h"

namespace orv
{
  namespace core
  {
    /** A provider of the kernel inverter stack: says whether it can invert a kernel and builds the
     *  kernel that maps the other way. Inverters keep no state that a request changes. */
    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    class RegistrationKernelInverterBase : public services::ServiceProvider<RegistrationKernelBase<VInputDimensions, VOutputDimensions>>
    {
    public:
      using Self = RegistrationKernelInverterBase;
      using Superclass = services::ServiceProvider<RegistrationKernelBase<VInputDimensions, VOutputDimensions>>;
      using Pointer = itk::SmartPointer<Self>;
      using ConstPointer = itk::SmartPointer<const Self>;

      itkTypeMacro(RegistrationKernelInverterBase, ServiceProvider);

      using KernelBaseType = RegistrationKernelBase<VInputDimensions, VOutputDimensions>;
      using KernelBasePointer = typename KernelBaseType::Pointer;
      using FieldRepresentationType = typename KernelBaseType::RepresentationDescriptorType;
      using NullPointType = typename KernelBaseType::OutputPointType;

      /** A new kernel mapping the other way. `pFieldRepresentation` describes the field of the
       *  kernel (unused by the inverters here), `pInverseFieldRepresentation` the grid on which an
       *  inverse field is computed where no analytic inverse exists; either may be null. */
      virtual KernelBasePointer invertKernel(const KernelBaseType &kernel, const FieldRepresentationType *pFieldRepresentation,
                                             const FieldRepresentationType *pInverseFieldRepresentation, bool useNullPoint,
                                             NullPointType nullPoint) const = 0;

    protected:
      RegistrationKernelInverterBase() = default;
      ~RegistrationKernelInverterBase() override = default;
    };
  } // namespace core
} // namespace orv

#endif
