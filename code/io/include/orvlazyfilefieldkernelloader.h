#ifndef ORVLAZYFILEFIELDKERNELLOADER_H
#define ORVLAZYFILEFIELDKERNELLOADER_H

#include "orvfieldkernelloaderbase.h"

namespace orv
{
  namespace io
  {
    /** Loads an "ExpandedFieldKernel" element of a request that prefers lazy loading: only the field
     *  file's header is read, into a lazy kernel that reads the field when it first needs it. */
    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    class LazyFileFieldKernelLoader : public FieldKernelLoaderBase<VInputDimensions, VOutputDimensions>
    {
    public:
      using Self = LazyFileFieldKernelLoader;
      using Superclass = FieldKernelLoaderBase<VInputDimensions, VOutputDimensions>;
      using Pointer = itk::SmartPointer<Self>;
      using ConstPointer = itk::SmartPointer<const Self>;

      itkNewMacro(Self);
      itkTypeMacro(LazyFileFieldKernelLoader, FieldKernelLoaderBase);

      using typename Superclass::RequestType;
      using typename Superclass::GenericKernelPointer;

      bool acceptsRequest(const RequestType &request) const override;
      std::string getProviderLabel() const override;
      std::string getProviderSummary() const override;
      GenericKernelPointer loadKernel(const RequestType &request) const override;

    protected:
      LazyFileFieldKernelLoader() = default;
      ~LazyFileFieldKernelLoader() override = default;
    };

    extern template class LazyFileFieldKernelLoader<2, 2>;
    extern template class LazyFileFieldKernelLoader<3, 3>;
  } // namespace io
} // namespace orv

#endif
