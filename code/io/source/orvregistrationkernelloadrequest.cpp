/*
 * Bundles the inputs for loading one registration kernel, namely its descriptor element, the
 * lazy-loading preference and a complementary kernel, and streams them as text.
 */
#include "orvregistrationkernelloadrequest.h"

namespace orv
{
  namespace io
  {
    RegistrationKernelLoadRequest::RegistrationKernelLoadRequest(const structuredData::Element *kernelDescriptor,
                                                                 bool preferLazyLoading,
                                                                 const core::DimensionlessRegistrationKernelBase *complementary)
      : descriptor(kernelDescriptor), lazyLoading(preferLazyLoading), complementaryKernel(complementary)
    {
    }

    RegistrationKernelLoadRequest::~RegistrationKernelLoadRequest() = default;

    std::ostream &operator<<(std::ostream &os, const RegistrationKernelLoadRequest &request)
    {
      os << "Data: ";
      // The descriptor and the complementary kernel may both be null, as when a caller has no
      // opposite kernel to offer, so each is tested before Print is called through it and "(null)"
      // is written in its place.
      if (request.descriptor.IsNotNull())
        request.descriptor->Print(os);
      else
        os << "(null)";
      os << std::endl;
      os << "Lazy loading: " << request.lazyLoading << std::endl;
      os << "Complementary kernel: ";
      if (request.complementaryKernel.IsNotNull())
        request.complementaryKernel->Print(os);
      else
        os << "(null)";
      os << std::endl;
      return os;
    }
  } // namespace io
} // namespace orv
