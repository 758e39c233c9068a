#ifndef ORVKERNELLOADERLOADPOLICY_H
#define ORVKERNELLOADERLOADPOLICY_H

#include "orvregistrationkernelloaderbase.h"
#include "orvservicepolicies.h"
#include "orvservicerepositorypolicyloadinterface.h"
#include "orvservicestack.h"

namespace orv
{
  namespace io
  {
    /** Fills the kernel loader stack: matrix-model, null and field loaders, each dimension once,
     *  so that the lazy field loaders are asked first. */
    class KernelLoaderLoadPolicy : public core::services::GenericStaticLoadPolicyBase<RegistrationKernelLoaderBase>
    {
    protected:
      KernelLoaderLoadPolicy() = default;
      ~KernelLoaderLoadPolicy() override = default;

      void doLoading() override;
    };

    /** The stack type of the kernel loaders. */
    using KernelLoaderStack =
      core::services::ServiceStack<RegistrationKernelLoaderBase, KernelLoaderLoadPolicy, core::services::FastLockedThreadingPolicy>;
    /** The process-wide kernel loader stack, through which the registration file reader finds loaders. */
    using LoaderStack = core::services::SharedServiceStack<KernelLoaderStack>;
  } // namespace io

  namespace core
  {
    namespace services
    {
      extern template class SharedServiceStack<io::KernelLoaderStack>;
    }
  } // namespace core
} // namespace orv

#endif
