/*
 * Gives code that does not know a kernel's dimensions at compile time one abstract interface for
 * asking about the kernel and triggering its computation.
 */
#ifndef ORVDIMENSIONLESSREGISTRATIONKERNELBASE_H
#define ORVDIMENSIONLESSREGISTRATIONKERNELBASE_H

#include <itkObject.h>
#include <itkObjectFactory.h>

namespace orv
{
  namespace core
  {
    /** Dimension-free base of every registration kernel (the mapping in one direction). */
    class DimensionlessRegistrationKernelBase : public itk::Object
    {
    public:
      using Self = DimensionlessRegistrationKernelBase;
      using Superclass = itk::Object;
      using Pointer = itk::SmartPointer<Self>;
      using ConstPointer = itk::SmartPointer<const Self>;

      // No itkNewMacro follows: the pure virtuals below rule out instances, so a concrete kernel
      // supplies its own New().
      itkTypeMacro(DimensionlessRegistrationKernelBase, itk::Object);

      virtual bool isRepresentationLimited() const = 0;
      // Const, so an implementation that stores its result in the kernel needs mutable members for
      // it.
      virtual void precomputeKernel() const = 0;
      virtual unsigned int getInputDimensions() const = 0;
      virtual unsigned int getOutputDimensions() const = 0;

    protected:
      DimensionlessRegistrationKernelBase();
      ~DimensionlessRegistrationKernelBase() override;
      void PrintSelf(std::ostream &os, itk::Indent indent) const override;
    };
  } // namespace core
} // namespace orv

#endif
