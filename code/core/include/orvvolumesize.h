/*
 * Holds one length per axis and converts it to and from a structured-data element. Writing emits
 * one sub element per axis, labelled with its index; reading places each value by that label, so
 * the order of the sub elements does not matter. Reading fills a local result and returns it only
 * after every check has passed, so a refused element yields no partial size.
 */
#ifndef ORVVOLUMESIZE_H
#define ORVVOLUMESIZE_H

#include "orvconvert.h"
#include "orvexceptionmacros.h"
#include "orvsdelement.h"
#include "orvsditkstreaminghelper.h"

#include <itkFixedArray.h>

namespace orv
{
  namespace core
  {
    namespace continuous
    {
      /** The physical extent of a grid along each of its D axes. */
      template <unsigned int VDimensions>
      class VolumeSize : public itk::FixedArray<double, VDimensions>
      {
      public:
        using Superclass = itk::FixedArray<double, VDimensions>;

        VolumeSize() { this->Fill(0.0); }
        explicit VolumeSize(double value) { this->Fill(value); }
        // Left implicit so that a plain FixedArray can be passed where a VolumeSize is expected;
        // the constructor from a single double is explicit, so a lone number does not silently
        // become an extent.
        VolumeSize(const Superclass &values) : Superclass(values) {}

        /** The extent of a "VolumeSize" element: D sub elements, each with its axis as "Row". An axis
         *  outside 0 to D - 1 or named twice is refused. */
        static VolumeSize streamFromStructuredData(const structuredData::Element *element)
        {
          if (element == nullptr)
            orvExceptionStaticMacro(ExceptionObject,
                                    "Error: convert structured data into VolumeSize. Reason: passed structured element point to NULL.");
          // With exactly D sub elements, each in range and no axis repeated, every axis is named
          // once, so none keeps its initial 0.0.
          if (element->getSubElementsCount() != VDimensions)
            orvExceptionStaticMacro(ExceptionObject,
                                    "Error: convert structured data into VolumeSize. Reason: Wrong number of sub elements. Expected: "
                                      << VDimensions << "; found: " << element->getSubElementsCount());
          VolumeSize result;
          bool named[VDimensions] = {};
          for (auto position = element->getSubElementBegin(); position != element->getSubElementEnd(); ++position)
          {
            const std::string &rowText = (*position)->getAttribute("Row");
            const unsigned int row = convert::toUInt(rowText);
            // Must come before named[row] and result[row], which would otherwise be accessed past
            // their end. For D = 3, row 2 passes and row 3 is refused.
            if (row >= VDimensions)
              orvExceptionStaticMacro(ExceptionObject,
                                      "Error: convert structured data into VolumeSize. Reason: index out of range. Row: \""
                                        << rowText << "\"; expected an index below " << VDimensions);
            // For D = 3, rows 2, 0, 1 are accepted, while rows 0, 0, 1 stop here at the second 0;
            // without this test axis 2 would stay 0.0 unnoticed.
            if (named[row])
              orvExceptionStaticMacro(ExceptionObject,
                                      "Error: convert structured data into VolumeSize. Reason: axis named twice. Row: " << row);
            named[row] = true;
            result[row] = structuredData::detail::readStreamedDouble((*position)->getValue());
          }
          return result;
        }

        static structuredData::Element::Pointer streamToStructuredData(const VolumeSize &size)
        {
          auto element = structuredData::Element::New();
          element->setTag("VolumeSize");
          for (unsigned int row = 0; row < VDimensions; ++row)
          {
            // The index goes into "Row" because the reader finds the axis by that attribute alone.
            auto value = structuredData::Element::createElement("Value", convert::toStr(size[row], 10));
            value->setAttribute("Row", convert::toStr(row));
            element->addSubElement(value);
          }
          return element;
        }
      };
    } // namespace continuous
  } // namespace core
} // namespace orv

#endif
