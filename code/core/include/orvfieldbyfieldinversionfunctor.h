#ifndef ORVFIELDBYFIELDINVERSIONFUNCTOR_H
#define ORVFIELDBYFIELDINVERSIONFUNCTOR_H

// The inverse of a field kernel, by ITK's iterative inversion of its displacement field. Compiled
// into ORVIO for 2 and 3 dimensions: a user of these templates links ORVIO.

#include "orvaccessormacros.h"
#include "orvregistrationkernel.h"
#include "orvtransformgenerationfunctor.h"

#include <cstdint>

namespace orv
{
  namespace core
  {
    namespace functors
    {
      /** The field inversion proper. */
      template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
      class FieldByFieldInversionFunctorHelper
      {
      public:
        using TransformType = itk::GenericVectorFieldTransform<double, VInputDimensions, VOutputDimensions>;
        using SourceKernelType = RegistrationKernel<VInputDimensions, VOutputDimensions>;
        using RepresentationType = FieldRepresentationDescriptor<VInputDimensions>;

        /** A new transform holding the inverse of the source kernel's field, on that field's grid
         *  (the representation plays no part). Throws when the kernel's model is no field
         *  transform; a lazy source kernel generates its field first. */
        static typename TransformType::Pointer generate(const SourceKernelType *sourceKernel, const RepresentationType *representation,
                                                        double stopValue, uint32_t numberOfIterations);
      };

      /** Generates the inverse of a field kernel by inverting its displacement field, on the
       *  source field's grid. The transform gets the functor's null settings. */
      template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
      class FieldByFieldInversionFunctor : public TransformGenerationFunctor<VInputDimensions, VOutputDimensions>
      {
      public:
        using Self = FieldByFieldInversionFunctor;
        using Superclass = TransformGenerationFunctor<VInputDimensions, VOutputDimensions>;
        using Pointer = itk::SmartPointer<Self>;
        using ConstPointer = itk::SmartPointer<const Self>;

        itkTypeMacro(FieldByFieldInversionFunctor, TransformGenerationFunctor);

        using typename Superclass::TransformPointer;
        using typename Superclass::InFieldRepresentationType;
        using SourceKernelType = RegistrationKernel<VInputDimensions, VOutputDimensions>;
        using SourceKernelConstPointer = typename SourceKernelType::ConstPointer;

        /** A functor of the kernel to invert and the grid of the inverse (may be null), with 20
         *  iterations and stop value 0; created without the object factory. */
        static Pointer New(const SourceKernelType *sourceKernel, const InFieldRepresentationType *representation);
        /** A functor of the same kernel, grid and settings, with the default null settings. */
        itk::LightObject::Pointer CreateAnother() const override;

        /** Throws without a source kernel. */
        TransformPointer generateTransform() const override;

        orvSetMacro(NumberOfIterations, uint32_t);
        orvGetConstMacro(NumberOfIterations, uint32_t);
        orvSetMacro(StopValue, double);
        orvGetConstMacro(StopValue, double);
        const SourceKernelType *getSourceKernel() const { return m_SourceKernel.GetPointer(); }

      protected:
        FieldByFieldInversionFunctor(const SourceKernelType *sourceKernel, const InFieldRepresentationType *representation);
        ~FieldByFieldInversionFunctor() override;
        void PrintSelf(std::ostream &os, itk::Indent indent) const override;

      private:
        SourceKernelConstPointer m_SourceKernel;
        uint32_t m_NumberOfIterations = 20;
        double m_StopValue = 0.0;
      };

      extern template class FieldByFieldInversionFunctorHelper<2, 2>;
      extern template class FieldByFieldInversionFunctorHelper<3, 3>;
      extern template class FieldByFieldInversionFunctor<2, 2>;
      extern template class FieldByFieldInversionFunctor<3, 3>;
    } // namespace functors
  } // namespace core
} // namespace orv

#endif
