#ifndef ORVINVERTINGKERNELLOADER_H
#define ORVINVERTINGKERNELLOADER_H

#include "orvfieldkernelloaderbase.h"

namespace orv
{
  namespace io
  {
    /** Loads an "InvertingKernel" or "InvertingFieldKernel" element as the inverse of the kernel of
     *  the other direction (the request's complementary kernel), built by the inverter stack. The
     *  element's optional "InverseFieldRepresentation" is the grid of an inverse field. Without
     *  the lazy preference an inverse field is computed during loading. */
    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    class InvertingKernelLoader : public FieldKernelLoaderBase<VInputDimensions, VOutputDimensions>
    {
    public:
      using Self = InvertingKernelLoader;
      using Superclass = FieldKernelLoaderBase<VInputDimensions, VOutputDimensions>;
      using Pointer = itk::SmartPointer<Self>;
      using ConstPointer = itk::SmartPointer<const Self>;

      itkNewMacro(Self);
      itkTypeMacro(InvertingKernelLoader, FieldKernelLoaderBase);

      using typename Superclass::RequestType;
      using typename Superclass::GenericKernelPointer;

      /** The kind, the dimensions, and a complementary kernel of any type. */
      bool acceptsRequest(const RequestType &request) const override;
      std::string getProviderLabel() const override;
      std::string getProviderSummary() const override;
      GenericKernelPointer loadKernel(const RequestType &request) const override;

    protected:
      InvertingKernelLoader() = default;
      ~InvertingKernelLoader() override = default;
    };

    extern template class InvertingKernelLoader<2, 2>;
    extern template class InvertingKernelLoader<3, 3>;
  } // namespace io
} // namespace orv

#endif
