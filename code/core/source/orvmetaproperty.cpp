/*
 * Gives properties a typed clone on top of itk's InternalClone, and a fallback print text for
 * subclasses that do not override PrintSelf.
 */
#include "orvmetaproperty.h"

namespace orv
{
  namespace core
  {
    MetaPropertyBase::~MetaPropertyBase() = default;

    MetaPropertyBase::Pointer MetaPropertyBase::Clone() const
    {
      itk::LightObject::Pointer copy = this->InternalClone();
      return dynamic_cast<Self *>(copy.GetPointer());
    }

    void MetaPropertyBase::PrintSelf(std::ostream &os, itk::Indent indent) const
    {
      os << indent << "[UNKNOWN_PRINT_CHARACTERISTICS]" << std::endl;
    }
  } // namespace core
} // namespace orv
