/*
 * Registers the default and the null inverter on the inverter stack of one pair of dimensions.
 * Each is created on the spot and handed to a loader bound to the policy's load interface; a
 * refused one is only logged, so the other is still offered.
 */
#include "orvkernelinverterloadpolicy.h"

#include "orvdefaultkernelinverter.h"
#include "orvkernelinstances.h"
#include "orvlogbook.h"
#include "orvnullregistrationkernelinverter.h"

namespace orv
{
  namespace core
  {
    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    void KernelInverterLoadPolicy<VInputDimensions, VOutputDimensions>::doLoading()
    {
      using LoadInterfaceType = typename KernelInverterLoadPolicy::LoadInterfaceType;
      // The this-> defers the lookup of the member to instantiation, when a base that depends on
      // the dimensions is known.
      services::ServiceRepositoryPolicyLoader<LoadInterfaceType> loader(this->m_LoadInterface);
      auto defaultInverter = DefaultKernelInverter<VInputDimensions, VOutputDimensions>::New();
      auto nullInverter = NullRegistrationKernelInverter<VInputDimensions, VOutputDimensions>::New();
      // Asked in the reverse order: the default inverter first.
      if (!loader.addPolicyProvider(nullInverter))
        orvLogWarningSignatureMacro("NullRegistrationKernelInverter was not added because it was already on the service stack!");
      if (!loader.addPolicyProvider(defaultInverter))
        orvLogWarningSignatureMacro("DefaultKernelInverter was not added because it was already on the service stack!");
    }

    template class KernelInverterLoadPolicy<2, 2>;
    template class KernelInverterLoadPolicy<3, 3>;

    namespace services
    {
      // Stands in services because an explicit instantiation must be in a namespace enclosing its
      // template.
      template class SharedServiceStack<KernelInverterStack<2, 2>>;
      template class SharedServiceStack<KernelInverterStack<3, 3>>;
    } // namespace services
  } // namespace core
} // namespace orv
