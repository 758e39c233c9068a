/*
 * Builds an affine kernel from the matrix and offset stored in a kernel element. acceptsRequest
 * decides by dimensions and kernel type, and loadKernel repeats that test before it reads both
 * parts and sets them on an ITK affine transform. The add methods then place the kernel in a
 * registration through the shared hand-over helper.
 */
#include "orvmatrixmodelbasedkernelloader.h"

#include "orvkernelinstances.h"
#include "orvkernelloaderhelpers.h"
#include "orvprecachedregistrationkernel.h"
#include "orvsditkstreaminghelper.h"

#include <itkAffineTransform.h>

namespace orv
{
  namespace io
  {
    // Both helpers return false for a null element, so a request that passes has a descriptor that
    // loadKernel can use without another null test.
    template <unsigned int VDimensions>
    bool MatrixModelBasedKernelLoader<VDimensions>::acceptsRequest(const RequestType &request) const
    {
      const structuredData::Element *element = request.descriptor;
      return loaders::hasDimensions(element, VDimensions, VDimensions) && loaders::hasKernelType(element, "MatrixModelKernel");
    }

    template <unsigned int VDimensions>
    std::string MatrixModelBasedKernelLoader<VDimensions>::getProviderLabel() const
    {
      return core::services::providerLabel("MatrixModelBasedKernelLoader", VDimensions, VDimensions);
    }

    template <unsigned int VDimensions>
    std::string MatrixModelBasedKernelLoader<VDimensions>::getProviderSummary() const
    {
      return core::services::providerSummary("MatrixModelBasedKernelLoader", VDimensions, VDimensions);
    }

    template <unsigned int VDimensions>
    typename MatrixModelBasedKernelLoader<VDimensions>::GenericKernelPointer
    MatrixModelBasedKernelLoader<VDimensions>::loadKernel(const RequestType &request) const
    {
      if (!this->acceptsRequest(request))
        orvExceptionInstanceMacro(core::ServiceException, "Error: cannot load kernel. Reason: cannot handle request.");
      const structuredData::Element *element = request.descriptor;

      using TransformType = itk::AffineTransform<double, VDimensions>;
      const structuredData::Element *matrixElement = loaders::findSubElement(element, "Matrix");
      if (matrixElement == nullptr)
        orvExceptionInstanceMacro(core::ServiceException, "Error: cannot load kernel. Reason: no matrix found.");
      typename TransformType::MatrixType matrix;
      // Callers of a loader see a ServiceException for unusable content: a core exception from the
      // conversion is rethrown as one with its description kept. Other exception types pass
      // through unchanged.
      try
      {
        matrix = structuredData::streamSDToITKMatrix<typename TransformType::MatrixType>(matrixElement);
      }
      catch (const core::ExceptionObject &error)
      {
        orvExceptionInstanceMacro(core::ServiceException, error.GetDescription());
      }

      const structuredData::Element *offsetElement = loaders::findSubElement(element, "Offset");
      if (offsetElement == nullptr)
        orvExceptionInstanceMacro(core::ServiceException, "Error: cannot load kernel. Reason: no offset found.");
      typename TransformType::OutputVectorType offset;
      try
      {
        offset = structuredData::streamSDToITKFixedArray<typename TransformType::OutputVectorType>(offsetElement);
      }
      catch (const core::ExceptionObject &error)
      {
        orvExceptionInstanceMacro(core::ServiceException, error.GetDescription());
      }

      auto kernel = core::PreCachedRegistrationKernel<VDimensions, VDimensions>::New();
      auto transform = TransformType::New();
      // The transform's centre stays at its default, the origin, so a point x maps to matrix * x +
      // offset. With rows (0,-1) and (1,0) and offset (5,0), the point (2,3) becomes (-3+5, 2+0) =
      // (2,2).
      transform->SetMatrix(matrix);
      transform->SetOffset(offset);
      kernel->setTransformModel(transform);
      return kernel.GetPointer();
    }

    template <unsigned int VDimensions>
    void MatrixModelBasedKernelLoader<VDimensions>::addAsInverseKernel(const itk::Object *kernel, RegistrationPointer &registration) const
    {
      // The extra parentheses keep the comma between the template arguments from splitting the
      // macro's argument. As input and output dimensions are equal, direct and inverse use the
      // same registration type, and only the flag selects the slot.
      orvThrowFailedHandOverMacro((loaders::handOverKernel<VDimensions, VDimensions>(kernel, registration, false)));
    }

    template <unsigned int VDimensions>
    void MatrixModelBasedKernelLoader<VDimensions>::addAsDirectKernel(const itk::Object *kernel, RegistrationPointer &registration) const
    {
      orvThrowFailedHandOverMacro((loaders::handOverKernel<VDimensions, VDimensions>(kernel, registration, true)));
    }

    template class MatrixModelBasedKernelLoader<2>;
    template class MatrixModelBasedKernelLoader<3>;
  } // namespace io
} // namespace orv
