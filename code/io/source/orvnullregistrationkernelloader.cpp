/*
 * Loads null kernels, which are described by their type and dimensions alone. A request is
 * accepted when both match the template arguments, and loadKernel then creates a kernel without
 * reading anything more from the element. The add methods pass it to the shared hand-over helper,
 * which picks the registration type from the direction.
 */
#include "orvnullregistrationkernelloader.h"

#include "orvkernelinstances.h"
#include "orvkernelloaderhelpers.h"
#include "orvnullregistrationkernel.h"

namespace orv
{
  namespace io
  {
    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    bool NullRegistrationKernelLoader<VInputDimensions, VOutputDimensions>::acceptsRequest(const RequestType &request) const
    {
      const structuredData::Element *element = request.descriptor;
      return loaders::hasDimensions(element, VInputDimensions, VOutputDimensions) &&
             loaders::hasKernelType(element, "NullRegistrationKernel");
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    std::string NullRegistrationKernelLoader<VInputDimensions, VOutputDimensions>::getProviderLabel() const
    {
      return core::services::providerLabel("NullRegistrationKernelLoader", VInputDimensions, VOutputDimensions);
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    std::string NullRegistrationKernelLoader<VInputDimensions, VOutputDimensions>::getProviderSummary() const
    {
      return core::services::providerSummary("NullRegistrationKernelLoader", VInputDimensions, VOutputDimensions);
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    typename NullRegistrationKernelLoader<VInputDimensions, VOutputDimensions>::GenericKernelPointer
    NullRegistrationKernelLoader<VInputDimensions, VOutputDimensions>::loadKernel(const RequestType &request) const
    {
      // Repeats the test for callers that did not ask first; a null descriptor also ends here with
      // a ServiceException.
      if (!this->acceptsRequest(request))
        orvExceptionInstanceMacro(core::ServiceException, "Error: cannot load kernel. Reason: cannot handle request.");
      return core::NullRegistrationKernel<VInputDimensions, VOutputDimensions>::New().GetPointer();
    }

    // The registration has the dimensions swapped: a kernel from 2 to 3 becomes the inverse kernel
    // of a Registration<3,2>. A handle that already holds a Registration<2,3> makes this throw.
    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    void NullRegistrationKernelLoader<VInputDimensions, VOutputDimensions>::addAsInverseKernel(const itk::Object *kernel,
                                                                                              RegistrationPointer &registration) const
    {
      orvThrowFailedHandOverMacro((loaders::handOverKernel<VInputDimensions, VOutputDimensions>(kernel, registration, false)));
    }

    // Here the dimensions keep their order: a kernel from 2 to 3 goes into a Registration<2,3>,
    // which is created if the handle is empty.
    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    void NullRegistrationKernelLoader<VInputDimensions, VOutputDimensions>::addAsDirectKernel(const itk::Object *kernel,
                                                                                             RegistrationPointer &registration) const
    {
      orvThrowFailedHandOverMacro((loaders::handOverKernel<VInputDimensions, VOutputDimensions>(kernel, registration, true)));
    }

    // Mixed pairs are needed in both orders, since a registration from 2 to 3 has a direct kernel
    // from 2 to 3 and an inverse one from 3 to 2.
    template class NullRegistrationKernelLoader<2, 2>;
    template class NullRegistrationKernelLoader<2, 3>;
    template class NullRegistrationKernelLoader<3, 2>;
    template class NullRegistrationKernelLoader<3, 3>;
  } // namespace io
} // namespace orv
