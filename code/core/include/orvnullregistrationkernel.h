/*
 * Implements the kernel interface without any mapping behind it: queries answer quietly with null
 * or false, while a request to precompute is an error. The class adds no data members, so its
 * methods depend on no call order.
 */
#ifndef ORVNULLREGISTRATIONKERNEL_H
#define ORVNULLREGISTRATIONKERNEL_H

#include "orvexceptionmacros.h"
#include "orvregistrationkernelbase.h"

namespace orv
{
  namespace core
  {
    /** The kernel of a direction that maps nothing: every point fails, the output stays as it was. */
    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    class NullRegistrationKernel : public RegistrationKernelBase<VInputDimensions, VOutputDimensions>
    {
    public:
      using Self = NullRegistrationKernel;
      using Superclass = RegistrationKernelBase<VInputDimensions, VOutputDimensions>;
      using Pointer = itk::SmartPointer<Self>;
      using ConstPointer = itk::SmartPointer<const Self>;

      itkNewMacro(Self);
      itkTypeMacro(NullRegistrationKernel, RegistrationKernelBase);

      using typename Superclass::InputPointType;
      using typename Superclass::OutputPointType;
      using typename Superclass::RepresentationDescriptorConstPointer;

      // Null stands for "no representation", so a caller has to test the pointer before using it.
      RepresentationDescriptorConstPointer getLargestPossibleRepresentation() const override { return nullptr; }
      // The return value is the only sign of failure; an output point left uninitialised by the
      // caller is still uninitialised afterwards.
      bool doMapPoint(const InputPointType &, OutputPointType &) const override { return false; }

      void precomputeKernel() const override
      {
        orvExceptionInstanceMacro(ExceptionObject, "Error. Cannot precompute kernel/field. NullRegistrationKernel is not a valid Kernel and cannot be precomputed.");
      }

    protected:
      NullRegistrationKernel() = default;
      ~NullRegistrationKernel() override = default;

      // A fresh instance serves as the clone because this class has no members to copy. The
      // returned smart pointer takes its own reference before the temporary from New() releases
      // its one.
      itk::LightObject::Pointer InternalClone() const override { return Self::New().GetPointer(); }
    };
  } // namespace core
} // namespace orv

#endif
