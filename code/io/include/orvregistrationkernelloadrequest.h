#ifndef ORVREGISTRATIONKERNELLOADREQUEST_H
#define ORVREGISTRATIONKERNELLOADREQUEST_H

#include "orvdimensionlessregistrationkernelbase.h"
#include "orvsdelement.h"

#include <ostream>

namespace orv
{
  namespace io
  {
    /** What a kernel loader serves: one kernel element of a registration file, the reader's
     *  lazy-loading preference and, when the reader has it, the kernel of the other direction.
     *  Copies (constructed or assigned) share all three. */
    class RegistrationKernelLoadRequest
    {
    public:
      RegistrationKernelLoadRequest(const structuredData::Element *kernelDescriptor, bool preferLazyLoading,
                                    const core::DimensionlessRegistrationKernelBase *complementary);
      RegistrationKernelLoadRequest(const RegistrationKernelLoadRequest &) = default;
      RegistrationKernelLoadRequest &operator=(const RegistrationKernelLoadRequest &) = default;
      ~RegistrationKernelLoadRequest();

      // Declared in this order, so that the complementary kernel is released first.
      structuredData::Element::ConstPointer descriptor;
      bool lazyLoading;
      core::DimensionlessRegistrationKernelBase::ConstPointer complementaryKernel;
    };

    /** "Data: ", "Lazy loading: " and "Complementary kernel: " lines. */
    std::ostream &operator<<(std::ostream &os, const RegistrationKernelLoadRequest &request);
  } // namespace io
} // namespace orv

#endif
