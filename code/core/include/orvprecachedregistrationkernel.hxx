/*
 * Answers the questions of a kernel from a transform model that it holds ready. The model's kind
 * decides each answer: a field transform supplies a grid and a null point, while other models
 * count as unlimited and without a null vector. Nothing is computed on demand, so
 * setTransformModel has to come before mapping or asking for the representation.
 */
#ifndef ORVPRECACHEDREGISTRATIONKERNEL_HXX
#define ORVPRECACHEDREGISTRATIONKERNEL_HXX

#include "orvfielddecomposer.h"
#include "orvprecachedregistrationkernel.h"

#include "itkgenericvectorfieldtransform.h"

namespace orv
{
  namespace core
  {
    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    typename PreCachedRegistrationKernel<VInputDimensions, VOutputDimensions>::RepresentationDescriptorConstPointer
    PreCachedRegistrationKernel<VInputDimensions, VOutputDimensions>::getLargestPossibleRepresentation() const
    {
      // An empty kernel throws here because a null result would read as unlimited;
      // isRepresentationLimited calls this method and throws with it.
      if (m_TransformModel.IsNull())
        orvExceptionStaticMacro(ExceptionObject,
                                "Error. Cannot get representation descriptor in PreCachedTransformPolicy. Transform is not set.");
      typename FieldDecomposer<VInputDimensions, VOutputDimensions>::FieldConstPointer field;
      // A field transform without its field yet has no grid to report.
      if (!FieldDecomposer<VInputDimensions, VOutputDimensions>::decomposeTransform(m_TransformModel, field) || field.IsNull())
        return nullptr;
      // The returned pointer takes its own reference before the temporary descriptor pointer is
      // released.
      return createFieldRepresentation<VInputDimensions>(*field).GetPointer();
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    bool PreCachedRegistrationKernel<VInputDimensions, VOutputDimensions>::usesNullVector() const
    {
      using FieldTransform = itk::GenericVectorFieldTransform<double, VInputDimensions, VOutputDimensions>;
      // The cast of a null model gives null, so an empty kernel answers false instead of failing.
      const auto *field = dynamic_cast<const FieldTransform *>(m_TransformModel.GetPointer());
      return field != nullptr && field->GetUseNullPoint();
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    typename PreCachedRegistrationKernel<VInputDimensions, VOutputDimensions>::NullVectorType
    PreCachedRegistrationKernel<VInputDimensions, VOutputDimensions>::getNullVector() const
    {
      using FieldTransform = itk::GenericVectorFieldTransform<double, VInputDimensions, VOutputDimensions>;
      const auto *field = dynamic_cast<const FieldTransform *>(m_TransformModel.GetPointer());
      if (field == nullptr)
        return Superclass::undefinedNullVector();
      // Returned even when the field does not use its null point, so usesNullVector has to be
      // asked first, as doMapPoint does.
      return field->GetNullPoint().GetVectorFromOrigin();
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    itk::LightObject::Pointer PreCachedRegistrationKernel<VInputDimensions, VOutputDimensions>::InternalClone() const
    {
      Pointer clone = Self::New();
      // Both kernels now refer to one transform object: changing its parameters shows in both,
      // while setTransformModel on one leaves the other alone.
      clone->setTransformModel(m_TransformModel);
      return clone.GetPointer();
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    void PreCachedRegistrationKernel<VInputDimensions, VOutputDimensions>::PrintSelf(std::ostream &os, itk::Indent indent) const
    {
      Superclass::PrintSelf(os, indent);
      this->printTransformAndNullVector(os, indent, m_TransformModel);
    }
  } // namespace core
} // namespace orv

#endif
