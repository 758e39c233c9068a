#ifndef ORVFIELDBYMODELINVERSIONFUNCTOR_H
#define ORVFIELDBYMODELINVERSIONFUNCTOR_H

// The inverse of any transform model as a displacement field on a given grid, by iterative search
// with the exact model. Compiled into ORVIO for 2 and 3 dimensions: a user of these templates
// links ORVIO.

#include "orvaccessormacros.h"
#include "orvtransformgenerationfunctor.h"

#include <itkTransform.h>

#include <cstdint>

namespace orv
{
  namespace core
  {
    namespace functors
    {
      /** Generates the inverse of a transform model on the grid of the functor's field
       *  representation. The transform gets the functor's null settings. */
      template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
      class FieldByModelInversionFunctor : public TransformGenerationFunctor<VInputDimensions, VOutputDimensions>
      {
      public:
        using Self = FieldByModelInversionFunctor;
        using Superclass = TransformGenerationFunctor<VInputDimensions, VOutputDimensions>;
        using Pointer = itk::SmartPointer<Self>;
        using ConstPointer = itk::SmartPointer<const Self>;

        itkTypeMacro(FieldByModelInversionFunctor, TransformGenerationFunctor);

        using typename Superclass::TransformPointer;
        using typename Superclass::InFieldRepresentationType;
        using SourceTransformType = itk::Transform<double, VInputDimensions, VOutputDimensions>;
        using SourceTransformConstPointer = typename SourceTransformType::ConstPointer;

        /** A functor of the model to invert and the grid of its inverse field, with 20 iterations
         *  and stop value 0; created without the object factory. */
        static Pointer New(const SourceTransformType *transformModel, const InFieldRepresentationType *representation);
        /** A functor of the same model, grid and settings, with the default null settings. */
        itk::LightObject::Pointer CreateAnother() const override;

        /** Throws without a field representation, and (the iterative source) without a model. */
        TransformPointer generateTransform() const override;

        orvSetMacro(NumberOfIterations, uint32_t);
        orvGetConstMacro(NumberOfIterations, uint32_t);
        orvSetMacro(StopValue, double);
        orvGetConstMacro(StopValue, double);
        const SourceTransformType *getTransformModel() const { return m_TransformModel.GetPointer(); }

      protected:
        FieldByModelInversionFunctor(const SourceTransformType *transformModel, const InFieldRepresentationType *representation);
        ~FieldByModelInversionFunctor() override;
        void PrintSelf(std::ostream &os, itk::Indent indent) const override;

      private:
        SourceTransformConstPointer m_TransformModel;
        uint32_t m_NumberOfIterations = 20;
        double m_StopValue = 0.0;
      };

      extern template class FieldByModelInversionFunctor<2, 2>;
      extern template class FieldByModelInversionFunctor<3, 3>;
    } // namespace functors
  } // namespace core
} // namespace orv

#endif
