#ifndef itkgenericvectorfieldtransform_h
#define itkgenericvectorfieldtransform_h

#include <itkImage.h>
#include <itkImageVectorOptimizerParametersHelper.h>
#include <itkTransform.h>
#include <itkVectorInterpolateImageFunction.h>

namespace itk
{
  /** \class GenericVectorFieldTransform
   * \brief A dense displacement field as a transform, with a null point for places that have no image.
   *
   * A point inside the field is moved by the interpolated vector there. The null point marks what
   * cannot be mapped: a field vector equal to it makes the point map to the null point, and a point
   * outside the field maps to it when the null point is in use (otherwise to itself). The parameters
   * are a view onto the field's pixels. Jacobians and the transformation of vectors and tensors are
   * not supported.
   */
  template <class TScalar, unsigned int NInputDimensions, unsigned int NOutputDimensions>
  class ITK_TEMPLATE_EXPORT GenericVectorFieldTransform : public Transform<TScalar, NInputDimensions, NOutputDimensions>
  {
    static_assert(NInputDimensions == NOutputDimensions, "a displacement field maps a space into itself");

  public:
    ITK_DISALLOW_COPY_AND_MOVE(GenericVectorFieldTransform);

    using Self = GenericVectorFieldTransform;
    using Superclass = Transform<TScalar, NInputDimensions, NOutputDimensions>;
    using Pointer = SmartPointer<Self>;
    using ConstPointer = SmartPointer<const Self>;

    itkNewMacro(Self);
    itkTypeMacro(GenericVectorFieldTransform, Transform);

    static constexpr unsigned int Dimension = NInputDimensions;

    using typename Superclass::ScalarType;
    using typename Superclass::ParametersType;
    using typename Superclass::ParametersValueType;
    using typename Superclass::FixedParametersType;
    using typename Superclass::FixedParametersValueType;
    using typename Superclass::NumberOfParametersType;
    using typename Superclass::DerivativeType;
    using typename Superclass::JacobianType;
    using typename Superclass::JacobianPositionType;
    using typename Superclass::InverseJacobianPositionType;
    using typename Superclass::InputPointType;
    using typename Superclass::OutputPointType;
    using typename Superclass::InputVectorType;
    using typename Superclass::OutputVectorType;
    using typename Superclass::InputVnlVectorType;
    using typename Superclass::OutputVnlVectorType;
    using typename Superclass::InputCovariantVectorType;
    using typename Superclass::OutputCovariantVectorType;
    using typename Superclass::InputVectorPixelType;
    using typename Superclass::OutputVectorPixelType;
    using typename Superclass::TransformCategoryEnum;

    using DisplacementVectorType = Vector<TScalar, NOutputDimensions>;
    using DisplacementFieldType = Image<DisplacementVectorType, NInputDimensions>;
    using DisplacementFieldPointer = typename DisplacementFieldType::Pointer;
    using DisplacementFieldConstPointer = typename DisplacementFieldType::ConstPointer;
    using IndexType = typename DisplacementFieldType::IndexType;
    using InterpolatorType = VectorInterpolateImageFunction<DisplacementFieldType, ScalarType>;
    using InterpolatorPointer = typename InterpolatorType::Pointer;
    using NullPointType = OutputPointType;

    void SetParameters(const ParametersType &parameters) override;
    /** Size, origin, spacing and direction of a new zero field (D (D + 3) values). */
    void SetFixedParameters(const FixedParametersType &fixedParameters) override;

    TransformCategoryEnum GetTransformCategory() const override { return TransformCategoryEnum::DisplacementField; }

    OutputPointType TransformPoint(const InputPointType &point) const override;

    // The forms with a point stay ITK's; they rest on the Jacobians, which throw.
    using Superclass::TransformVector;
    using Superclass::TransformCovariantVector;
    OutputVectorType TransformVector(const InputVectorType &) const override;
    OutputVnlVectorType TransformVector(const InputVnlVectorType &) const override;
    OutputVectorPixelType TransformVector(const InputVectorPixelType &) const override;
    OutputCovariantVectorType TransformCovariantVector(const InputCovariantVectorType &) const override;
    OutputVectorPixelType TransformCovariantVector(const InputVectorPixelType &) const override;

    void UpdateTransformParameters(const DerivativeType &update, ParametersValueType factor = 1.0) override;

    NumberOfParametersType GetNumberOfLocalParameters() const override { return Dimension; }

    void ComputeJacobianWithRespectToParameters(const InputPointType &, JacobianType &) const override;
    void ComputeJacobianWithRespectToPosition(const InputPointType &, JacobianPositionType &) const override;
    void ComputeJacobianWithRespectToPosition(const InputPointType &point, JacobianType &jacobian) const override;
    void ComputeInverseJacobianWithRespectToPosition(const InputPointType &, InverseJacobianPositionType &) const override;
    void ComputeInverseJacobianWithRespectToPosition(const InputPointType &point, JacobianType &jacobian) const override;

    /** Stores the field (a view for the parameters) and derives the fixed parameters from it; null
     *  clears the field, the parameters and the fixed parameters. */
    virtual void SetDisplacementField(DisplacementFieldType *field);
    virtual const DisplacementFieldType *GetDisplacementField() const { return m_DisplacementField.GetPointer(); }
    virtual DisplacementFieldType *GetModifiableDisplacementField() { return m_DisplacementField.GetPointer(); }
    virtual DisplacementFieldType *GetDisplacementField() { return m_DisplacementField.GetPointer(); }

    virtual void SetInterpolator(InterpolatorType *interpolator);
    virtual const InterpolatorType *GetInterpolator() const { return m_Interpolator.GetPointer(); }
    virtual InterpolatorType *GetModifiableInterpolator() { return m_Interpolator.GetPointer(); }
    virtual InterpolatorType *GetInterpolator() { return m_Interpolator.GetPointer(); }

    virtual const ModifiedTimeType &GetDisplacementFieldSetTime() const { return m_DisplacementFieldSetTime; }

    virtual void ComputeJacobianWithRespectToParameters(const IndexType &, JacobianType &) const;
    virtual void ComputeJacobianWithRespectToPosition(const IndexType &, JacobianType &) const;
    virtual void GetInverseJacobianOfForwardFieldWithRespectToPosition(const InputPointType &, JacobianType &) const;
    virtual void GetInverseJacobianOfForwardFieldWithRespectToPosition(const IndexType &, JacobianType &) const;

    virtual void SetNullPoint(const NullPointType &point);
    virtual NullPointType GetNullPoint() const { return m_NullPoint; }
    virtual void SetUseNullPoint(bool use);
    virtual bool GetUseNullPoint() const { return m_UseNullPoint; }
    virtual void UseNullPointOn() { this->SetUseNullPoint(true); }
    virtual void UseNullPointOff() { this->SetUseNullPoint(false); }

    /** The fixed parameters from the field: size, origin, spacing, direction (row by row). */
    virtual void SetFixedParametersFromDisplacementField() const;

  protected:
    GenericVectorFieldTransform();
    ~GenericVectorFieldTransform() override = default;
    void PrintSelf(std::ostream &os, Indent indent) const override;

  private:
    /** Throws in ITK's error form: "itk::ERROR: " + class + "(" + address + "): " + message. */
    [[noreturn]] void ThrowError(unsigned int line, const std::string &message) const;

    DisplacementFieldPointer m_DisplacementField;
    InterpolatorPointer m_Interpolator;
    ModifiedTimeType m_DisplacementFieldSetTime = 0;
    NullPointType m_NullPoint;
    bool m_UseNullPoint = false;
  };
} // namespace itk

#ifndef ITK_MANUAL_INSTANTIATION
#  include "itkgenericvectorfieldtransform.hxx"
#endif

#endif
