#ifndef ORVKERNELINVERTERLOADPOLICY_H
#define ORVKERNELINVERTERLOADPOLICY_H

// Compiled into ORVIO for 2 and 3 dimensions: a user of these templates links ORVIO.

#include "orvregistrationkernelinverterbase.h"
#include "orvservicepolicies.h"
#include "orvservicerepositorypolicyloadinterface.h"
#include "orvservicestack.h"

namespace orv
{
  namespace core
  {
    /** Fills an inverter stack with the null-kernel inverter, then the default inverter, which is
     *  therefore asked first. */
    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    class KernelInverterLoadPolicy
      : public services::GenericStaticLoadPolicyBase<RegistrationKernelInverterBase<VInputDimensions, VOutputDimensions>>
    {
    protected:
      KernelInverterLoadPolicy() = default;
      ~KernelInverterLoadPolicy() override = default;

      void doLoading() override;
    };

    /** The stack type of the kernel inverters of one dimension pair. */
    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    using KernelInverterStack = services::ServiceStack<RegistrationKernelInverterBase<VInputDimensions, VOutputDimensions>,
                                                       KernelInverterLoadPolicy<VInputDimensions, VOutputDimensions>,
                                                       services::FastLockedThreadingPolicy>;
    /** The process-wide inverter stack of one dimension pair. */
    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    using InverterStack = services::SharedServiceStack<KernelInverterStack<VInputDimensions, VOutputDimensions>>;

    extern template class KernelInverterLoadPolicy<2, 2>;
    extern template class KernelInverterLoadPolicy<3, 3>;

    namespace services
    {
      extern template class SharedServiceStack<KernelInverterStack<2, 2>>;
      extern template class SharedServiceStack<KernelInverterStack<3, 3>>;
    } // namespace services
  } // namespace core
} // namespace orv

#endif
