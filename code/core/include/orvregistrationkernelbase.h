#ifndef ORVREGISTRATIONKERNELBASE_H
#define ORVREGISTRATIONKERNELBASE_H

#include "orvdimensionlessregistrationkernelbase.h"
#include "orvfieldrepresentationdescriptor.h"

#include <itkPoint.h>

namespace orv
{
  namespace core
  {
    /** A registration kernel of fixed dimensions: maps points of an input space into an output space,
     *  possibly only within a limited region (its largest possible representation). */
    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    class RegistrationKernelBase : public DimensionlessRegistrationKernelBase
    {
    public:
      using Self = RegistrationKernelBase;
      using Superclass = DimensionlessRegistrationKernelBase;
      using Pointer = itk::SmartPointer<Self>;
      using ConstPointer = itk::SmartPointer<const Self>;

      itkTypeMacro(RegistrationKernelBase, DimensionlessRegistrationKernelBase);

      static constexpr unsigned int InputDimensions = VInputDimensions;
      static constexpr unsigned int OutputDimensions = VOutputDimensions;

      using InputPointType = itk::Point<double, VInputDimensions>;
      using OutputPointType = itk::Point<double, VOutputDimensions>;
      using RepresentationDescriptorType = FieldRepresentationDescriptor<VInputDimensions>;
      using RepresentationDescriptorConstPointer = typename RepresentationDescriptorType::ConstPointer;

      /** True exactly when the kernel has a largest possible representation. */
      bool isRepresentationLimited() const override { return this->getLargestPossibleRepresentation().IsNotNull(); }
      unsigned int getInputDimensions() const override { return VInputDimensions; }
      unsigned int getOutputDimensions() const override { return VOutputDimensions; }

      /** The region in which the kernel is defined; null means unlimited. */
      virtual RepresentationDescriptorConstPointer getLargestPossibleRepresentation() const = 0;
      /** Whether `in` could be mapped; the image goes to `out`. */
      virtual bool doMapPoint(const InputPointType &in, OutputPointType &out) const = 0;

    protected:
      RegistrationKernelBase() = default;
      ~RegistrationKernelBase() override = default;

      void PrintSelf(std::ostream &os, itk::Indent indent) const override
      {
        Superclass::PrintSelf(os, indent);
        os << indent << "Largest possible field representation: ";
        const RepresentationDescriptorConstPointer representation = this->getLargestPossibleRepresentation();
        if (representation.IsNotNull())
        {
          os << std::endl;
          representation->Print(os);
        }
        else
          os << "none";
        os << std::endl;
      }
    };
  } // namespace core
} // namespace orv

#endif
