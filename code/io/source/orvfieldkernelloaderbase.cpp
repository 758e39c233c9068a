/*
 * Holds what field kernel loaders share: the dimension check, the reading of the file path and
 * null point from the request's descriptor, and the hand-over of a finished kernel to a
 * registration. Derived loaders call getFilePath and hasNullPoint while loading. A descriptor that
 * lacks a required element, or has an unreadable null point, ends in a ServiceException.
 */
#include "orvfieldkernelloaderbase.h"

#include "orvfiledispatch.h"
#include "orvkernelinstances.h"
#include "orvkernelloaderhelpers.h"
#include "orvsditkstreaminghelper.h"

#include <itksys/SystemTools.hxx>

namespace orv
{
  namespace io
  {
    // Compares nothing but the dimensions; a derived loader adds the test for its kernel type.
    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    bool FieldKernelLoaderBase<VInputDimensions, VOutputDimensions>::acceptsRequest(const RequestType &request) const
    {
      return loaders::hasDimensions(request.descriptor, VInputDimensions, VOutputDimensions);
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    std::string FieldKernelLoaderBase<VInputDimensions, VOutputDimensions>::getFilePath(const RequestType &request) const
    {
      const structuredData::Element *element = request.descriptor;
      const structuredData::Element *pathElement = loaders::findSubElement(element, "FieldPath");
      if (pathElement == nullptr)
        orvExceptionInstanceMacro(core::ServiceException, "Error. Cannot load kernel. Description as no file path element.");
      std::string path = pathElement->getValue();
      // A relative path is meant relative to the document that contains it, which is known only if
      // the descriptor was read from a file. Otherwise the path is returned as written.
      if (element->attributeExists("sdInternal:SourceReader") && element->attributeExists("sdInternal:SourceURI") &&
          element->getAttribute("sdInternal:SourceReader") == "file")
      {
        const std::string folder = core::FileDispatch::getPath(element->getAttribute("sdInternal:SourceURI"));
        // With the folder "/data/reg", the path "fields/f.mhd" becomes "/data/reg/fields/f.mhd";
        // an absolute path ignores the folder.
        path = itksys::SystemTools::CollapseFullPath(path, folder);
      }
      return path;
    }

    // Returns whether the null point is in use and sets nullPoint on each path that doesn't throw,
    // also when the answer is false.
    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    bool FieldKernelLoaderBase<VInputDimensions, VOutputDimensions>::hasNullPoint(const RequestType &request, NullPointType &nullPoint) const
    {
      const structuredData::Element *element = request.descriptor;
      const structuredData::Element *usePoint = loaders::findSubElement(element, "UseNullPoint");
      const structuredData::Element *useVector = loaders::findSubElement(element, "UseNullVector");
      // The flag is mandatory under one of its two names; a missing one is an error and doesn't
      // count as false.
      if (usePoint == nullptr && useVector == nullptr)
        orvExceptionInstanceMacro(core::ServiceException,
                                  "Error. Cannot load kernel. Field kernel description has no null vector usage information.");
      // If both elements are present, UseNullPoint wins and UseNullVector isn't read. The point
      // itself follows the same preference below.
      const bool usage = core::convert::toBool((usePoint != nullptr ? usePoint : useVector)->getValue());

      const structuredData::Element *pointElement = loaders::findSubElement(element, "NullPoint");
      if (pointElement == nullptr)
        pointElement = loaders::findSubElement(element, "NullVector");
      // The point, unlike the flag, is optional. A descriptor with the flag set and no point makes
      // the zero vector the null value.
      if (pointElement == nullptr)
        nullPoint.Fill(0.0);
      else
      {
        try
        {
          nullPoint = structuredData::streamSDToITKFixedArray<NullPointType>(pointElement);
        }
        catch (const core::ExceptionObject &error)
        {
          // Converted so that a malformed point reaches the caller as the same exception type as a
          // missing element.
          orvExceptionInstanceMacro(core::ServiceException, error.GetDescription());
        }
      }
      return usage;
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    void FieldKernelLoaderBase<VInputDimensions, VOutputDimensions>::addAsInverseKernel(const itk::Object *kernel,
                                                                                       RegistrationPointer &registration) const
    {
      // The additional parentheses keep the preprocessor from splitting the macro argument at the
      // comma between the template arguments. The last argument, false, selects the inverse side.
      orvThrowFailedHandOverMacro((loaders::handOverKernel<VInputDimensions, VOutputDimensions>(kernel, registration, false)));
    }

    template <unsigned int VInputDimensions, unsigned int VOutputDimensions>
    void FieldKernelLoaderBase<VInputDimensions, VOutputDimensions>::addAsDirectKernel(const itk::Object *kernel,
                                                                                      RegistrationPointer &registration) const
    {
      // Same hand-over as for the inverse kernel, with true for the direct side.
      orvThrowFailedHandOverMacro((loaders::handOverKernel<VInputDimensions, VOutputDimensions>(kernel, registration, true)));
    }

    template class FieldKernelLoaderBase<2, 2>;
    template class FieldKernelLoaderBase<3, 3>;
  } // namespace io
} // namespace orv
