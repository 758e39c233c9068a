#ifndef ORVFIELDKERNELLOADERBASE_H
#define ORVFIELDKERNELLOADERBASE_H

#include "orvregistrationkernelloaderbase.h"

#include <itkPoint.h>

namespace orv
{
  namespace io
  {
    /** What the loaders of field kernels (D to D) share: the dimension test, the field file's path
     *  (relative to the registration file's folder when the element was read from a file), the
     *  null-point settings and the hand-over to registrations. */
    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    class FieldKernelLoaderBase : public RegistrationKernelLoaderBase
    {
      static_assert(VInputDimensions == VOutputDimensions, "field kernels map a space of one dimension");

    public:
      using Self = FieldKernelLoaderBase;
      using Superclass = RegistrationKernelLoaderBase;
      using Pointer = itk::SmartPointer<Self>;
      using ConstPointer = itk::SmartPointer<const Self>;
      using NullPointType = itk::Point<double, VOutputDimensions>;

      itkTypeMacro(FieldKernelLoaderBase, RegistrationKernelLoaderBase);

      /** Both dimension attributes read as D. */
      bool acceptsRequest(const RequestType &request) const override;
      void addAsInverseKernel(const itk::Object *kernel, RegistrationPointer &registration) const override;
      void addAsDirectKernel(const itk::Object *kernel, RegistrationPointer &registration) const override;

      /** "FieldPath", made absolute against the folder of the registration file it was read from,
       *  with "." and ".." collapsed; unchanged for an element not read from a file. */
      std::string getFilePath(const RequestType &request) const;
      /** The null-point usage ("UseNullPoint", else "UseNullVector"); the null point ("NullPoint",
       *  else "NullVector", else the origin) goes to `nullPoint`. */
      bool hasNullPoint(const RequestType &request, NullPointType &nullPoint) const;

    protected:
      FieldKernelLoaderBase() = default;
      ~FieldKernelLoaderBase() override = default;
    };

    extern template class FieldKernelLoaderBase<2, 2>;
    extern template class FieldKernelLoaderBase<3, 3>;
  } // namespace io
} // namespace orv

#endif
