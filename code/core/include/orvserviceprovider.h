#ifndef ORVSERVICEPROVIDER_H
#define ORVSERVICEPROVIDER_H

#include <itkObject.h>

#include <string>

namespace orv
{
  namespace core
  {
    namespace services
    {
      /** A provider of a service stack: says whether it is responsible for a request and, in its
       *  subclass, serves it. Providers keep no state that a request changes. */
      template <class TRequest>
      class ServiceProvider : public itk::Object
      {
      public:
        using Self = ServiceProvider;
        using Superclass = itk::Object;
        using Pointer = itk::SmartPointer<Self>;
        using ConstPointer = itk::SmartPointer<const Self>;
        using RequestType = TRequest;

        itkTypeMacro(ServiceProvider, itk::Object);

        virtual bool acceptsRequest(const RequestType &request) const = 0;
        /** A short text naming the provider, "Class<I,O>". */
        virtual std::string getProviderLabel() const = 0;
        /** A one-line description, "Class, InputDimension: I, OutputDimension: O.". */
        virtual std::string getProviderSummary() const = 0;

      protected:
        ServiceProvider() = default;
        ~ServiceProvider() override = default;
      };

      /** The label of a provider of a class over input and output dimensions: "Class<I,O>". */
      inline std::string providerLabel(const std::string &className, unsigned int input, unsigned int output)
      {
        return className + "<" + std::to_string(input) + "," + std::to_string(output) + ">";
      }

      /** The summary of such a provider: "Class, InputDimension: I, OutputDimension: O.". */
      inline std::string providerSummary(const std::string &className, unsigned int input, unsigned int output)
      {
        return className + ", InputDimension: " + std::to_string(input) + ", OutputDimension: " + std::to_string(output) + ".";
      }
    } // namespace services
  } // namespace core
} // namespace orv

#endif
