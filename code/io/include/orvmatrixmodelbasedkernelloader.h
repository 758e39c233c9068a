#ifndef ORVMATRIXMODELBASEDKERNELLOADER_H
#define ORVMATRIXMODELBASEDKERNELLOADER_H

#include "orvregistrationkernelloaderbase.h"

namespace orv
{
  namespace io
  {
    /** Loads a "MatrixModelKernel" element of dimension D into a precached kernel whose model is an
     *  affine transform x -> M x + t ("Matrix" entry (Row, Column) multiplies input coordinate
     *  Column into output coordinate Row; "Offset" is t). Instances D = 2 and 3. */
    template <unsigned int VDimensions>
    class MatrixModelBasedKernelLoader : public RegistrationKernelLoaderBase
    {
    public:
      using Self = MatrixModelBasedKernelLoader;
      using Superclass = RegistrationKernelLoaderBase;
      using Pointer = itk::SmartPointer<Self>;
      using ConstPointer = itk::SmartPointer<const Self>;

      itkNewMacro(Self);
      itkTypeMacro(MatrixModelBasedKernelLoader, RegistrationKernelLoaderBase);

      bool acceptsRequest(const RequestType &request) const override;
      std::string getProviderLabel() const override;
      std::string getProviderSummary() const override;
      GenericKernelPointer loadKernel(const RequestType &request) const override;
      void addAsInverseKernel(const itk::Object *kernel, RegistrationPointer &registration) const override;
      void addAsDirectKernel(const itk::Object *kernel, RegistrationPointer &registration) const override;

    protected:
      MatrixModelBasedKernelLoader() = default;
      ~MatrixModelBasedKernelLoader() override = default;
    };

    extern template class MatrixModelBasedKernelLoader<2>;
    extern template class MatrixModelBasedKernelLoader<3>;
  } // namespace io
} // namespace orv

#endif
