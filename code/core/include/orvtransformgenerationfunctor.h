/*
 * Keeps the null point, its usage flag and the grid that subclasses work from when they build
 * field transforms on demand. The grid is fixed at construction, while the two null settings can
 * change later and advance the object's modification time when they do. Building is left to the
 * subclass; applyNullSettings reads both settings from the functor at the moment it is called, so
 * a later change does not reach a transform it has already handled.
 */
#ifndef ORVTRANSFORMGENERATIONFUNCTOR_H
#define ORVTRANSFORMGENERATIONFUNCTOR_H

#include "orvfieldrepresentationdescriptor.h"
#include "orvlogbook.h"

#include "itkgenericvectorfieldtransform.h"

#include <itkObject.h>
#include <itkPoint.h>

#include <cmath>
#include <limits>

namespace orv
{
  namespace core
  {
    namespace functors
    {
      /** Builds the field transform of a lazy kernel when the kernel first needs it. The null point
       *  and its usage are given to every transform the functor generates. */
      template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
      class TransformGenerationFunctor : public itk::Object
      {
      public:
        using Self = TransformGenerationFunctor;
        using Superclass = itk::Object;
        using Pointer = itk::SmartPointer<Self>;
        using ConstPointer = itk::SmartPointer<const Self>;

        itkTypeMacro(TransformGenerationFunctor, itk::Object);

        using TransformType = itk::GenericVectorFieldTransform<double, VInputDimensions, VOutputDimensions>;
        using TransformPointer = typename TransformType::Pointer;
        using InFieldRepresentationType = FieldRepresentationDescriptor<VInputDimensions>;
        using InFieldRepresentationConstPointer = typename InFieldRepresentationType::ConstPointer;
        using NullPointType = itk::Point<double, VOutputDimensions>;

        /** A new transform at every call; the caller owns it. */
        virtual TransformPointer generateTransform() const = 0;

        virtual void SetNullPoint(const NullPointType &point)
        {
          if (this->GetDebug())
            orvLogDebugMacro("setting NullPoint to " << point);
          // The comparison is exact, without a tolerance, and stops at the first difference: with
          // (1, 2) stored and (1, 3) passed, index 0 matches, index 1 does not, and the new point
          // is stored.
          bool same = true;
          for (unsigned int i = 0; i < VOutputDimensions && same; ++i)
            same = point[i] == m_NullPoint[i]; // a NaN never equals: it is always stored
          if (same)
            return;
          m_NullPoint = point;
          this->Modified();
        }

        virtual NullPointType GetNullPoint() const
        {
          if (this->GetDebug())
            orvLogDebugMacro("returning NullPoint of " << m_NullPoint);
          return m_NullPoint;
        }

        virtual void SetNullPointUsage(bool use)
        {
          if (this->GetDebug())
            orvLogDebugMacro("setting NullPointUsage to " << use);
          if (m_NullPointUsage == use)
            return;
          m_NullPointUsage = use;
          // Reached only when the flag flips, so repeating the current value does not make the
          // functor look newer to code that compares modification times.
          this->Modified();
        }

        virtual bool GetNullPointUsage() const
        {
          if (this->GetDebug())
            orvLogDebugMacro("returning NullPointUsage of " << m_NullPointUsage);
          return m_NullPointUsage;
        }

        /** The grid of the field the functor generates; may be null. */
        const InFieldRepresentationType *getInFieldRepresentation() const { return m_InFieldRepresentation.GetPointer(); }

      protected:
        explicit TransformGenerationFunctor(const InFieldRepresentationType *representation)
          : m_InFieldRepresentation(representation)
        {
          // A default-constructed itk::Point leaves its components unset, and SetNullPoint
          // compares against them, so they need a defined start. lowest() is the most negative
          // finite double, whereas min() would be a tiny positive number. Passing exactly this
          // start value to SetNullPoint counts as no change.
          m_NullPoint.Fill(std::numeric_limits<double>::lowest());
        }
        ~TransformGenerationFunctor() override = default;

        void PrintSelf(std::ostream &os, itk::Indent indent) const override
        {
          Superclass::PrintSelf(os, indent);
          os << indent << "In field representation: " << std::endl;
          // The constructor accepts a null grid, so it is tested before Print is called through
          // it.
          if (m_InFieldRepresentation.IsNotNull())
            m_InFieldRepresentation->Print(os);
          else
            os << "(null)";
          os << std::endl;
        }

      private:
        InFieldRepresentationConstPointer m_InFieldRepresentation;
        NullPointType m_NullPoint;
        // The null point holds a value from construction on, so this flag, not the point, tells
        // whether it is in use.
        bool m_NullPointUsage = false;
      };
    } // namespace functors
  } // namespace core
} // namespace orv

#endif
