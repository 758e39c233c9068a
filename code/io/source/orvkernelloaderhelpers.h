#ifndef ORVKERNELLOADERHELPERS_H
#define ORVKERNELLOADERHELPERS_H

// What the kernel loaders share: finding sub elements of a kernel element, the kind and dimension
// tests, and handing a kernel over to a registration. Each loader throws in its own source file.

#include "orvconvert.h"
#include "orvexceptionmacros.h"
#include "orvregistration.h"
#include "orvsdelement.h"

#include <string>

namespace orv
{
  namespace io
  {
    namespace loaders
    {
      /** The first direct sub element of `element` (may be null) with the tag, or null. */
      inline const structuredData::Element *findSubElement(const structuredData::Element *element, const std::string &tag)
      {
        if (element == nullptr)
          return nullptr;
        auto position = structuredData::findNextSubElement(element->getSubElementBegin(), element->getSubElementEnd(), tag, "", "");
        return position == element->getSubElementEnd() ? nullptr : position->GetPointer();
      }

      /** The first "KernelType" sub element's text is exactly `type`. */
      inline bool hasKernelType(const structuredData::Element *element, const std::string &type)
      {
        const structuredData::Element *kernelType = findSubElement(element, "KernelType");
        return kernelType != nullptr && kernelType->getValue() == type;
      }

      /** Both dimension attributes exist and read as `input` and `output`. */
      inline bool hasDimensions(const structuredData::Element *element, unsigned int input, unsigned int output)
      {
        if (element == nullptr || !element->attributeExists("InputDimensions") || !element->attributeExists("OutputDimensions"))
          return false;
        return core::convert::toUInt(element->getAttribute("InputDimensions")) == input &&
               core::convert::toUInt(element->getAttribute("OutputDimensions")) == output;
      }

      enum class HandOver
      {
        Done,
        NullKernel,
        WrongRegistration,
        WrongKernel
      };

      /** A kernel from I to O as the direct kernel of a registration from I to O (`direct`) or as
       *  the inverse kernel of one from O to I. An empty handle receives a new registration first,
       *  which it keeps whatever follows. */
      template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
      HandOver handOverKernel(const itk::Object *kernel, core::RegistrationBase::Pointer &registration, bool direct)
      {
        using KernelType = core::RegistrationKernelBase<VInputDimensions, VOutputDimensions>;
        using DirectRegistration = core::Registration<VInputDimensions, VOutputDimensions, core::DefaultRegistrationTopologyPolicy>;
        using InverseRegistration = core::Registration<VOutputDimensions, VInputDimensions, core::DefaultRegistrationTopologyPolicy>;
        if (registration.IsNull())
          registration = direct ? core::RegistrationBase::Pointer(DirectRegistration::New().GetPointer())
                                : core::RegistrationBase::Pointer(InverseRegistration::New().GetPointer());
        if (kernel == nullptr)
          return HandOver::NullKernel;
        auto *directTarget = dynamic_cast<DirectRegistration *>(registration.GetPointer());
        auto *inverseTarget = dynamic_cast<InverseRegistration *>(registration.GetPointer());
        if (direct ? directTarget == nullptr : inverseTarget == nullptr)
          return HandOver::WrongRegistration;
        const auto *typedKernel = dynamic_cast<const KernelType *>(kernel);
        if (typedKernel == nullptr)
          return HandOver::WrongKernel;
        if (direct)
          directTarget->assignDirectKernel(typedKernel);
        else
          inverseTarget->assignInverseKernel(typedKernel);
        return HandOver::Done;
      }
    } // namespace loaders
  } // namespace io
} // namespace orv

/** Throws the hand-over's failure by the convention, recording the loader's own source file. */
#define orvThrowFailedHandOverMacro(result)                                                                                    \
  do                                                                                                                           \
  {                                                                                                                            \
    switch (result)                                                                                                            \
    {                                                                                                                          \
      case ::orv::io::loaders::HandOver::NullKernel:                                                                           \
        orvExceptionInstanceMacro(::orv::core::ExceptionObject, "Error. Cannot add kernel. Kernel pointer is null.");          \
      case ::orv::io::loaders::HandOver::WrongRegistration:                                                                    \
        orvExceptionInstanceMacro(::orv::core::ExceptionObject, "Error. Cannot add kernel. Registration has not the correct dimension."); \
      case ::orv::io::loaders::HandOver::WrongKernel:                                                                          \
        orvExceptionInstanceMacro(::orv::core::ExceptionObject, "Error. Cannot add kernel. Kernel has not the correct dimension."); \
      case ::orv::io::loaders::HandOver::Done:                                                                                 \
        break;                                                                                                                 \
    }                                                                                                                          \
  } while (false)

#endif
