/*
 * Computes a displacement field that inverts a transform model numerically on a given grid. The
 * functor keeps the model, the field representation and the two limits of the iteration;
 * generateTransform feeds them to the inversion source, runs it and wraps the resulting field in a
 * transform with the functor's null settings. The representation supplies the whole output grid,
 * so without one no field can be made. The work is done anew at each call.
 */
#include "orvfieldbymodelinversionfunctor.h"

#include "orvexceptionmacros.h"
#include "orvinversioninstances.h"
#include "orvkernelinstances.h"
#include "orvlogbook.h"
#include "orvtransformnullsettings.h"

#include "itkiterativeinversetransformtodisplacementfieldsource.h"

namespace itk
{
  namespace orv
  {
    // An explicit instantiation has to stand in a namespace that encloses its template, so these
    // two are placed in itk::orv and not beside the functor's own at the end.
    template class IterativeInverseTransformToDisplacementFieldSource<Image<Vector<double, 2>, 2>, double>;
    template class IterativeInverseTransformToDisplacementFieldSource<Image<Vector<double, 3>, 3>, double>;
  } // namespace orv
} // namespace itk

namespace orv
{
  namespace core
  {
    namespace functors
    {
      // A null representation is accepted here and refused later by generateTransform.
      template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
      FieldByModelInversionFunctor<VInputDimensions, VOutputDimensions>::FieldByModelInversionFunctor(
        const SourceTransformType *transformModel, const InFieldRepresentationType *representation)
        : Superclass(representation), m_TransformModel(transformModel)
      {
      }

      template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
      FieldByModelInversionFunctor<VInputDimensions, VOutputDimensions>::~FieldByModelInversionFunctor() = default;

      template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
      typename FieldByModelInversionFunctor<VInputDimensions, VOutputDimensions>::Pointer
      FieldByModelInversionFunctor<VInputDimensions, VOutputDimensions>::New(const SourceTransformType *transformModel,
                                                                            const InFieldRepresentationType *representation)
      {
        // The new object already counts one reference and the smart pointer adds its own;
        // UnRegister drops the first, leaving the pointer as sole owner.
        Pointer functor = new Self(transformModel, representation);
        functor->UnRegister();
        return functor;
      }

      template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
      itk::LightObject::Pointer FieldByModelInversionFunctor<VInputDimensions, VOutputDimensions>::CreateAnother() const
      {
        // New takes just the model and the representation, so the iteration limits are copied by
        // hand; a further setting of this class needs its own line here. The model itself is
        // shared with the new functor, not duplicated. The variable has the derived pointer type
        // because the return type doesn't reach these members.
        Pointer another = Self::New(m_TransformModel, this->getInFieldRepresentation());
        another->m_NumberOfIterations = m_NumberOfIterations;
        another->m_StopValue = m_StopValue;
        return another.GetPointer();
      }

      template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
      typename FieldByModelInversionFunctor<VInputDimensions, VOutputDimensions>::TransformPointer
      FieldByModelInversionFunctor<VInputDimensions, VOutputDimensions>::generateTransform() const
      {
        if (this->GetDebug())
          orvLogInfoMacro("Generate field by model inversion");
        const InFieldRepresentationType *representation = this->getInFieldRepresentation();
        // Spacing, origin, direction and size below all come from the representation. A model has
        // no grid of its own to fall back on, unlike a field file.
        if (representation == nullptr)
          orvExceptionInstanceMacro(ExceptionObject, "Error. Cannot generate inverted field. Functor has no field representation.");

        using FieldType = typename Superclass::TransformType::DisplacementFieldType;
        auto source = itk::orv::IterativeInverseTransformToDisplacementFieldSource<FieldType, double>::New();
        source->SetTransform(m_TransformModel);
        source->SetOutputSpacing(representation->getSpacing());
        source->SetOutputOrigin(representation->getOrigin());
        source->SetOutputDirection(representation->getDirection());
        // The source wants a number of voxels, whereas the descriptor stores a physical extent, so
        // the size is taken from the image region it computes. Passing its own origin and
        // direction keeps that region on the same grid as the three settings above.
        source->SetSize(representation->getRepresentedLocalImageRegion(representation->getOrigin(), representation->getDirection()).GetSize());
        source->SetNumberOfIterations(m_NumberOfIterations);
        source->SetStopValue(m_StopValue);
        // The output object exists before the update and is filled by it. Holding it in a smart
        // pointer and then disconnecting it lets the field outlive the source, which ends with
        // this method.
        typename FieldType::Pointer field = source->GetOutput();
        source->Update();
        field->DisconnectPipeline();

        auto transform = Superclass::TransformType::New();
        transform->SetDisplacementField(field);
        applyNullSettings<VInputDimensions, VOutputDimensions>(*this, *transform);
        return transform;
      }

      template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
      void FieldByModelInversionFunctor<VInputDimensions, VOutputDimensions>::PrintSelf(std::ostream &os, itk::Indent indent) const
      {
        Superclass::PrintSelf(os, indent);
        os << indent << "Number of iterations: " << m_NumberOfIterations << std::endl;
        os << indent << "Stop value: " << m_StopValue << std::endl;
        os << indent << "Transform model: ";
        // The model is tested because printing has to work for a functor without one too.
        if (m_TransformModel.IsNotNull())
          m_TransformModel->Print(os);
        else
          os << "(null)";
        os << std::endl;
      }

      // The method bodies are in this source file, so these lines decide which dimension pairs
      // other sources can link against.
      template class FieldByModelInversionFunctor<2, 2>;
      template class FieldByModelInversionFunctor<3, 3>;
    } // namespace functors
  } // namespace core
} // namespace orv
