/*
 * Loads a kernel that is stored not as data but as the inverse of its complementary kernel. The
 * request must therefore already carry that other kernel, which is cast to the loader's dimensions
 * and given to the inverse generator together with the optional grid and null point from the
 * request. A grid that would need more memory than the machine has is refused before the generator
 * is called.
 */
#include "orvinvertingkernelloader.h"

#include "orvinverseregistrationkernelgenerator.h"
#include "orvkernelinstances.h"
#include "orvkernelloaderhelpers.h"

#include "vexoimagefilechecks.h"

#include <iomanip>

namespace orv
{
  namespace io
  {
    namespace
    {
      /** Bytes that inverting a field on the grid takes: the negative field and the result, D
       *  doubles per grid point each. */
      template <unsigned int VDimensions>
      double inversionBytes(const core::FieldRepresentationDescriptor<VDimensions> &grid)
      {
        // Counted in double, so that a huge grid cannot wrap an integer and look small. In 3-D a
        // point takes 2 * 3 * 8 = 48 bytes; 100 points along each axis make 48,000,000 bytes.
        double bytes = 2.0 * VDimensions * sizeof(double);
        for (unsigned int i = 0; i < VDimensions; ++i)
          bytes *= core::FieldRepresentationDescriptor<VDimensions>::gridPointCount(grid.getSize()[i], grid.getSpacing()[i]);
        return bytes;
      }
    } // namespace

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    bool InvertingKernelLoader<VInputDimensions, VOutputDimensions>::acceptsRequest(const RequestType &request) const
    {
      // Either of the two type names will do; the request is turned down only if both are absent.
      if (!loaders::hasKernelType(request.descriptor, "InvertingKernel") && !loaders::hasKernelType(request.descriptor, "InvertingFieldKernel"))
        return false;
      return Superclass::acceptsRequest(request) && request.complementaryKernel.IsNotNull();
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    std::string InvertingKernelLoader<VInputDimensions, VOutputDimensions>::getProviderLabel() const
    {
      return core::services::providerLabel("InvertingKernelLoader", VInputDimensions, VOutputDimensions);
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    std::string InvertingKernelLoader<VInputDimensions, VOutputDimensions>::getProviderSummary() const
    {
      return core::services::providerSummary("InvertingKernelLoader", VInputDimensions, VOutputDimensions);
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    typename InvertingKernelLoader<VInputDimensions, VOutputDimensions>::GenericKernelPointer
    InvertingKernelLoader<VInputDimensions, VOutputDimensions>::loadKernel(const RequestType &request) const
    {
      // Asked again because callers may come here directly; the cast below relies on a
      // complementary kernel being set.
      if (!this->acceptsRequest(request))
        orvExceptionInstanceMacro(core::ServiceException, "Error: cannot load kernel. Reason: cannot handle request.");
      using KernelBaseType = core::RegistrationKernelBase<VInputDimensions, VOutputDimensions>;
      // acceptsRequest does not look at the dimensions of the complementary kernel, so a 2-D
      // source in a 3-D loader is found only by this cast.
      const auto *source = dynamic_cast<const KernelBaseType *>(request.complementaryKernel.GetPointer());
      if (source == nullptr)
        orvExceptionInstanceMacro(core::ServiceException,
                                  "Error: cannot load kernel. Reason: complementary/source kernel has not the correct dimensionality.");

      using DescriptorType = core::FieldRepresentationDescriptor<VInputDimensions>;
      // Stays null if the descriptor has no grid element; the generator is then called without an
      // inverse representation, and the memory check is skipped.
      typename DescriptorType::Pointer inverseRepresentation;
      if (const structuredData::Element *grid = loaders::findSubElement(request.descriptor, "InverseFieldRepresentation"))
      {
        inverseRepresentation = DescriptorType::New();
        inverseRepresentation->streamFromStructuredData(grid);
        // The grid comes from the file: refused here, also when the field would be computed later.
        const double needed = inversionBytes(*inverseRepresentation);
        const double available = static_cast<double>(vexo::imagefilechecks::PhysicalMemory());
        if (needed > available)
          orvExceptionInstanceMacro(core::ServiceException, "Error: cannot load kernel. Reason: inverting a field on the inverse field "
                                                            "representation needs "
                                                              << std::fixed << std::setprecision(0) << needed
                                                              << " bytes, more than the machine's memory of " << available << " bytes.");
      }

      typename Superclass::NullPointType nullPoint;
      const bool usage = this->hasNullPoint(request, nullPoint);

      auto generator = core::InverseRegistrationKernelGenerator<VInputDimensions, VOutputDimensions>::New();
      generator->SetNullPointUsage(usage);
      generator->SetNullPoint(nullPoint);
      const typename KernelBaseType::Pointer kernel =
        generator->generateInverse(*source, source->getLargestPossibleRepresentation(), inverseRepresentation);
      // Without lazy loading the kernel is computed now, so a failure of the computation shows
      // while loading and not at first use.
      if (!request.lazyLoading)
        kernel->precomputeKernel();
      return kernel.GetPointer();
    }

    template class InvertingKernelLoader<2, 2>;
    template class InvertingKernelLoader<3, 3>;
  } // namespace io
} // namespace orv
