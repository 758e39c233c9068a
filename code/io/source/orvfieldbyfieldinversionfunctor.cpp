/*
 * Computes the inverse of a displacement field numerically and returns it as a new transform. The
 * functor keeps the source kernel, stop value and iteration count until generateTransform is
 * called, which passes them to the static helper. The helper fetches the field from the kernel's
 * model, runs the iterative ITK inversion filter on it and wraps the output. The functor then
 * applies its null settings to that transform before returning it.
 */
#include "orvfieldbyfieldinversionfunctor.h"

#include "orvexceptionmacros.h"
#include "orvkernelinstances.h"
#include "orvlogbook.h"
#include "orvtransformnullsettings.h"

#include <itkIterativeInverseDisplacementFieldImageFilter.h>

namespace orv
{
  namespace core
  {
    namespace functors
    {
      template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
      typename FieldByFieldInversionFunctorHelper<VInputDimensions, VOutputDimensions>::TransformType::Pointer
      FieldByFieldInversionFunctorHelper<VInputDimensions, VOutputDimensions>::generate(const SourceKernelType *sourceKernel,
                                                                                        const RepresentationType *, double stopValue,
                                                                                        uint32_t numberOfIterations)
      {
        if (sourceKernel == nullptr)
          orvExceptionStaticMacro(ExceptionObject, "Error. Cannot generate inverted field. Passed source kernel is null.");
        // The cast also gives null when the kernel returns no model at all, so a missing model and
        // a model of another type end in the same exception.
        const auto *model = dynamic_cast<const TransformType *>(sourceKernel->getTransformModel());
        if (model == nullptr)
          orvExceptionStaticMacro(ExceptionObject, "Error. Cannot generate inverted field. Passed source kernel has no "
                                                   "DisplacementFieldTransform instance as transform model.");
        orvLogInfoStaticMacro("Generate field by field inversion");

        using FieldType = typename TransformType::DisplacementFieldType;
        // The inverse displacement has to undo the forward one at the mapped point, not at the
        // starting point: if the field moves 5 by +2 to 7, the inverse field must hold -2 at 7.
        auto inversion = itk::IterativeInverseDisplacementFieldImageFilter<FieldType, FieldType>::New();
        inversion->SetInput(model->GetDisplacementField());
        // The two settings bound the refinement together: it ends early at a point where the
        // remaining error drops below the stop value, and otherwise after this many iterations.
        inversion->SetNumberOfIterations(numberOfIterations);
        inversion->SetStopValue(stopValue);
        // The filter computes nothing until Update runs, so the input and both settings must be in
        // place before it, and the output is read only afterwards.
        inversion->Update();
        typename FieldType::Pointer field = inversion->GetOutput();
        // Cuts the field's link to the filter, which goes out of scope at the end of this method.
        // The field then stands alone as plain data, and a later pipeline update cannot recompute
        // it.
        field->DisconnectPipeline();

        auto transform = TransformType::New();
        transform->SetDisplacementField(field);
        return transform;
      }

      template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
      FieldByFieldInversionFunctor<VInputDimensions, VOutputDimensions>::FieldByFieldInversionFunctor(
        const SourceKernelType *sourceKernel, const InFieldRepresentationType *representation)
        : Superclass(representation), m_SourceKernel(sourceKernel)
      {
      }

      template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
      FieldByFieldInversionFunctor<VInputDimensions, VOutputDimensions>::~FieldByFieldInversionFunctor() = default;

      template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
      typename FieldByFieldInversionFunctor<VInputDimensions, VOutputDimensions>::Pointer
      FieldByFieldInversionFunctor<VInputDimensions, VOutputDimensions>::New(const SourceKernelType *sourceKernel,
                                                                            const InFieldRepresentationType *representation)
      {
        Pointer functor = new Self(sourceKernel, representation);
        // An ITK object starts with a reference count of 1 and the smart pointer raises it to 2.
        // Dropping one reference leaves the pointer as sole owner; without this call the functor
        // would never be freed.
        functor->UnRegister();
        return functor;
      }

      template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
      itk::LightObject::Pointer FieldByFieldInversionFunctor<VInputDimensions, VOutputDimensions>::CreateAnother() const
      {
        // The constructor needs a kernel and a representation, so the copy is made through the
        // two-argument New. It refers to the same source kernel object, not to a duplicate.
        Pointer another = Self::New(m_SourceKernel, this->getInFieldRepresentation());
        // The constructor does not take the iteration settings, so they are carried over
        // separately.
        another->m_NumberOfIterations = m_NumberOfIterations;
        another->m_StopValue = m_StopValue;
        return another.GetPointer();
      }

      template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
      typename FieldByFieldInversionFunctor<VInputDimensions, VOutputDimensions>::TransformPointer
      FieldByFieldInversionFunctor<VInputDimensions, VOutputDimensions>::generateTransform() const
      {
        if (m_SourceKernel.IsNull())
          orvExceptionInstanceMacro(ExceptionObject, "Error. Cannot generate inverted field. Functor has no source kernel.");
        TransformPointer transform = FieldByFieldInversionFunctorHelper<VInputDimensions, VOutputDimensions>::generate(
          m_SourceKernel, this->getInFieldRepresentation(), m_StopValue, m_NumberOfIterations);
        // The helper is static and knows nothing of the functor's null settings, so they are added
        // here. Each call produces a fresh transform, so changing it does not affect the source
        // kernel's model.
        applyNullSettings<VInputDimensions, VOutputDimensions>(*this, *transform);
        return transform;
      }

      template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
      void FieldByFieldInversionFunctor<VInputDimensions, VOutputDimensions>::PrintSelf(std::ostream &os, itk::Indent indent) const
      {
        Superclass::PrintSelf(os, indent);
        os << indent << "Number of iterations: " << m_NumberOfIterations << std::endl;
        os << indent << "Stop value: " << m_StopValue << std::endl;
        os << indent << "Source field kernel: ";
        // A null source is printed as text because calling Print through an empty pointer would be
        // undefined behaviour.
        if (m_SourceKernel.IsNotNull())
          m_SourceKernel->Print(os);
        else
          os << "(null)";
        os << std::endl;
      }

      // The template bodies are in this source file, so other translation units can link only
      // against the dimensions instantiated here; the helper and the functor need matching pairs.
      template class FieldByFieldInversionFunctorHelper<2, 2>;
      template class FieldByFieldInversionFunctorHelper<3, 3>;
      template class FieldByFieldInversionFunctor<2, 2>;
      template class FieldByFieldInversionFunctor<3, 3>;
    } // namespace functors
  } // namespace core
} // namespace orv
