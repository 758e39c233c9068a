#ifndef ORVIMAGEREADER_H
#define ORVIMAGEREADER_H

// The typed image reader: one file, a DICOM series or a numeric file series into an itk::Image of
// a pixel type and dimension fixed at compile time. Every file passes the checks of hostile files
// (orvimagefilechecks.h) before ITK reads it. The definitions are in orvimagereader.hxx; the
// library holds the 20 instances listed at the end of this header.

#include <itkImage.h>
#include <itkImageSource.h>
#include <itkMetaDataDictionary.h>

#include <string>
#include <vector>

namespace orv
{
  namespace io
  {
    /** How an image series is gathered. The values are fixed: they are those of the exported setters. */
    struct ImageSeriesReadStyle
    {
      enum Type
      {
        /** 3-D: a DICOM series for a folder or a ".dcm" / ".ima" file (any case), else one file. */
        Automatic = 0,
        SingleFile = 1,
        /** 3-D: the DICOM series of the folder that holds the named file, or of the named folder. */
        DicomSeries = 2,
        /** 3-D: the file name is a pattern with one whole-number conversion (slice%03d.png),
         *  numbered from 1 to the upper series limit. */
        NumericSeries = 3,
        /** As DicomSeries. */
        GdcmSeries = 4
      };
    };

    /** Reads one image of TInputPixel, rescales it on request and casts it to TOutputPixel. The
     *  2-D reader reads one file whatever the style; the 3-D reader gathers series. Not reference
     *  counted: it lives on the stack or as a member. */
    template <typename TInputPixel, typename TOutputPixel, unsigned int iDimension = 2>
    class ImageReader
    {
    public:
      static_assert(iDimension == 2 || iDimension == 3, "images are read in 2-D or 3-D");

      using InputPixelType = TInputPixel;
      using OutputPixelType = TOutputPixel;
      /** The rescale bounds and the rescaled intensities are of the input pixel type. */
      using RescaleValueType = TInputPixel;
      using InputImageType = itk::Image<TInputPixel, iDimension>;
      using OutputImageType = itk::Image<TOutputPixel, iDimension>;
      using OutputImagePointer = typename OutputImageType::Pointer;
      using MetaDataDictionaryArrayType = std::vector<itk::MetaDataDictionary>;

      ImageReader();
      virtual ~ImageReader();

      virtual const char *GetNameOfClass() const { return "ImageReader"; }

      /** Each setter stores a value that differs from the stored one and then clears the up-to-date
       *  flag; the same value changes nothing. */
      void setFileName(const std::string &fileName);
      void setSeriesReadStyle(ImageSeriesReadStyle::Type readStyle);
      void setRescaleImage(bool rescaleImage);
      void setRescaleMinimum(const RescaleValueType &minimum);
      void setRescaleMaximum(const RescaleValueType &maximum);
      void setUpperSeriesLimit(unsigned int upperLimit);

      /** Loads when the settings changed since the last load; the returned pointer keeps the image
       *  alive after the reader is gone. */
      OutputImagePointer GetOutput();

      /** The dictionaries of the last load, one per file read. */
      const MetaDataDictionaryArrayType &getMetaDictionaryArray() const;

    protected:
      using InputSourceType = itk::ImageSource<InputImageType>;
      using InputSourcePointer = typename InputSourceType::Pointer;

      void load();
      void load2D();
      void load3D();

      /** The sources of the 3-D reader, ready to run (the 2-D reader never calls them). */
      InputSourcePointer prepareSingleFileSource() const;
      InputSourcePointer prepareGDCMSource() const;
      InputSourcePointer prepareNumericSource() const;

    private:
      OutputImagePointer m_OutputImage;
      std::string m_FileName;
      unsigned int m_UpperSeriesLimit;
      bool m_UpToDate;
      bool m_RescaleImage;
      RescaleValueType m_RescaleMinimum;
      RescaleValueType m_RescaleMaximum;
      ImageSeriesReadStyle::Type m_SeriesReadStyle;
      MetaDataDictionaryArrayType m_MetaDictionaryArray;
    };

    /** Reads one image with a short-lived reader. `loadedDictionaries`, when not null, receives the
     *  dictionaries of the files read. */
    template <typename TInputPixel, typename TOutputPixel, unsigned int iDimension>
    typename ImageReader<TInputPixel, TOutputPixel, iDimension>::OutputImagePointer readTypedImage(
      const std::string &fileName,
      ImageSeriesReadStyle::Type readStyle,
      bool rescaleImage,
      typename ImageReader<TInputPixel, TOutputPixel, iDimension>::RescaleValueType rescaleMinimum,
      typename ImageReader<TInputPixel, TOutputPixel, iDimension>::RescaleValueType rescaleMaximum,
      unsigned int upperSeriesLimit,
      std::vector<itk::MetaDataDictionary> *loadedDictionaries);

// The pixel types of the library's instances, each in 2-D and 3-D.
#define ORV_IO_FOR_EACH_IMAGE_READER_PIXEL(MACRO) \
  MACRO(unsigned char)                             \
  MACRO(char)                                      \
  MACRO(unsigned short)                            \
  MACRO(short)                                     \
  MACRO(unsigned int)                              \
  MACRO(int)                                       \
  MACRO(unsigned long)                             \
  MACRO(long)                                      \
  MACRO(float)                                     \
  MACRO(double)

#define ORV_IO_IMAGE_READER_INSTANCE(EXTERN, T, D)                                                                       \
  EXTERN template class ImageReader<T, T, D>;                                                                          \
  EXTERN template ImageReader<T, T, D>::OutputImagePointer readTypedImage<T, T, D>(                                    \
    const std::string &, ImageSeriesReadStyle::Type, bool, T, T, unsigned int, std::vector<itk::MetaDataDictionary> *);

#define ORV_IO_EXTERN_IMAGE_READER(T)        \
  ORV_IO_IMAGE_READER_INSTANCE(extern, T, 2) \
  ORV_IO_IMAGE_READER_INSTANCE(extern, T, 3)

    ORV_IO_FOR_EACH_IMAGE_READER_PIXEL(ORV_IO_EXTERN_IMAGE_READER)

#undef ORV_IO_EXTERN_IMAGE_READER
  } // namespace io
} // namespace orv

#endif
