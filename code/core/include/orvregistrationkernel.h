#ifndef ORVREGISTRATIONKERNEL_H
#define ORVREGISTRATIONKERNEL_H

#include "orvexceptionmacros.h"
#include "orvregistrationkernelbase.h"

#include <itkMatrix.h>
#include <itkTransform.h>
#include <itkVector.h>

#include <string>

namespace orv
{
  namespace core
  {
    /** Base of the kernels that map through an ITK transform (precached, lazy and inverting). A
     *  kernel may use a null vector: a mapped point equal to it has no valid image. */
    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    class RegistrationKernel : public RegistrationKernelBase<VInputDimensions, VOutputDimensions>
    {
      static_assert(VInputDimensions == VOutputDimensions, "transform-backed kernels map a space of one dimension");

    public:
      using Self = RegistrationKernel;
      using Superclass = RegistrationKernelBase<VInputDimensions, VOutputDimensions>;
      using Pointer = itk::SmartPointer<Self>;
      using ConstPointer = itk::SmartPointer<const Self>;

      itkTypeMacro(RegistrationKernel, RegistrationKernelBase);

      using typename Superclass::InputPointType;
      using typename Superclass::OutputPointType;
      using typename Superclass::RepresentationDescriptorType;
      using typename Superclass::RepresentationDescriptorConstPointer;

      using TransformType = itk::Transform<double, VInputDimensions, VOutputDimensions>;
      using MatrixType = itk::Matrix<double, VOutputDimensions, VInputDimensions>;
      using OutputVectorType = itk::Vector<double, VOutputDimensions>;
      using NullVectorType = itk::Vector<double, VOutputDimensions>;

      /** Throws when the transform cannot be prepared (a lazy kernel generates it here). */
      void precomputeKernel() const override;
      /** Maps through the transform; false when the result equals the null vector in use. */
      bool doMapPoint(const InputPointType &in, OutputPointType &out) const override;

      /** The transform model; the caller does not own it. */
      virtual const TransformType *getTransformModel() const = 0;
      virtual bool hasTransform() const = 0;
      /** The model's class name, or "Unkown" when there is none yet; never generates. */
      virtual std::string getTransformModelName() const;
      /** Matrix and offset of an affine, translation or identity model; false for others or without
       *  a model (a lazy kernel is not generated for this). */
      virtual bool getAffineMatrixAndOffset(MatrixType &matrix, OutputVectorType &offset) const;
      virtual NullVectorType getNullVector() const = 0;
      virtual bool usesNullVector() const = 0;
      /** Whether the transform is ready, generating it where the kernel can. */
      virtual bool checkAndPrepareTransform() const = 0;

    protected:
      RegistrationKernel() = default;
      ~RegistrationKernel() override = default;

      /** The null vector of a kernel that has none: no ordinary point matches it. */
      static NullVectorType undefinedNullVector();

      /** The lines "Transform : " (with the model's print-out or NULL), "Use null vector: " and
       *  "Null vector: " of the print-outs of the transform-backed kernels. */
      void printTransformAndNullVector(std::ostream &os, itk::Indent indent, const TransformType *transform) const;
    };
  } // namespace core
} // namespace orv

#include "orvregistrationkernel.hxx"

#endif
