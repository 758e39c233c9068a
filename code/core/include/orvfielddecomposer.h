#ifndef ORVFIELDDECOMPOSER_H
#define ORVFIELDDECOMPOSER_H

#include "orvexceptionmacros.h"

#include "itkgenericvectorfieldtransform.h"

#include <itkDisplacementFieldTransform.h>
#include <itkImage.h>
#include <itkTransform.h>
#include <itkVector.h>

namespace orv
{
  namespace core
  {
    /** Finds the displacement field behind a transform, if it has one. */
    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    class FieldDecomposer
    {
    public:
      using TransformType = itk::Transform<double, VInputDimensions, VOutputDimensions>;
      using FieldType = itk::Image<itk::Vector<double, VOutputDimensions>, VInputDimensions>;
      using FieldConstPointer = typename FieldType::ConstPointer;

      /** True and the field for an ITK displacement-field transform or a generic vector field
       *  transform (asked in this order); false, leaving `field` as it was, for any other. */
      static bool decomposeTransform(const TransformType *transform, FieldConstPointer &field)
      {
        if (transform == nullptr)
          orvExceptionStaticMacro(ExceptionObject, "Error decomposing field of transform. Passed kernel pointer is NULL.");
        using ItkFieldTransform = itk::DisplacementFieldTransform<double, VInputDimensions>;
        using GenericFieldTransform = itk::GenericVectorFieldTransform<double, VInputDimensions, VOutputDimensions>;
        if (const auto *itkField = dynamic_cast<const ItkFieldTransform *>(transform))
        {
          field = itkField->GetDisplacementField();
          return true;
        }
        if (const auto *genericField = dynamic_cast<const GenericFieldTransform *>(transform))
        {
          field = genericField->GetDisplacementField();
          return true;
        }
        return false;
      }
    };
  } // namespace core
} // namespace orv

#endif
