#ifndef ORVSDSTREAMINGINTERFACE_H
#define ORVSDSTREAMINGINTERFACE_H

#include "orvsdelement.h"

namespace orv
{
  namespace structuredData
  {
    /** Mix-in of objects that describe themselves as a structured-data tree. */
    class StreamingInterface
    {
    public:
      Element::Pointer streamToStructuredData() const;
      /** Throws orv::core::ExceptionObject for a null element. */
      void streamFromStructuredData(const Element *element);

    protected:
      StreamingInterface() = default;
      virtual ~StreamingInterface();

      virtual Element::Pointer streamToSDInternal() const = 0;
      virtual void streamFromSDInternal(const Element *element) = 0;
    };
  } // namespace structuredData
} // namespace orv

#endif
