/*
 * Declares the eager field kernel loader: it adds the request test, the provider texts and the
 * loading step, while the file path, null point and hand-over to registrations come from
 * FieldKernelLoaderBase, whose static assertion also limits it to equal input and output
 * dimensions.
 */
#ifndef ORVFIELDKERNELLOADER_H
#define ORVFIELDKERNELLOADER_H

#include "orvfieldkernelloaderbase.h"

namespace orv
{
  namespace io
  {
    /** Loads an "ExpandedFieldKernel" element at once: the whole field file is read into a precached
     *  kernel. */
    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    class FieldKernelLoader : public FieldKernelLoaderBase<VInputDimensions, VOutputDimensions>
    {
    public:
      using Self = FieldKernelLoader;
      using Superclass = FieldKernelLoaderBase<VInputDimensions, VOutputDimensions>;
      using Pointer = itk::SmartPointer<Self>;
      using ConstPointer = itk::SmartPointer<const Self>;

      itkNewMacro(Self);
      itkTypeMacro(FieldKernelLoader, FieldKernelLoaderBase);

      using typename Superclass::RequestType;
      using typename Superclass::GenericKernelPointer;

      bool acceptsRequest(const RequestType &request) const override;
      std::string getProviderLabel() const override;
      std::string getProviderSummary() const override;
      GenericKernelPointer loadKernel(const RequestType &request) const override;

    protected:
      FieldKernelLoader() = default;
      ~FieldKernelLoader() override = default;
    };

    // Including files do not instantiate these two pairs themselves but link to one shared
    // instance; another dimension needs its own explicit instantiation.
    extern template class FieldKernelLoader<2, 2>;
    extern template class FieldKernelLoader<3, 3>;
  } // namespace io
} // namespace orv

#endif
