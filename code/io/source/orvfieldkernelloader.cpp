/*
 * Creates a registration kernel from a request whose descriptor names a field file. acceptsRequest
 * selects the requests this loader can serve; loadKernel takes the path and the null point from
 * the descriptor through inherited helpers, lets the file load functor build the transform and
 * puts it into a pre-cached kernel. The field is therefore in memory when loadKernel returns, and
 * file errors surface there.
 */
#include "orvfieldkernelloader.h"

#include "orvfieldbyfileloadfunctor.h"
#include "orvkernelinstances.h"
#include "orvkernelloaderhelpers.h"
#include "orvprecachedregistrationkernel.h"

namespace orv
{
  namespace io
  {
    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    bool FieldKernelLoader<VInputDimensions, VOutputDimensions>::acceptsRequest(const RequestType &request) const
    {
      // The kernel type is tested first, and the inherited check runs only when it matches.
      return loaders::hasKernelType(request.descriptor, "ExpandedFieldKernel") && Superclass::acceptsRequest(request);
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    std::string FieldKernelLoader<VInputDimensions, VOutputDimensions>::getProviderLabel() const
    {
      return core::services::providerLabel("FieldKernelLoader", VInputDimensions, VOutputDimensions);
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    std::string FieldKernelLoader<VInputDimensions, VOutputDimensions>::getProviderSummary() const
    {
      return core::services::providerSummary("FieldKernelLoader", VInputDimensions, VOutputDimensions);
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    typename FieldKernelLoader<VInputDimensions, VOutputDimensions>::GenericKernelPointer
    FieldKernelLoader<VInputDimensions, VOutputDimensions>::loadKernel(const RequestType &request) const
    {
      // Repeated here so that a direct call with an unsuitable request ends in a ServiceException
      // before the descriptor is searched for a path.
      if (!this->acceptsRequest(request))
        orvExceptionInstanceMacro(core::ServiceException, "Error: cannot load kernel. Reason: cannot handle request.");
      const std::string path = this->getFilePath(request);
      typename Superclass::NullPointType nullPoint;
      // Fills nullPoint as well as returning the flag, so it has to run before nullPoint is used.
      const bool usage = this->hasNullPoint(request, nullPoint);

      auto kernel = core::PreCachedRegistrationKernel<VInputDimensions, VOutputDimensions>::New();
      // No representation is needed, since the helper behind this functor takes the grid from the
      // file.
      auto functor = core::functors::FieldByFileLoadFunctor<VInputDimensions, VOutputDimensions>::New(path, nullptr);
      // Both settings must be in place before generateTransform, which copies them into the
      // transform and its interpolator.
      functor->SetNullPointUsage(usage);
      functor->SetNullPoint(nullPoint);
      // Reads the whole field now; the kernel keeps only the transform.
      kernel->setTransformModel(functor->generateTransform());
      return kernel.GetPointer();
    }

    template class FieldKernelLoader<2, 2>;
    template class FieldKernelLoader<3, 3>;
  } // namespace io
} // namespace orv
