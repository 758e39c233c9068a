/*
 * Inverts a registration kernel by the cheapest route its transform model allows. A model that
 * supplies its own inverse is wrapped directly in a precached kernel; otherwise the result is an
 * inverting kernel that holds the source kernel and a functor able to generate the inverse field.
 * The functor works from the source kernel when the model is a vector field and from the model
 * itself in other cases. Both kinds receive the inverter's stop value and iteration count.
 */
#include "orvdefaultkernelinverter.h"

#include "orvexceptionmacros.h"
#include "orvfieldbyfieldinversionfunctor.h"
#include "orvfieldbymodelinversionfunctor.h"
#include "orvinvertingregistrationkernel.h"
#include "orvinversioninstances.h"
#include "orvkernelinstances.h"

namespace orv
{
  namespace core
  {
    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    bool DefaultKernelInverter<VInputDimensions, VOutputDimensions>::acceptsRequest(const RequestType &kernel) const
    {
      // The pointer form of the cast yields null on a mismatch instead of throwing, so a 3D kernel
      // is simply declined by the <2, 2> instance. invertKernel repeats the same cast, so an
      // accepted kernel passes its first check.
      return dynamic_cast<const RegistrationKernel<VInputDimensions, VOutputDimensions> *>(&kernel) != nullptr;
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    std::string DefaultKernelInverter<VInputDimensions, VOutputDimensions>::getProviderLabel() const
    {
      return services::providerLabel("DefaultKernelInverter", VInputDimensions, VOutputDimensions);
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    std::string DefaultKernelInverter<VInputDimensions, VOutputDimensions>::getProviderSummary() const
    {
      return services::providerSummary("DefaultKernelInverter", VInputDimensions, VOutputDimensions);
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    typename DefaultKernelInverter<VInputDimensions, VOutputDimensions>::KernelBasePointer
    DefaultKernelInverter<VInputDimensions, VOutputDimensions>::invertKernel(const KernelBaseType &kernel, const FieldRepresentationType *,
                                                                            const FieldRepresentationType *pInverseFieldRepresentation,
                                                                            bool useNullPoint, NullPointType nullPoint) const
    {
      using KernelType = RegistrationKernel<VInputDimensions, VOutputDimensions>;
      const auto *source = dynamic_cast<const KernelType *>(&kernel);
      if (source == nullptr)
        orvExceptionInstanceMacro(ServiceException, "Error: cannot invert kernel. Reason: cannot cast to RegistrationKernel: " << kernel.GetNameOfClass());

      // A lazy kernel generates its transform here.
      const typename KernelType::TransformType *model = source->getTransformModel();
      if (model == nullptr)
        orvExceptionInstanceMacro(ServiceException, "Error: cannot invert kernel. Reason: kernel has no transform model.");

      // A null result means that the model offers no inverse of its own. An affine model x -> 2x +
      // 3, for example, returns y -> 0.5y - 1.5 and needs no iteration. This branch uses neither
      // the inverse grid nor the null point arguments.
      if (const auto inverse = model->GetInverseTransform())
      {
        auto inverseKernel = PreCachedRegistrationKernel<VInputDimensions, VOutputDimensions>::New();
        inverseKernel->setTransformModel(inverse);
        return inverseKernel.GetPointer();
      }

      // Checked only after the analytic route, so callers may pass null for models that can invert
      // themselves.
      if (pInverseFieldRepresentation == nullptr)
        orvExceptionInstanceMacro(ServiceException, "Error: cannot invert kernel. Reason: pInverseFieldRepresentation not present.");

      auto inverseKernel = InvertingRegistrationKernel<VInputDimensions, VOutputDimensions>::New();
      inverseKernel->SetSourceKernel(source);
      // Held by base type so that the null point settings below are written once for both
      // branches; the iteration settings go through the concrete pointers first.
      typename functors::TransformGenerationFunctor<VInputDimensions, VOutputDimensions>::Pointer functor;
      using FieldTransformType = itk::GenericVectorFieldTransform<double, VInputDimensions, VOutputDimensions>;
      if (dynamic_cast<const FieldTransformType *>(model) != nullptr)
      {
        auto byField = functors::FieldByFieldInversionFunctor<VInputDimensions, VOutputDimensions>::New(source, pInverseFieldRepresentation);
        byField->SetStopValue(m_StopValue);
        byField->SetNumberOfIterations(m_NumberOfIterations);
        functor = byField.GetPointer();
      }
      else
      {
        auto byModel = functors::FieldByModelInversionFunctor<VInputDimensions, VOutputDimensions>::New(model, pInverseFieldRepresentation);
        byModel->SetStopValue(m_StopValue);
        byModel->SetNumberOfIterations(m_NumberOfIterations);
        functor = byModel.GetPointer();
      }
      // Set before the kernel receives the functor, so that a transform generated from then on
      // already sees them. Nothing in this method calls generateTransform.
      functor->SetNullPointUsage(useNullPoint);
      functor->SetNullPoint(nullPoint);
      inverseKernel->setTransformFunctor(functor);
      return inverseKernel.GetPointer();
    }

    template class DefaultKernelInverter<2, 2>;
    template class DefaultKernelInverter<3, 3>;
    template class InvertingRegistrationKernel<2, 2>;
    template class InvertingRegistrationKernel<3, 3>;
  } // namespace core
} // namespace orv
