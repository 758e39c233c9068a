/*
 * Extends the printed description of a registration kernel with its input and output dimensions
 * and whether its representation is limited, asking the object's own getters after the base class
 * has printed its part; construction and destruction add nothing.
 */
#include "orvdimensionlessregistrationkernelbase.h"

namespace orv
{
  namespace core
  {
    DimensionlessRegistrationKernelBase::DimensionlessRegistrationKernelBase() = default;
    DimensionlessRegistrationKernelBase::~DimensionlessRegistrationKernelBase() = default;

    void DimensionlessRegistrationKernelBase::PrintSelf(std::ostream &os, itk::Indent indent) const
    {
      Superclass::PrintSelf(os, indent);
      os << indent << "Input dimensions: " << this->getInputDimensions() << std::endl;
      os << indent << "Output dimensions: " << this->getOutputDimensions() << std::endl;
      os << indent << "limited Representation: " << this->isRepresentationLimited() << std::endl;
    }
  } // namespace core
} // namespace orv
