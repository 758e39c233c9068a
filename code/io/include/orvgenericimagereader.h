#ifndef ORVGENERICIMAGEREADER_H
#define ORVGENERICIMAGEREADER_H

#include "orvimagereader.h"

#include <itkDataObject.h>
#include <itkImageIOBase.h>
#include <itkMetaDataDictionary.h>
#include <itkObject.h>
#include <itkObjectFactory.h>

#include <string>
#include <vector>

namespace orv
{
  namespace io
  {
    /** Reads an image whose pixel type the caller does not know: ITK's image I/O reads the header,
     *  the image must be scalar with 2 or 3 dimensions and one of ten component types, and the
     *  typed reader of that component type and dimension reads it. The caller casts the output to
     *  the itk::Image of the reported component type and dimension. A numeric series of 2-D files
     *  is read as one 3-D image. Every failure is an orv::core::ExceptionObject that names the file. */
    class GenericImageReader : public itk::Object
    {
    public:
      using Self = GenericImageReader;
      using Superclass = itk::Object;
      using Pointer = itk::SmartPointer<Self>;
      using ConstPointer = itk::SmartPointer<const Self>;
      using MetaDataDictionaryArrayType = std::vector<itk::MetaDataDictionary>;
      using LoadedPixelType = itk::IOPixelEnum;
      using LoadedComponentType = itk::IOComponentEnum;

      itkNewMacro(Self);
      itkTypeMacro(GenericImageReader, itk::Object);

      /** Each setter stores a value that differs from the stored one and then clears the up-to-date
       *  flag, so that the next GetOutput reads again; the same value changes nothing. No Modified(). */
      void setFileName(const std::string &fileName);
      const std::string &getFileName() const;
      void setSeriesReadStyle(ImageSeriesReadStyle::Type readStyle);
      ImageSeriesReadStyle::Type getSeriesReadStyle() const;
      void setUpperSeriesLimit(unsigned int upperLimit);
      unsigned int getUpperSeriesLimit() const;

      /** Loads when the settings changed since the last load, then reports the loaded dimension,
       *  pixel type and component type. The reader keeps its reference to the image until the next
       *  load or its end: a caller that outlives it takes its own smart pointer. */
      itk::DataObject *GetOutput(unsigned int &loadedDimension,
                                 LoadedPixelType &loadedPixelType,
                                 LoadedComponentType &loadedComponentType);

      /** The dictionaries of the last successful load, one per file read. Does not load. */
      const MetaDataDictionaryArrayType &getMetaDictionaryArray() const;

    protected:
      GenericImageReader();
      ~GenericImageReader() override;

    private:
      void load();
      /** Reads the probed file with the typed reader of the component type, in `iDimension`. */
      template <unsigned int iDimension>
      void loadScalar();
      /** Throws the refusal of the file by the framework's convention. */
      [[noreturn]] void refuse(const std::string &file, const std::string &reason) const;

      itk::DataObject::Pointer m_Output;
      std::string m_FileName;
      unsigned int m_UpperSeriesLimit;
      bool m_UpToDate;
      ImageSeriesReadStyle::Type m_SeriesReadStyle;
      unsigned int m_LoadedDimension;
      LoadedPixelType m_LoadedPixelType;
      LoadedComponentType m_LoadedComponentType;
      std::string m_LoadedComponentTypeAsString;
      std::string m_LoadedPixelTypeAsString;
      MetaDataDictionaryArrayType m_MetaDictionaryArray;
    };
  } // namespace io
} // namespace orv

#endif
