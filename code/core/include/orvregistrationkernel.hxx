/*
 * Maps points through whatever transform a derived kernel supplies and describes that transform.
 * Mapping first has the derived kernel prepare its transform, then applies it and compares the
 * result with the null vector, if one is in use. The descriptive methods ask hasTransform before
 * they touch the model, so they answer for an unprepared kernel without preparing it.
 */
#ifndef ORVREGISTRATIONKERNEL_HXX
#define ORVREGISTRATIONKERNEL_HXX

#include "orvregistrationkernel.h"

#include <itkIdentityTransform.h>
#include <itkMatrixOffsetTransformBase.h>
#include <itkTranslationTransform.h>

#include <limits>

namespace orv
{
  namespace core
  {
    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    void RegistrationKernel<VInputDimensions, VOutputDimensions>::precomputeKernel() const
    {
      // Preparation is left to the derived kernel; a precached one merely reports whether a model
      // is set, so an empty one throws here.
      if (!this->checkAndPrepareTransform())
        orvExceptionInstanceMacro(ExceptionObject, "Error. Cannot precompute kernel/field.");
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    bool RegistrationKernel<VInputDimensions, VOutputDimensions>::doMapPoint(const InputPointType &in, OutputPointType &out) const
    {
      // Must precede getTransformModel, whose result is dereferenced below and is null in an empty
      // precached kernel. It also means that mapping works without an earlier precomputeKernel
      // call.
      if (!this->checkAndPrepareTransform())
        orvExceptionInstanceMacro(ExceptionObject, "Error. Transform is not ready and cannot be prepared. Unable to map point.");
      out = this->getTransformModel()->TransformPoint(in);
      if (!this->usesNullVector())
        return true;
      // The field transform answers a point it cannot map with its null point.
      const NullVectorType nullVector = this->getNullVector();
      // One differing component is enough for a valid image: with null vector (0, 0, 0), the
      // result (0, 0, 5) returns true and only (0, 0, 0) returns false. The comparison is exact,
      // without tolerance. On false, `out` still holds the null vector; Registration overwrites it
      // with zeros.
      for (unsigned int i = 0; i < VOutputDimensions; ++i)
        if (out[i] != nullVector[i])
          return true;
      return false;
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    std::string RegistrationKernel<VInputDimensions, VOutputDimensions>::getTransformModelName() const
    {
      if (!this->hasTransform())
        return "Unkown";
      const TransformType *model = this->getTransformModel();
      return model != nullptr ? model->GetNameOfClass() : "Unkown";
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    bool RegistrationKernel<VInputDimensions, VOutputDimensions>::getAffineMatrixAndOffset(MatrixType &matrix,
                                                                                           OutputVectorType &offset) const
    {
      // `matrix` and `offset` are written only in the three matching branches below, so a false
      // result leaves the caller's values as they were.
      if (!this->hasTransform())
        return false;
      const TransformType *model = this->getTransformModel();
      if (model == nullptr)
        return false;
      using AffineBase = itk::MatrixOffsetTransformBase<double, VInputDimensions, VOutputDimensions>;
      using Translation = itk::TranslationTransform<double, VInputDimensions>;
      using Identity = itk::IdentityTransform<double, VInputDimensions>;
      if (const auto *affine = dynamic_cast<const AffineBase *>(model))
      {
        matrix = affine->GetMatrix();
        // The offset, unlike the translation, already includes the centre of the transform, so
        // that image = matrix * point + offset. For example, scaling by 2 about centre 1 without
        // translation gives offset 1 - 2 * 1 = -1, and point 1 stays at 2 * 1 - 1 = 1.
        offset = affine->GetOffset();
        return true;
      }
      if (const auto *translation = dynamic_cast<const Translation *>(model))
      {
        // A translation model has no matrix of its own, so the identity completes the pair.
        matrix.SetIdentity();
        offset = translation->GetOffset();
        return true;
      }
      if (dynamic_cast<const Identity *>(model) != nullptr)
      {
        matrix.SetIdentity();
        offset.Fill(0.0);
        return true;
      }
      return false;
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    typename RegistrationKernel<VInputDimensions, VOutputDimensions>::NullVectorType
    RegistrationKernel<VInputDimensions, VOutputDimensions>::undefinedNullVector()
    {
      NullVectorType vector;
      // lowest() is the most negative finite double; min() would be a tiny positive number close
      // to ordinary coordinates.
      vector.Fill(std::numeric_limits<double>::lowest());
      return vector;
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    void RegistrationKernel<VInputDimensions, VOutputDimensions>::printTransformAndNullVector(std::ostream &os, itk::Indent indent,
                                                                                              const TransformType *transform) const
    {
      // The transform is passed in by the caller, so this method does not request the model
      // itself, and null is an accepted value.
      if (transform != nullptr)
      {
        os << indent << "Transform : " << std::endl;
        transform->Print(os);
      }
      else
        os << indent << "Transform : NULL";
      os << std::endl;
      os << indent << "Use null vector: " << this->usesNullVector() << std::endl;
      os << indent << "Null vector: " << this->getNullVector() << std::endl;
    }
  } // namespace core
} // namespace orv

#endif
