#ifndef ORVDEFAULTKERNELINVERTER_H
#define ORVDEFAULTKERNELINVERTER_H

// Compiled into ORVIO for 2 and 3 dimensions: a user of this template links ORVIO.

#include "orvregistrationkernelinverterbase.h"

#include <cstdint>

namespace orv
{
  namespace core
  {
    /** Inverts every kernel that maps through a transform model: into a precached kernel holding
     *  the model's analytic inverse where it has one, else into an inverting kernel that computes
     *  the inverse field on first use (by field inversion for a field model, by model inversion on
     *  the requested grid for any other). Every field inversion runs 20 iterations, stop value 0. */
    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    class DefaultKernelInverter : public RegistrationKernelInverterBase<VInputDimensions, VOutputDimensions>
    {
    public:
      using Self = DefaultKernelInverter;
      using Superclass = RegistrationKernelInverterBase<VInputDimensions, VOutputDimensions>;
      using Pointer = itk::SmartPointer<Self>;
      using ConstPointer = itk::SmartPointer<const Self>;

      itkNewMacro(Self);
      itkTypeMacro(DefaultKernelInverter, RegistrationKernelInverterBase);

      using typename Superclass::RequestType;
      using typename Superclass::KernelBaseType;
      using typename Superclass::KernelBasePointer;
      using typename Superclass::FieldRepresentationType;
      using typename Superclass::NullPointType;

      /** True for every RegistrationKernel (precached, lazy, inverting). */
      bool acceptsRequest(const RequestType &kernel) const override;
      std::string getProviderLabel() const override;
      std::string getProviderSummary() const override;
      /** Asks the kernel for its model (a lazy kernel generates it here). No field is computed
       *  here: an inverting kernel computes it when it is first used or precomputed. */
      KernelBasePointer invertKernel(const KernelBaseType &kernel, const FieldRepresentationType *pFieldRepresentation,
                                     const FieldRepresentationType *pInverseFieldRepresentation, bool useNullPoint,
                                     NullPointType nullPoint) const override;

    protected:
      DefaultKernelInverter() = default;
      ~DefaultKernelInverter() override = default;

    private:
      const uint32_t m_NumberOfIterations = 20;
      const double m_StopValue = 0.0;
    };

    extern template class DefaultKernelInverter<2, 2>;
    extern template class DefaultKernelInverter<3, 3>;
  } // namespace core
} // namespace orv

#endif
