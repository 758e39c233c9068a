/*
 * Generates the transform of a kernel on first demand and then keeps it. preparedTransform does
 * the work; checkAndPrepareTransform and getTransformModel pass on its result and differ in
 * reporting a missing one, by false or by an exception. Questions about the grid and the null
 * vector go to the functor, and hasTransform, cloning and printing read the transform through
 * currentTransform, so none of them starts a generation. One mutex guards the transform, the other
 * keeps the functor from being replaced while it generates.
 */
#ifndef ORVLAZYREGISTRATIONKERNEL_HXX
#define ORVLAZYREGISTRATIONKERNEL_HXX

#include "orvlazyregistrationkernel.h"

namespace orv
{
  namespace core
  {
    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    void LazyRegistrationKernel<VInputDimensions, VOutputDimensions>::setTransformFunctor(const TransformGenerationFunctorType *functor)
    {
      // Refused before the lock is taken, so a functor that is already set stays in place after
      // the exception.
      if (functor == nullptr)
        orvExceptionInstanceMacro(ExceptionObject, "Error. Cannot set functor. Functor points to NULL.");
      // Waits for a running generation, which holds this lock while it uses the functor. A functor
      // set after the transform exists does not change that transform, as the stored one is not
      // reset.
      std::lock_guard<std::mutex> lock(m_FunctorMutex);
      m_GenerationFunctor = functor;
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    const typename LazyRegistrationKernel<VInputDimensions, VOutputDimensions>::TransformType *
    LazyRegistrationKernel<VInputDimensions, VOutputDimensions>::preparedTransform() const
    {
      // Held through the whole generation: a second thread waits here and then finds the finished
      // transform in the test below. The mutex is not recursive, so a functor that called back
      // into this kernel for its transform would deadlock.
      std::lock_guard<std::mutex> preparation(m_PreparationMutex);
      if (m_TransformModel.IsNotNull())
        return m_TransformModel.GetPointer();
      // Always preparation lock, then functor lock; setTransformFunctor takes the functor lock alone.
      std::lock_guard<std::mutex> functorLock(m_FunctorMutex);
      if (m_GenerationFunctor.IsNull())
        return nullptr;
      orvLogInfoSignatureMacro("Lazy field kernel needs to generate the field");
      typename TransformType::Pointer generated = m_GenerationFunctor->generateTransform().GetPointer();
      // m_TransformModel is still null here, which is what makes the next call try again. The same
      // holds when generateTransform throws, and the guards release both locks in either case.
      if (generated.IsNull())
        return nullptr;
      m_TransformModel = generated;
      orvLogInfoSignatureMacro("Lazy field kernel has generated the field");
      return m_TransformModel.GetPointer();
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    typename LazyRegistrationKernel<VInputDimensions, VOutputDimensions>::TransformType::Pointer
    LazyRegistrationKernel<VInputDimensions, VOutputDimensions>::currentTransform() const
    {
      std::lock_guard<std::mutex> preparation(m_PreparationMutex);
      // The smart pointer is copied under the lock, so the caller holds its own reference. While
      // another thread generates, this call waits until that is done.
      return m_TransformModel;
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    bool LazyRegistrationKernel<VInputDimensions, VOutputDimensions>::checkAndPrepareTransform() const
    {
      // The first successful call bears the full cost of the generation; later ones only take the
      // lock and test the pointer.
      return this->preparedTransform() != nullptr;
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    const typename LazyRegistrationKernel<VInputDimensions, VOutputDimensions>::TransformType *
    LazyRegistrationKernel<VInputDimensions, VOutputDimensions>::getTransformModel() const
    {
      // Once generated, the transform is never replaced: the pointer stays valid while the kernel lives.
      const TransformType *transform = this->preparedTransform();
      // Covers both a missing functor and a functor that gave no transform; an exception thrown by
      // the functor itself passes through unchanged.
      if (transform == nullptr)
        orvExceptionInstanceMacro(ExceptionObject, "Error. Cannot return field. checkAndPrepareField() failed.");
      return transform;
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    bool LazyRegistrationKernel<VInputDimensions, VOutputDimensions>::hasTransform() const
    {
      return this->currentTransform().IsNotNull();
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    typename LazyRegistrationKernel<VInputDimensions, VOutputDimensions>::RepresentationDescriptorConstPointer
    LazyRegistrationKernel<VInputDimensions, VOutputDimensions>::getLargestPossibleRepresentation() const
    {
      if (m_GenerationFunctor.IsNull())
        return nullptr;
      // The grid is known from the functor alone, so it can be asked for before the field exists.
      return m_GenerationFunctor->getInFieldRepresentation();
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    bool LazyRegistrationKernel<VInputDimensions, VOutputDimensions>::usesNullVector() const
    {
      return m_GenerationFunctor.IsNotNull() && m_GenerationFunctor->GetNullPointUsage();
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    typename LazyRegistrationKernel<VInputDimensions, VOutputDimensions>::NullVectorType
    LazyRegistrationKernel<VInputDimensions, VOutputDimensions>::getNullVector() const
    {
      // With a functor, its null point is returned as a vector, so (1, 2) as a point becomes (1,
      // 2) as an offset. This happens even if null points are switched off, so usesNullVector
      // tells whether the value counts.
      if (m_GenerationFunctor.IsNull())
        return Superclass::undefinedNullVector();
      return m_GenerationFunctor->GetNullPoint().GetVectorFromOrigin();
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    itk::LightObject::Pointer LazyRegistrationKernel<VInputDimensions, VOutputDimensions>::InternalClone() const
    {
      // Always a plain lazy kernel, also for subclasses: what they add is not carried over.
      typename LazyRegistrationKernel::Pointer clone = LazyRegistrationKernel::New();
      // The transform is shared, not copied. If it has not been generated yet, the clone starts
      // with null and later generates its own from the shared functor, independently of this
      // kernel.
      clone->m_TransformModel = this->currentTransform();
      clone->m_GenerationFunctor = m_GenerationFunctor;
      // The returned smart pointer takes its own reference before the local one lets go, so the
      // clone survives the return.
      return clone.GetPointer();
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    void LazyRegistrationKernel<VInputDimensions, VOutputDimensions>::PrintSelf(std::ostream &os, itk::Indent indent) const
    {
      Superclass::PrintSelf(os, indent);
      if (m_GenerationFunctor.IsNotNull())
      {
        os << indent << "Generation functor : " << std::endl;
        m_GenerationFunctor->Print(os);
      }
      else
        os << indent << "Generation functor : NULL";
      os << std::endl;
      // Reads the members only: nothing is generated.
      this->printTransformAndNullVector(os, indent, this->currentTransform());
    }
  } // namespace core
} // namespace orv

#endif
