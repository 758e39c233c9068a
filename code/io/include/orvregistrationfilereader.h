#ifndef ORVREGISTRATIONFILEREADER_H
#define ORVREGISTRATIONFILEREADER_H

#include "orvregistrationbase.h"

#include <itkObject.h>
#include <itkObjectFactory.h>

#include <string>

namespace orv
{
  namespace io
  {
    /** Reads a registration file (structured-data XML) into a registration with its direct and
     *  inverse kernels and its tags. The kernels are built by the loaders of the process-wide loader
     *  stack. With lazy loading preferred (the default) field kernels read their field when first
     *  used; otherwise while the file is read. A reader keeps nothing between reads. */
    class RegistrationFileReader : public itk::Object
    {
    public:
      using Self = RegistrationFileReader;
      using Superclass = itk::Object;
      using Pointer = itk::SmartPointer<Self>;
      using ConstPointer = itk::SmartPointer<const Self>;
      using RegistrationPointer = core::RegistrationBase::Pointer;

      itkNewMacro(Self);
      itkTypeMacro(RegistrationFileReader, itk::Object);

      /** A new registration, never null; failures throw and leave no registration behind. */
      RegistrationPointer read(const std::string &path) const;

      void setPreferLazyLoading(bool preferLazyLoading) { m_PreferLazyLoading = preferLazyLoading; }
      bool getPreferLazyLoading() const { return m_PreferLazyLoading; }

    protected:
      RegistrationFileReader();
      ~RegistrationFileReader() override;
      void PrintSelf(std::ostream &os, itk::Indent indent) const override;

    private:
      bool m_PreferLazyLoading = true;
    };
  } // namespace io
} // namespace orv

#endif
