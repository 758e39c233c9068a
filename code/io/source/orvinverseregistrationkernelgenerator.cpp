/*
 * Inverts a registration kernel by looking up an inverter that is responsible for it and leaving
 * the work to that inverter. The generator itself adds only its null point settings, which go
 * along with each request.
 */
#include "orvinverseregistrationkernelgenerator.h"

#include "orvexceptionmacros.h"
#include "orvkernelinstances.h"
#include "orvkernelinverterloadpolicy.h"

#include <limits>
#include <sstream>

namespace orv
{
  namespace core
  {
    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    InverseRegistrationKernelGenerator<VInputDimensions, VOutputDimensions>::InverseRegistrationKernelGenerator()
    {
      // lowest() is the most negative finite double, about -1.8e308; min() would be the smallest
      // positive one, close to the origin.
      m_NullPoint.Fill(std::numeric_limits<double>::lowest());
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    typename InverseRegistrationKernelGenerator<VInputDimensions, VOutputDimensions>::KernelBasePointer
    InverseRegistrationKernelGenerator<VInputDimensions, VOutputDimensions>::generateInverse(
      const KernelBaseType &kernel, const FieldRepresentationType *pFieldRepresentation,
      const FieldRepresentationType *pInverseFieldRepresentation) const
    {
      const auto *inverter = InverterStack<VInputDimensions, VOutputDimensions>::findProvider(kernel);
      // Without a responsible inverter there is no fallback: the exception carries the printed
      // kernel, so that the log tells which one was not handled.
      if (inverter == nullptr)
      {
        std::ostringstream printed;
        kernel.Print(printed);
        orvExceptionInstanceMacro(MissingProviderException, "No responsible inverter available for given kernel. Kernel:" << printed.str());
      }
      return inverter->invertKernel(kernel, pFieldRepresentation, pInverseFieldRepresentation, m_NullPointUsage, m_NullPoint);
    }

    // The members are defined in this source file, so further dimensions need their own line here
    // to link.
    template class InverseRegistrationKernelGenerator<2, 2>;
    template class InverseRegistrationKernelGenerator<3, 3>;
  } // namespace core
} // namespace orv
