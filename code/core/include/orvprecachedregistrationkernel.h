#ifndef ORVPRECACHEDREGISTRATIONKERNEL_H
#define ORVPRECACHEDREGISTRATIONKERNEL_H

#include "orvregistrationkernel.h"

namespace orv
{
  namespace core
  {
    /** How a loader gives a precached kernel its transform. */
    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    class PreCachedRegistrationKernelInterface
    {
    public:
      using TransformType = itk::Transform<double, VInputDimensions, VOutputDimensions>;

      /** Replaces the model; null empties the kernel. */
      virtual void setTransformModel(TransformType *transform) = 0;

    protected:
      ~PreCachedRegistrationKernelInterface() = default;
    };

    /** A kernel around a transform that exists already: a matrix model, a field read at once, an
     *  analytic inverse. The model is set while the kernel is built, before it is shared. */
    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    class PreCachedRegistrationKernel : public RegistrationKernel<VInputDimensions, VOutputDimensions>,
                                        public PreCachedRegistrationKernelInterface<VInputDimensions, VOutputDimensions>
    {
    public:
      using Self = PreCachedRegistrationKernel;
      using Superclass = RegistrationKernel<VInputDimensions, VOutputDimensions>;
      using Pointer = itk::SmartPointer<Self>;
      using ConstPointer = itk::SmartPointer<const Self>;

      itkNewMacro(Self);
      itkTypeMacro(PreCachedRegistrationKernel, RegistrationKernel);

      using typename Superclass::TransformType;
      using typename Superclass::NullVectorType;
      using typename Superclass::RepresentationDescriptorConstPointer;

      void setTransformModel(TransformType *transform) override { m_TransformModel = transform; }
      const TransformType *getTransformModel() const override { return m_TransformModel.GetPointer(); }
      bool hasTransform() const override { return m_TransformModel.IsNotNull(); }
      bool checkAndPrepareTransform() const override { return m_TransformModel.IsNotNull(); }

      /** The grid of a field model; null (unlimited) for other models. Throws without a model. */
      RepresentationDescriptorConstPointer getLargestPossibleRepresentation() const override;
      bool usesNullVector() const override;
      NullVectorType getNullVector() const override;

    protected:
      PreCachedRegistrationKernel() = default;
      ~PreCachedRegistrationKernel() override = default;

      /** Shares the model with the clone. */
      itk::LightObject::Pointer InternalClone() const override;
      void PrintSelf(std::ostream &os, itk::Indent indent) const override;

    private:
      typename TransformType::Pointer m_TransformModel;
    };
  } // namespace core
} // namespace orv

#include "orvprecachedregistrationkernel.hxx"

#endif
