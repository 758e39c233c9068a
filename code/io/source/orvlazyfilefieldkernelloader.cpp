/*
 * Loads a field kernel whose voxels stay on disk until they are needed. A request must name the
 * expanded field type and ask for lazy loading; the path and null point then come from helpers of
 * the superclass. Only the image header is read and checked here, and a functor that knows the
 * path is given to the lazy kernel.
 */
#include "orvlazyfilefieldkernelloader.h"

#include "orvfieldbyfileloadfunctor.h"
#include "orvfieldfilechecks.h"
#include "orvkernelinstances.h"
#include "orvkernelloaderhelpers.h"
#include "orvlazyregistrationkernel.h"

namespace orv
{
  namespace io
  {
    // The type test comes first and is false for a null descriptor, so the superclass is not asked
    // about one.
    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    bool LazyFileFieldKernelLoader<VInputDimensions, VOutputDimensions>::acceptsRequest(const RequestType &request) const
    {
      return loaders::hasKernelType(request.descriptor, "ExpandedFieldKernel") && request.lazyLoading &&
             Superclass::acceptsRequest(request);
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    std::string LazyFileFieldKernelLoader<VInputDimensions, VOutputDimensions>::getProviderLabel() const
    {
      return core::services::providerLabel("LazyFileFieldKernelLoader", VInputDimensions, VOutputDimensions);
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    std::string LazyFileFieldKernelLoader<VInputDimensions, VOutputDimensions>::getProviderSummary() const
    {
      return core::services::providerSummary("LazyFileFieldKernelLoader", VInputDimensions, VOutputDimensions);
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    typename LazyFileFieldKernelLoader<VInputDimensions, VOutputDimensions>::GenericKernelPointer
    LazyFileFieldKernelLoader<VInputDimensions, VOutputDimensions>::loadKernel(const RequestType &request) const
    {
      if (!this->acceptsRequest(request))
        orvExceptionInstanceMacro(core::ServiceException, "Error: cannot load kernel. Reason: cannot handle request.");
      const std::string path = this->getFilePath(request);
      typename Superclass::NullPointType nullPoint;
      // The flag and the point both go to the functor below, even when the flag is false.
      const bool usage = this->hasNullPoint(request, nullPoint);

      auto kernel = core::LazyRegistrationKernel<VInputDimensions, VOutputDimensions>::New();
      // The header alone, now: a missing or unreadable file, another dimension or a field that is
      // no vector field fails at load; the voxels are read at the kernel's first use.
      const itk::ImageIOBase::Pointer header = fieldfiles::readCheckedHeader(
        path, VInputDimensions, "Cannot create field description.", "Cannot create field description. No image io available for field file.");
      // The header was checked against the input dimension, the components are checked against the
      // output: for <3,3> a 3-D image with three components per voxel.
      fieldfiles::checkComponents(*header, path, VOutputDimensions);
      const auto representation = fieldfiles::representationOfHeader<VInputDimensions>(*header);
      // The representation was taken from the header, so building the functor needs no voxel data.
      auto functor = core::functors::FieldByFileLoadFunctor<VInputDimensions, VOutputDimensions>::New(path, representation);
      functor->SetNullPointUsage(usage);
      functor->SetNullPoint(nullPoint);
      kernel->setTransformFunctor(functor);
      return kernel.GetPointer();
    }

    template class LazyFileFieldKernelLoader<2, 2>;
    template class LazyFileFieldKernelLoader<3, 3>;
  } // namespace io
} // namespace orv
