/*
 * Reads a registration from an XML file by finding its direct and inverse kernel elements and
 * asking the loader stack for a loader for each. Either kernel may depend on the other, so
 * whichever loads first is put into the other's request as the complementary kernel. The loaders
 * then build the registration between them, and the tags are set last.
 */
#include "orvregistrationfilereader.h"

#include "orvexceptionmacros.h"
#include "orvkernelinstances.h"
#include "orvkernelloaderhelpers.h"
#include "orvkernelloaderloadpolicy.h"
#include "orvlogbook.h"
#include "orvsdxmlfilereader.h"

namespace orv
{
  namespace io
  {
    RegistrationFileReader::RegistrationFileReader() = default;
    RegistrationFileReader::~RegistrationFileReader() = default;

    RegistrationFileReader::RegistrationPointer RegistrationFileReader::read(const std::string &path) const
    {
      auto fileReader = structuredData::XMLFileReader::New();
      if (this->GetDebug())
        orvLogInfoMacro("Read registration file. File: " << path);
      const structuredData::Element::Pointer root = fileReader->read(path);
      if (root->getSubElementsCount() == 0)
        orvExceptionInstanceMacro(core::ExceptionObject, "Illegal registration file. No registration stored.");
      // Only the first sub element is read; further ones are ignored. The reference stays valid
      // because root holds the tree until the method returns.
      const structuredData::Element &registrationElement = *root->getSubElement(0);

      const auto begin = registrationElement.getSubElementBegin();
      const auto end = registrationElement.getSubElementEnd();
      const auto directPosition = structuredData::findNextSubElement(begin, end, "Kernel", "ID", "direct");
      if (directPosition == end)
        orvExceptionInstanceMacro(core::ExceptionObject, "Illegal registration file. No direct kernel entry found");
      const auto inversePosition = structuredData::findNextSubElement(begin, end, "Kernel", "ID", "inverse");
      if (inversePosition == end)
        orvExceptionInstanceMacro(core::ExceptionObject, "Illegal registration file. No inverse kernel entry found");

      RegistrationKernelLoadRequest directRequest(*directPosition, m_PreferLazyLoading, nullptr);
      RegistrationKernelLoadRequest inverseRequest(*inversePosition, m_PreferLazyLoading, nullptr);

      // A direct kernel that is the inversion of the inverse one needs the inverse kernel first.
      RegistrationKernelLoaderBase *directLoader = LoaderStack::findProvider(directRequest);
      // Declared outside the block because it is handed over at the end, and it keeps the kernel
      // alive while the inverse loader may use it as the complementary kernel.
      itk::Object::Pointer directKernel;
      if (directLoader != nullptr)
      {
        directKernel = directLoader->loadKernel(directRequest);
        inverseRequest.complementaryKernel = dynamic_cast<const core::DimensionlessRegistrationKernelBase *>(directKernel.GetPointer());
      }
      else if (this->GetDebug())
        orvLogDebugMacro("No responsible loader available for given direct request. Try to load inverse request first and retry "
                         "with additional complementary kernel.");

      RegistrationKernelLoaderBase *inverseLoader = LoaderStack::findProvider(inverseRequest);
      // If neither kernel finds a loader without the other, the read ends here, so the error names
      // the inverse request.
      if (inverseLoader == nullptr)
        orvExceptionInstanceMacro(core::MissingProviderException,
                                  "No responsible loader available for given inverse request. Request:" << inverseRequest);
      const itk::Object::Pointer inverseKernel = inverseLoader->loadKernel(inverseRequest);

      if (directLoader == nullptr)
      {
        // Second attempt, now with the inverse kernel in the request; the stack must be searched
        // again because the first search found no loader.
        directRequest.complementaryKernel = dynamic_cast<const core::DimensionlessRegistrationKernelBase *>(inverseKernel.GetPointer());
        directLoader = LoaderStack::findProvider(directRequest);
        if (directLoader == nullptr)
          orvExceptionInstanceMacro(core::MissingProviderException,
                                    "No responsible loader available for given direct request. Request:" << directRequest);
        directKernel = directLoader->loadKernel(directRequest);
      }

      // Starts empty: the direct loader creates the registration, and the inverse kernel must then
      // fit it. With the shared hand-over helper, a direct kernel from 2 to 3 gives a
      // Registration<2,3>, which takes only an inverse kernel from 3 to 2.
      RegistrationPointer registration;
      directLoader->addAsDirectKernel(directKernel, registration);
      inverseLoader->addAsInverseKernel(inverseKernel, registration);

      // Tags: every element from the first "Tag" on that has a "Name"; a repeated name keeps its first value.
      core::RegistrationBase::TagMapType tags;
      for (auto position = structuredData::findNextSubElement(begin, end, "Tag", "", ""); position != end; ++position)
      {
        const structuredData::Element &tag = **position;
        // emplace leaves an existing entry alone, so name A with value 1 and later A with value 2
        // gives 1.
        if (tag.attributeExists("Name"))
          tags.emplace(tag.getAttribute("Name"), tag.getValue());
        else if (this->GetDebug())
          orvLogInfoMacro("Error when reading registration. Tag is invalid, no tag name. Tag value: " << tag.getValue());
      }
      registration->setTagValues(tags);
      return registration;
    }

    void RegistrationFileReader::PrintSelf(std::ostream &os, itk::Indent indent) const
    {
      Superclass::PrintSelf(os, indent);
      os << indent << "Prefere lazy loading :" << m_PreferLazyLoading << std::endl;
    }
  } // namespace io
} // namespace orv
