/*
 * Gives the abstract-looking loader base its defaulted constructor and destructor, defined out of
 * line.
 */
#include "orvregistrationkernelloaderbase.h"

namespace orv
{
  namespace io
  {
    RegistrationKernelLoaderBase::RegistrationKernelLoaderBase() = default;
    RegistrationKernelLoaderBase::~RegistrationKernelLoaderBase() = default;
  } // namespace io
} // namespace orv
