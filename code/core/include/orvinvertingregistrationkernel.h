#ifndef ORVINVERTINGREGISTRATIONKERNEL_H
#define ORVINVERTINGREGISTRATIONKERNEL_H

#include "orvlazyregistrationkernel.h"

namespace orv
{
  namespace core
  {
    /** A lazy kernel that is the inverse of another kernel: its functor computes the inverse field
     *  from the source kernel. A clone is a plain lazy kernel without the source kernel. */
    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    class InvertingRegistrationKernel : public LazyRegistrationKernel<VInputDimensions, VOutputDimensions>
    {
    public:
      using Self = InvertingRegistrationKernel;
      using Superclass = LazyRegistrationKernel<VInputDimensions, VOutputDimensions>;
      using Pointer = itk::SmartPointer<Self>;
      using ConstPointer = itk::SmartPointer<const Self>;

      // No Clone() of its own: cloning gives a LazyRegistrationKernel.
      itkSimpleNewMacro(Self);
      itkCreateAnotherMacro(Self);
      itkTypeMacro(InvertingRegistrationKernel, LazyRegistrationKernel);

      using SourceKernelType = RegistrationKernel<VInputDimensions, VOutputDimensions>;
      using SourceKernelConstPointer = typename SourceKernelType::ConstPointer;

      /** Set while the kernel is built, before it is shared. */
      virtual void SetSourceKernel(const SourceKernelType *kernel)
      {
        if (this->GetDebug())
          orvLogDebugMacro("setting SourceKernel to " << static_cast<const void *>(kernel));
        if (m_SourceKernel == kernel)
          return;
        m_SourceKernel = kernel;
        this->Modified();
      }

      virtual const SourceKernelType *GetSourceKernel() const
      {
        if (this->GetDebug())
        {
          if (m_SourceKernel.IsNotNull())
            orvLogDebugMacro("returning SourceKernel address " << *m_SourceKernel);
          else
            orvLogDebugMacro("returning SourceKernel address (null)");
        }
        return m_SourceKernel.GetPointer();
      }

    protected:
      InvertingRegistrationKernel() = default;
      ~InvertingRegistrationKernel() override = default;

      void PrintSelf(std::ostream &os, itk::Indent indent) const override
      {
        Superclass::PrintSelf(os, indent);
        os << indent.GetNextIndent() << "Source kernel :";
        if (m_SourceKernel.IsNotNull())
          m_SourceKernel->Print(os);
        else
          os << "(null)";
        os << std::endl;
      }

    private:
      SourceKernelConstPointer m_SourceKernel;
    };
  } // namespace core
} // namespace orv

#endif
