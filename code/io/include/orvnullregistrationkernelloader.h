/*
 * Declares a loader template with one instance per pair of input and output dimensions and no data
 * members, so what a call works on comes from its request, kernel and registration arguments. The
 * work is split: acceptsRequest tests a request, loadKernel builds the kernel, and
 * addAsDirectKernel or addAsInverseKernel puts it into a registration.
 */
#ifndef ORVNULLREGISTRATIONKERNELLOADER_H
#define ORVNULLREGISTRATIONKERNELLOADER_H

#include "orvregistrationkernelloaderbase.h"

namespace orv
{
  namespace io
  {
    /** Loads a "NullRegistrationKernel" element from I to O dimensions into a kernel that maps
     *  nothing: the only loaders whose dimensions may differ. Instances (2,2), (2,3), (3,2), (3,3). */
    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    class NullRegistrationKernelLoader : public RegistrationKernelLoaderBase
    {
    public:
      using Self = NullRegistrationKernelLoader;
      using Superclass = RegistrationKernelLoaderBase;
      using Pointer = itk::SmartPointer<Self>;
      using ConstPointer = itk::SmartPointer<const Self>;

      itkNewMacro(Self);
      itkTypeMacro(NullRegistrationKernelLoader, RegistrationKernelLoaderBase);

      bool acceptsRequest(const RequestType &request) const override;
      std::string getProviderLabel() const override;
      std::string getProviderSummary() const override;
      GenericKernelPointer loadKernel(const RequestType &request) const override;
      void addAsInverseKernel(const itk::Object *kernel, RegistrationPointer &registration) const override;
      void addAsDirectKernel(const itk::Object *kernel, RegistrationPointer &registration) const override;

    protected:
      // Protected, so instances come from New() and live under reference counting, not on the
      // stack.
      NullRegistrationKernelLoader() = default;
      ~NullRegistrationKernelLoader() override = default;
    };

    // Including files do not instantiate these pairs implicitly; a further pair listed here also
    // needs an explicit instantiation definition.
    extern template class NullRegistrationKernelLoader<2, 2>;
    extern template class NullRegistrationKernelLoader<2, 3>;
    extern template class NullRegistrationKernelLoader<3, 2>;
    extern template class NullRegistrationKernelLoader<3, 3>;
  } // namespace io
} // namespace orv

#endif
