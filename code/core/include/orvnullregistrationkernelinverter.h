#ifndef ORVNULLREGISTRATIONKERNELINVERTER_H
#define ORVNULLREGISTRATIONKERNELINVERTER_H

// Compiled into ORVIO for 2 and 3 dimensions: a user of this template links ORVIO.

#include "orvregistrationkernelinverterbase.h"

namespace orv
{
  namespace core
  {
    /** The inverse of a null kernel is a new null kernel; null settings and grids play no part. */
    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    class NullRegistrationKernelInverter : public RegistrationKernelInverterBase<VInputDimensions, VOutputDimensions>
    {
    public:
      using Self = NullRegistrationKernelInverter;
      using Superclass = RegistrationKernelInverterBase<VInputDimensions, VOutputDimensions>;
      using Pointer = itk::SmartPointer<Self>;
      using ConstPointer = itk::SmartPointer<const Self>;

      itkNewMacro(Self);
      itkTypeMacro(NullRegistrationKernelInverter, RegistrationKernelInverterBase);

      using typename Superclass::RequestType;
      using typename Superclass::KernelBaseType;
      using typename Superclass::KernelBasePointer;
      using typename Superclass::FieldRepresentationType;
      using typename Superclass::NullPointType;

      /** True for a NullRegistrationKernel. */
      bool acceptsRequest(const RequestType &kernel) const override;
      std::string getProviderLabel() const override;
      std::string getProviderSummary() const override;
      KernelBasePointer invertKernel(const KernelBaseType &kernel, const FieldRepresentationType *pFieldRepresentation,
                                     const FieldRepresentationType *pInverseFieldRepresentation, bool useNullPoint,
                                     NullPointType nullPoint) const override;

    protected:
      NullRegistrationKernelInverter() = default;
      ~NullRegistrationKernelInverter() override = default;
    };

    extern template class NullRegistrationKernelInverter<2, 2>;
    extern template class NullRegistrationKernelInverter<3, 3>;
  } // namespace core
} // namespace orv

#endif
