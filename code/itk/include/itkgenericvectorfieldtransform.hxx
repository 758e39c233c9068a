/*
 * Maps points by adding a displacement interpolated from a vector image, the displacement field.
 * The field is the central state: the transform parameters are a view onto its pixels, and the
 * fixed parameters are its size, origin, spacing and direction written out as numbers. Setting a
 * field refreshes both and hands the image to the interpolator. Setting fixed parameters goes the
 * other way: it builds a zero field of that geometry and passes it through the same setter. To
 * restore a transform, set the fixed parameters first, because the parameters must match the size
 * of the existing field. The vector, covariant vector and Jacobian methods here end in an
 * exception.
 */
#ifndef itkgenericvectorfieldtransform_hxx
#define itkgenericvectorfieldtransform_hxx

#include "itkgenericvectorfieldtransform.h"

#include <itkVectorLinearInterpolateImageFunction.h>
#include <vnl/vnl_det.h>

#include "vexoimagefilechecks.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>

namespace itk
{
  template <class TScalar, unsigned int NIn, unsigned int NOut>
  GenericVectorFieldTransform<TScalar, NIn, NOut>::GenericVectorFieldTransform() : Superclass(0)
  {
    // Each of the D axes takes one size, one origin, one spacing and D direction entries, hence D
    // * (D + 3) values. For D = 3 that is 18: sizes at 0-2, origin at 3-5, spacing at 6-8 and the
    // direction matrix row by row at 9-17.
    this->m_FixedParameters.SetSize(Dimension * (Dimension + 3));
    this->m_FixedParameters.Fill(0.0);
    // The default interpolator has no image until SetDisplacementField gives it one. The temporary
    // smart pointer lives to the end of the statement, long enough for the member to take its own
    // reference.
    m_Interpolator = VectorLinearInterpolateImageFunction<DisplacementFieldType, ScalarType>::New().GetPointer();
    // For a floating-point type lowest() is the most negative finite value, while min() would be
    // the smallest positive normal one.
    m_NullPoint.Fill(std::numeric_limits<TScalar>::lowest());
    // The parameters own the helper; it makes them a view onto the field's pixels.
    this->m_Parameters.SetHelper(new ImageVectorOptimizerParametersHelper<TScalar, NOut, NIn>);
  }

  // Takes the line from the caller, so the exception reports where the check failed and not this
  // helper. It ends in a throw on every path, which is why the callers below that have a return
  // type need no return statement.
  template <class TScalar, unsigned int NIn, unsigned int NOut>
  void GenericVectorFieldTransform<TScalar, NIn, NOut>::ThrowError(unsigned int line, const std::string &message) const
  {
    std::ostringstream description;
    description << "itk::ERROR: " << this->GetNameOfClass() << "(" << static_cast<const void *>(this) << "): " << message;
    throw ExceptionObject(__FILE__, line, description.str(), "unknown");
  }

  // Gives one of three results: the point plus its displacement, the null point, or the point
  // unchanged. The field and the interpolator are checked on each call because either can be set
  // to null at any time.
  template <class TScalar, unsigned int NIn, unsigned int NOut>
  typename GenericVectorFieldTransform<TScalar, NIn, NOut>::OutputPointType
  GenericVectorFieldTransform<TScalar, NIn, NOut>::TransformPoint(const InputPointType &point) const
  {
    if (m_DisplacementField.IsNull())
      this->ThrowError(__LINE__, "No displacement field is specified.");
    if (m_Interpolator.IsNull())
      this->ThrowError(__LINE__, "No interpolator is specified.");

    // This test must come before the evaluation, since ITK interpolators do not check bounds when
    // evaluating at an index. Outside the buffer the transform acts as the identity unless
    // m_UseNullPoint is set.
    if (!m_Interpolator->IsInsideBuffer(point))
      return m_UseNullPoint ? m_NullPoint : point;

    typename InterpolatorType::ContinuousIndexType index;
    m_DisplacementField->TransformPhysicalPointToContinuousIndex(point, index);
    const typename InterpolatorType::OutputType displacement = m_Interpolator->EvaluateAtContinuousIndex(index);
    // A pixel may hold the null point as its displacement to mark a place without a mapping. The
    // comparison is exact and needs every axis to agree: with a null point of (-1000, -1000,
    // -1000), a displacement of (-1000, -1000, 0) is still added as a normal shift. A full match
    // returns the null point whatever m_UseNullPoint says, as that flag governs only points
    // outside the buffer.
    bool isNull = true;
    for (unsigned int d = 0; d < Dimension && isNull; ++d)
      isNull = displacement[d] == m_NullPoint[d];
    if (isNull)
      return m_NullPoint;
    OutputPointType result;
    for (unsigned int d = 0; d < Dimension; ++d)
      result[d] = point[d] + displacement[d];
    return result;
  }

  // Overwrites the displacements of the current field. The geometry stays as it is, so a field
  // must already be in place to take any values; without one the accepted size is zero.
  template <class TScalar, unsigned int NIn, unsigned int NOut>
  void GenericVectorFieldTransform<TScalar, NIn, NOut>::SetParameters(const ParametersType &parameters)
  {
    // Passing the transform's own parameters changes nothing here and leaves the modification time
    // alone.
    if (&parameters == &this->m_Parameters)
      return;
    // The view cannot grow or shrink with the input, because its length is fixed by the pixels of
    // the field. The check comes before the copy, so a refused input leaves the field untouched.
    if (parameters.Size() != this->m_Parameters.Size())
    {
      std::ostringstream message;
      message << "Input parameters size (" << parameters.Size() << ") does not match internal size ("
              << this->m_Parameters.Size() << ").";
      this->ThrowError(__LINE__, message.str());
    }
    // Copies into the field's pixels, which the parameters view.
    this->m_Parameters = parameters;
    // The pixels were written through the view, which does not itself tell the transform that its
    // result has changed.
    this->Modified();
  }

  // Replaces the field by a zero one with the given geometry, which discards the present
  // displacements. All checks run before anything is allocated or assigned, so a refused input
  // leaves the transform with its old field. m_FixedParameters is not written here but derived
  // from the new field by SetDisplacementField.
  template <class TScalar, unsigned int NIn, unsigned int NOut>
  void GenericVectorFieldTransform<TScalar, NIn, NOut>::SetFixedParameters(const FixedParametersType &fixed)
  {
    constexpr unsigned int D = Dimension;
    if (fixed.Size() != D * (D + 3))
      this->ThrowError(__LINE__, "The fixed parameters are not the right size.");

    // All zeros is what a transform without field reports (and what its clone is given).
    bool allZero = true;
    // The loop ends at the first value other than zero. A partly zero input goes on to the checks
    // below, where a size of zero is refused.
    for (unsigned int i = 0; i < fixed.Size() && allZero; ++i)
      allZero = fixed[i] == 0.0;
    if (allZero)
    {
      this->SetDisplacementField(nullptr);
      return;
    }

    // The values come from outside: refuse what would cast undefined sizes or allocate without bound.
    typename DisplacementFieldType::SizeType size;
    typename DisplacementFieldType::PointType origin;
    typename DisplacementFieldType::SpacingType spacing;
    typename DisplacementFieldType::DirectionType direction;
    // In floating point: the product of D counts below 2^63 may not fit 64 bits.
    double bytes = static_cast<double>(sizeof(DisplacementVectorType));
    for (unsigned int d = 0; d < D; ++d)
    {
      const double count = fixed[d];
      // Below 2^63: the count must fit an image index.
      if (!(count >= 1.0 && count < 9223372036854775808.0 && count == std::floor(count)))
      {
        std::ostringstream message;
        message << "The fixed parameters give a size of " << count << " on axis " << d << "; sizes are whole numbers of at least 1.";
        this->ThrowError(__LINE__, message.str());
      }
      size[d] = static_cast<SizeValueType>(count);
      // With 24-byte pixels and 256 pixels on each of three axes, this ends at 24 * 256 * 256 *
      // 256 = 402653184 bytes.
      bytes *= count;
      origin[d] = fixed[D + d];
      spacing[d] = fixed[2 * D + d];
      for (unsigned int j = 0; j < D; ++j)
        direction[d][j] = fixed[3 * D + d * D + j];
    }
    // Finiteness is tested ahead of the determinant because a NaN determinant does not compare
    // equal to zero and would get past that test.
    for (unsigned int d = 0; d < D; ++d)
    {
      bool finite = std::isfinite(origin[d]) && std::isfinite(spacing[d]);
      for (unsigned int j = 0; j < D; ++j)
        finite = finite && std::isfinite(direction[d][j]);
      if (!finite || !(spacing[d] > 0.0))
        this->ThrowError(__LINE__, "The fixed parameters give a field geometry that is not finite, or a spacing that is not positive.");
    }
    // The image needs the inverse of the direction to turn physical points into indices, and a
    // singular matrix has none.
    if (vnl_det(direction.GetVnlMatrix()) == 0.0)
      this->ThrowError(__LINE__, "The fixed parameters give a singular direction.");
    if (bytes > static_cast<double>(::vexo::imagefilechecks::PhysicalMemory()))
    {
      std::ostringstream message;
      message << "The fixed parameters give a field of " << bytes << " bytes, more than the machine's memory.";
      this->ThrowError(__LINE__, message.str());
    }

    // Allocate leaves the pixels uninitialised. Filling them with zero makes the new transform the
    // identity until SetParameters or an update writes displacements.
    DisplacementVectorType zero;
    zero.Fill(0.0);
    auto field = DisplacementFieldType::New();
    field->SetOrigin(origin);
    field->SetSpacing(spacing);
    field->SetDirection(direction);
    field->SetRegions(size);
    field->Allocate();
    field->FillBuffer(zero);
    this->SetDisplacementField(field);
  }

  // Keeps the interpolator, the parameter view and the fixed parameters in step with the field.
  // Null is accepted and detaches all three, after which TransformPoint throws.
  template <class TScalar, unsigned int NIn, unsigned int NOut>
  void GenericVectorFieldTransform<TScalar, NIn, NOut>::SetDisplacementField(DisplacementFieldType *field)
  {
    if (m_DisplacementField != field)
    {
      m_DisplacementField = field;
      this->Modified();
      // Read after Modified(), so the stored time is the one that belongs to this change of field.
      m_DisplacementFieldSetTime = this->GetMTime();
      if (m_Interpolator.IsNotNull())
        m_Interpolator->SetInputImage(field);
      // The helper installed in the constructor points the parameters at the pixels of the new
      // field, so no displacement is copied.
      this->m_Parameters.SetParametersObject(field);
      if (field == nullptr)
        this->m_Parameters.SetSize(0); // the view must not outlive the field's pixels
    }
    // Done even when the pointer is the same, so that handing in the same image again picks up a
    // geometry that was edited in place.
    this->SetFixedParametersFromDisplacementField();
  }

  // The interpolator and the field can be set in either order: whichever comes second connects the
  // two. Null is accepted, but TransformPoint then throws.
  template <class TScalar, unsigned int NIn, unsigned int NOut>
  void GenericVectorFieldTransform<TScalar, NIn, NOut>::SetInterpolator(InterpolatorType *interpolator)
  {
    if (m_Interpolator == interpolator)
      return;
    m_Interpolator = interpolator;
    this->Modified();
    if (m_Interpolator.IsNotNull() && m_DisplacementField.IsNotNull())
      m_Interpolator->SetInputImage(m_DisplacementField);
  }

  // Changes the value that TransformPoint compares displacements with. Pixels marked with the
  // earlier null point are not rewritten, so they count as ordinary displacements from then on.
  template <class TScalar, unsigned int NIn, unsigned int NOut>
  void GenericVectorFieldTransform<TScalar, NIn, NOut>::SetNullPoint(const NullPointType &point)
  {
    bool same = true;
    for (unsigned int d = 0; d < Dimension && same; ++d)
      same = point[d] == m_NullPoint[d];
    if (same)
      return;
    m_NullPoint = point;
    this->Modified();
  }

  // Chooses between the null point and the unchanged input for points outside the buffer.
  template <class TScalar, unsigned int NIn, unsigned int NOut>
  void GenericVectorFieldTransform<TScalar, NIn, NOut>::SetUseNullPoint(bool use)
  {
    if (m_UseNullPoint == use)
      return;
    m_UseNullPoint = use;
    this->Modified();
  }

  // Derives the numbers from the field in the layout that SetFixedParameters reads, so passing
  // them to another transform recreates the geometry there, with zero displacements. For D = 3,
  // direction[1][2] goes to 9 + 1 * 3 + 2 = 14. The method is const yet writes m_FixedParameters,
  // as it only brings a derived value up to date.
  template <class TScalar, unsigned int NIn, unsigned int NOut>
  void GenericVectorFieldTransform<TScalar, NIn, NOut>::SetFixedParametersFromDisplacementField() const
  {
    constexpr unsigned int D = Dimension;
    if (this->m_FixedParameters.Size() != D * (D + 3))
      this->m_FixedParameters.SetSize(D * (D + 3));
    if (m_DisplacementField.IsNull())
    {
      this->m_FixedParameters.Fill(0.0);
      return;
    }
    const auto size = m_DisplacementField->GetLargestPossibleRegion().GetSize();
    const auto &origin = m_DisplacementField->GetOrigin();
    const auto &spacing = m_DisplacementField->GetSpacing();
    const auto &direction = m_DisplacementField->GetDirection();
    for (unsigned int d = 0; d < D; ++d)
    {
      this->m_FixedParameters[d] = static_cast<FixedParametersValueType>(size[d]);
      this->m_FixedParameters[D + d] = origin[d];
      this->m_FixedParameters[2 * D + d] = spacing[d];
      for (unsigned int j = 0; j < D; ++j)
        this->m_FixedParameters[3 * D + d * D + j] = direction[d][j];
    }
  }

  // Adds nothing to the superclass's step. As the parameters view the pixels, values written to
  // them in place change the field directly.
  template <class TScalar, unsigned int NIn, unsigned int NOut>
  void GenericVectorFieldTransform<TScalar, NIn, NOut>::UpdateTransformParameters(const DerivativeType &update,
                                                                                  ParametersValueType factor)
  {
    Superclass::UpdateTransformParameters(update, factor);
  }

  // The displacement varies from place to place, so a vector without its point has no single
  // image. This holds for the two overloads that follow too.
  template <class TScalar, unsigned int NIn, unsigned int NOut>
  typename GenericVectorFieldTransform<TScalar, NIn, NOut>::OutputVectorType
  GenericVectorFieldTransform<TScalar, NIn, NOut>::TransformVector(const InputVectorType &) const
  {
    this->ThrowError(__LINE__, "TransformVector(Vector) unimplemented, use TransformVector(Vector,Point)");
  }

  template <class TScalar, unsigned int NIn, unsigned int NOut>
  typename GenericVectorFieldTransform<TScalar, NIn, NOut>::OutputVnlVectorType
  GenericVectorFieldTransform<TScalar, NIn, NOut>::TransformVector(const InputVnlVectorType &) const
  {
    this->ThrowError(__LINE__, "TransformVector(Vector) unimplemented, use TransformVector(Vector,Point)");
  }

  template <class TScalar, unsigned int NIn, unsigned int NOut>
  typename GenericVectorFieldTransform<TScalar, NIn, NOut>::OutputVectorPixelType
  GenericVectorFieldTransform<TScalar, NIn, NOut>::TransformVector(const InputVectorPixelType &) const
  {
    this->ThrowError(__LINE__, "TransformVector(Vector) unimplemented, use TransformVector(Vector,Point)");
  }

  // A covariant vector depends on the local derivative of the mapping, so it cannot be transformed
  // without a point either.
  template <class TScalar, unsigned int NIn, unsigned int NOut>
  typename GenericVectorFieldTransform<TScalar, NIn, NOut>::OutputCovariantVectorType
  GenericVectorFieldTransform<TScalar, NIn, NOut>::TransformCovariantVector(const InputCovariantVectorType &) const
  {
    this->ThrowError(__LINE__, "TransformCovariantVector(CovariantVector) unimplemented, use TransformCovariantVector(CovariantVector,Point)");
  }

  template <class TScalar, unsigned int NIn, unsigned int NOut>
  typename GenericVectorFieldTransform<TScalar, NIn, NOut>::OutputVectorPixelType
  GenericVectorFieldTransform<TScalar, NIn, NOut>::TransformCovariantVector(const InputVectorPixelType &) const
  {
    this->ThrowError(__LINE__, "TransformCovariantVector(CovariantVector) unimplemented, use TransformCovariantVector(CovariantVector,Point)");
  }

  // Throws before the matrix is touched, so a caller that catches the exception finds its argument
  // unchanged.
  template <class TScalar, unsigned int NIn, unsigned int NOut>
  void GenericVectorFieldTransform<TScalar, NIn, NOut>::ComputeJacobianWithRespectToParameters(const InputPointType &,
                                                                                              JacobianType &) const
  {
    this->ThrowError(__LINE__, "ComputeJacobianWithRespectToParameters unimplemented");
  }

  template <class TScalar, unsigned int NIn, unsigned int NOut>
  void GenericVectorFieldTransform<TScalar, NIn, NOut>::ComputeJacobianWithRespectToParameters(const IndexType &,
                                                                                              JacobianType &) const
  {
    this->ThrowError(__LINE__, "ComputeJacobianWithRespectToParameters unimplemented");
  }

  template <class TScalar, unsigned int NIn, unsigned int NOut>
  void GenericVectorFieldTransform<TScalar, NIn, NOut>::ComputeJacobianWithRespectToPosition(const InputPointType &,
                                                                                            JacobianPositionType &) const
  {
    this->ThrowError(__LINE__, "ComputeJacobianWithRespectToPosition unimplemented");
  }

  // The local matrix selects the overload for the fixed-size type, and the exception comes from
  // there. The caller's matrix is not written.
  template <class TScalar, unsigned int NIn, unsigned int NOut>
  void GenericVectorFieldTransform<TScalar, NIn, NOut>::ComputeJacobianWithRespectToPosition(const InputPointType &point,
                                                                                            JacobianType &) const
  {
    JacobianPositionType jacobian;
    this->ComputeJacobianWithRespectToPosition(point, jacobian);
  }

  template <class TScalar, unsigned int NIn, unsigned int NOut>
  void GenericVectorFieldTransform<TScalar, NIn, NOut>::ComputeJacobianWithRespectToPosition(const IndexType &,
                                                                                            JacobianType &) const
  {
    this->ThrowError(__LINE__, "ComputeJacobianWithRespectToPosition unimplemented");
  }

  template <class TScalar, unsigned int NIn, unsigned int NOut>
  void GenericVectorFieldTransform<TScalar, NIn, NOut>::ComputeInverseJacobianWithRespectToPosition(
    const InputPointType &, InverseJacobianPositionType &) const
  {
    this->ThrowError(__LINE__, "ComputeInverseJacobianWithRespectToPosition unimplemented");
  }

  // Reaches the exception through the fixed-size overload, in the same way as the forward Jacobian
  // above.
  template <class TScalar, unsigned int NIn, unsigned int NOut>
  void GenericVectorFieldTransform<TScalar, NIn, NOut>::ComputeInverseJacobianWithRespectToPosition(
    const InputPointType &point, JacobianType &) const
  {
    InverseJacobianPositionType jacobian;
    this->ComputeInverseJacobianWithRespectToPosition(point, jacobian);
  }

  template <class TScalar, unsigned int NIn, unsigned int NOut>
  void GenericVectorFieldTransform<TScalar, NIn, NOut>::GetInverseJacobianOfForwardFieldWithRespectToPosition(
    const InputPointType &, JacobianType &) const
  {
    this->ThrowError(__LINE__, "GetInverseJacobianOfForwardFieldWithRespectToPosition unimplemented");
  }

  template <class TScalar, unsigned int NIn, unsigned int NOut>
  void GenericVectorFieldTransform<TScalar, NIn, NOut>::GetInverseJacobianOfForwardFieldWithRespectToPosition(
    const IndexType &, JacobianType &) const
  {
    this->ThrowError(__LINE__, "GetInverseJacobianOfForwardFieldWithRespectToPosition unimplemented");
  }

  // Tests both pointers before printing, so a transform without a field or an interpolator can
  // still be printed.
  template <class TScalar, unsigned int NIn, unsigned int NOut>
  void GenericVectorFieldTransform<TScalar, NIn, NOut>::PrintSelf(std::ostream &os, Indent indent) const
  {
    Superclass::PrintSelf(os, indent);
    os << indent << "Interpolator: " << std::endl;
    os << indent << indent;
    if (m_Interpolator.IsNotNull())
      m_Interpolator->Print(os);
    else
      os << "(null)";
    os << std::endl;
    os << indent << "UseNullPoint: " << m_UseNullPoint << std::endl;
    os << indent << "NullPoint: " << m_NullPoint << std::endl;
    if (m_DisplacementField.IsNotNull())
    {
      os << indent << "Displacement Field: " << std::endl;
      os << indent << indent;
      m_DisplacementField->Print(os);
    }
    else
      os << "Displacement field not set.";
    os << std::endl;
  }
} // namespace itk

#endif
