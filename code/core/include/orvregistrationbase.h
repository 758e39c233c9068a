#ifndef ORVREGISTRATIONBASE_H
#define ORVREGISTRATIONBASE_H

#include <itkObject.h>
#include <itkObjectFactory.h>

#include <map>
#include <string>

namespace orv
{
  namespace io
  {
    class RegistrationFileReader;
  }

  namespace core
  {
    /** Base of every registration: its dimensions and representation limits, and a tag dictionary
     *  that holds a unique "RegistrationUID" from the moment the registration exists. */
    class RegistrationBase : public itk::Object
    {
    public:
      using Self = RegistrationBase;
      using Superclass = itk::Object;
      using Pointer = itk::SmartPointer<Self>;
      using ConstPointer = itk::SmartPointer<const Self>;
      using TagMapType = std::map<std::string, std::string>;

      itkTypeMacro(RegistrationBase, itk::Object);

      static const char *const RegistrationUIDTag;

      virtual unsigned int getMovingDimensions() const = 0;
      virtual unsigned int getTargetDimensions() const = 0;
      virtual bool isTargetRepresentationLimited() const = 0;
      virtual bool isMovingRepresentationLimited() const = 0;

      std::string getRegistrationUID() const;
      bool getTagValue(const std::string &name, std::string &value) const;
      const TagMapType &getTags() const { return m_Tags; }

    protected:
      // The reader hands over the tags that a registration file stores.
      friend class ::orv::io::RegistrationFileReader;

      RegistrationBase();
      ~RegistrationBase() override;

      /** Replaces the tags; the registration keeps its id unless `tags` bring one. */
      virtual void setTagValues(const TagMapType &tags);
      virtual TagMapType &getTagValues();

      void ensureRegistrationUID();
      void PrintSelf(std::ostream &os, itk::Indent indent) const override;

    private:
      TagMapType m_Tags;
    };

    /** A new DICOM UID (GDCM's default root). GDCM is loaded on the first call. */
    std::string generateUID();
  } // namespace core
} // namespace orv

#endif
