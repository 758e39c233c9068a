#ifndef ORVLAZYREGISTRATIONKERNEL_H
#define ORVLAZYREGISTRATIONKERNEL_H

#include "orvregistrationkernel.h"
#include "orvtransformgenerationfunctor.h"

#include <mutex>

namespace orv
{
  namespace core
  {
    /** How a loader gives a lazy kernel the functor that generates its transform. */
    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    class LazyRegistrationKernelInterface
    {
    public:
      using TransformGenerationFunctorType = functors::TransformGenerationFunctor<VInputDimensions, VOutputDimensions>;

      /** Throws for a null functor. */
      virtual void setTransformFunctor(const TransformGenerationFunctorType *functor) = 0;
      /** The functor; the caller does not own it. */
      virtual const TransformGenerationFunctorType *getTransformFunctor() const = 0;

    protected:
      ~LazyRegistrationKernelInterface() = default;
    };

    /** A kernel whose transform its functor generates once, when a point is first mapped, the kernel
     *  precomputed or its model asked for; until then the field is neither read nor computed. The
     *  generation runs under the kernel's preparation lock, so concurrent first uses generate once. */
    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    class LazyRegistrationKernel : public RegistrationKernel<VInputDimensions, VOutputDimensions>,
                                   public LazyRegistrationKernelInterface<VInputDimensions, VOutputDimensions>
    {
    public:
      using Self = LazyRegistrationKernel;
      using Superclass = RegistrationKernel<VInputDimensions, VOutputDimensions>;
      using Pointer = itk::SmartPointer<Self>;
      using ConstPointer = itk::SmartPointer<const Self>;

      itkNewMacro(Self);
      itkTypeMacro(LazyRegistrationKernel, RegistrationKernel);

      using typename Superclass::TransformType;
      using typename Superclass::NullVectorType;
      using typename Superclass::RepresentationDescriptorConstPointer;
      using TransformGenerationFunctorType = functors::TransformGenerationFunctor<VInputDimensions, VOutputDimensions>;

      void setTransformFunctor(const TransformGenerationFunctorType *functor) override;
      const TransformGenerationFunctorType *getTransformFunctor() const override { return m_GenerationFunctor.GetPointer(); }

      /** Generates the transform when it is missing; false without a functor, or when the functor
       *  gives none (the next call tries again). */
      bool checkAndPrepareTransform() const override;
      /** Generates the transform when it is missing; throws when that fails. */
      const TransformType *getTransformModel() const override;
      /** Whether the transform has been generated; never generates. */
      bool hasTransform() const override;

      /** The functor's field grid (null without functor); never generates. */
      RepresentationDescriptorConstPointer getLargestPossibleRepresentation() const override;
      bool usesNullVector() const override;
      NullVectorType getNullVector() const override;

    protected:
      LazyRegistrationKernel() = default;
      ~LazyRegistrationKernel() override = default;

      /** A lazy kernel sharing the transform (when generated) and the functor. */
      itk::LightObject::Pointer InternalClone() const override;
      void PrintSelf(std::ostream &os, itk::Indent indent) const override;

    private:
      /** The transform, generated when missing; null when it cannot be. */
      const TransformType *preparedTransform() const;
      /** The transform as it is, read under the preparation lock; never generates. */
      typename TransformType::Pointer currentTransform() const;

      mutable typename TransformType::Pointer m_TransformModel;
      typename TransformGenerationFunctorType::ConstPointer m_GenerationFunctor;
      mutable std::mutex m_PreparationMutex;
      mutable std::mutex m_FunctorMutex;
    };
  } // namespace core
} // namespace orv

#include "orvlazyregistrationkernel.hxx"

#endif
