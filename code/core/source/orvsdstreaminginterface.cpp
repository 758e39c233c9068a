/*
 * Public entry points that turn an object into an element tree and back. The work is done by the
 * SDInternal methods, and streamFromSDInternal is reached with a non-null element.
 */
#include "orvsdstreaminginterface.h"

#include "orvexceptionmacros.h"

namespace orv
{
  namespace structuredData
  {
    StreamingInterface::~StreamingInterface() = default;

    Element::Pointer StreamingInterface::streamToStructuredData() const { return this->streamToSDInternal(); }

    void StreamingInterface::streamFromStructuredData(const Element *element)
    {
      if (element == nullptr)
        orvExceptionStaticMacro(core::ExceptionObject,
                                "Error. Cannot stream from StructuredData element. Passed element pointer is NULL.");
      this->streamFromSDInternal(element);
    }
  } // namespace structuredData
} // namespace orv
