/*
 * Inverts a null kernel by returning a new null kernel. acceptsRequest recognises the kernel by
 * its runtime type, and invertKernel makes the same test before it answers, so it also holds when
 * called without asking first.
 */
#include "orvnullregistrationkernelinverter.h"

#include "orvexceptionmacros.h"
#include "orvkernelinstances.h"

namespace orv
{
  namespace core
  {
    // The cast also accepts classes derived from the null kernel. It works on a pointer, so a
    // mismatch gives null instead of throwing std::bad_cast.
    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    bool NullRegistrationKernelInverter<VInputDimensions, VOutputDimensions>::acceptsRequest(const RequestType &kernel) const
    {
      return dynamic_cast<const NullRegistrationKernel<VInputDimensions, VOutputDimensions> *>(&kernel) != nullptr;
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    std::string NullRegistrationKernelInverter<VInputDimensions, VOutputDimensions>::getProviderLabel() const
    {
      return services::providerLabel("NullRegistrationKernelInverter", VInputDimensions, VOutputDimensions);
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    std::string NullRegistrationKernelInverter<VInputDimensions, VOutputDimensions>::getProviderSummary() const
    {
      return services::providerSummary("NullRegistrationKernelInverter", VInputDimensions, VOutputDimensions);
    }

    // The field representations, the flag and the null point are unnamed because the result does
    // not depend on them. The new kernel shares nothing with the one passed in.
    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    typename NullRegistrationKernelInverter<VInputDimensions, VOutputDimensions>::KernelBasePointer
    NullRegistrationKernelInverter<VInputDimensions, VOutputDimensions>::invertKernel(const KernelBaseType &kernel,
                                                                                     const FieldRepresentationType *,
                                                                                     const FieldRepresentationType *, bool,
                                                                                     NullPointType) const
    {
      if (dynamic_cast<const NullRegistrationKernel<VInputDimensions, VOutputDimensions> *>(&kernel) == nullptr)
        orvExceptionInstanceMacro(ServiceException,
                                  "Error: cannot invert kernel. Reason: cannot cast to NullRegistrationKernel: " << kernel.GetNameOfClass());
      return NullRegistrationKernel<VInputDimensions, VOutputDimensions>::New().GetPointer();
    }

    // Only equal dimensions are instantiated, so the inverse has the same type as the kernel it
    // was made from.
    template class NullRegistrationKernelInverter<2, 2>;
    template class NullRegistrationKernelInverter<3, 3>;
  } // namespace core
} // namespace orv
