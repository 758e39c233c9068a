#ifndef ORVINVERSEREGISTRATIONKERNELGENERATOR_H
#define ORVINVERSEREGISTRATIONKERNELGENERATOR_H

// Compiled into ORVIO for 2 and 3 dimensions: a user of this template links ORVIO.

#include "orvaccessormacros.h"
#include "orvregistrationkernelbase.h"

#include <itkObject.h>
#include <itkPoint.h>

namespace orv
{
  namespace core
  {
    /** Builds the inverse of a kernel with the responsible inverter of the process-wide inverter
     *  stack, handing it the generator's null settings. */
    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    class InverseRegistrationKernelGenerator : public itk::Object
    {
    public:
      using Self = InverseRegistrationKernelGenerator;
      using Superclass = itk::Object;
      using Pointer = itk::SmartPointer<Self>;
      using ConstPointer = itk::SmartPointer<const Self>;

      itkNewMacro(Self);
      itkTypeMacro(InverseRegistrationKernelGenerator, itk::Object);

      using KernelBaseType = RegistrationKernelBase<VInputDimensions, VOutputDimensions>;
      using KernelBasePointer = typename KernelBaseType::Pointer;
      using FieldRepresentationType = typename KernelBaseType::RepresentationDescriptorType;
      using NullPointType = itk::Point<double, VOutputDimensions>;

      orvSetMacro(NullPoint, NullPointType);
      orvGetConstMacro(NullPoint, NullPointType);
      orvSetMacro(NullPointUsage, bool);
      orvGetConstMacro(NullPointUsage, bool);

      /** A new kernel mapping the other way; the caller owns it. Throws MissingProviderException
       *  when no inverter takes the kernel, and passes the inverter's errors on. */
      KernelBasePointer generateInverse(const KernelBaseType &kernel, const FieldRepresentationType *pFieldRepresentation,
                                        const FieldRepresentationType *pInverseFieldRepresentation) const;

    protected:
      InverseRegistrationKernelGenerator();
      ~InverseRegistrationKernelGenerator() override = default;

    private:
      NullPointType m_NullPoint;
      bool m_NullPointUsage = false;
    };

    extern template class InverseRegistrationKernelGenerator<2, 2>;
    extern template class InverseRegistrationKernelGenerator<3, 3>;
  } // namespace core
} // namespace orv

#endif
