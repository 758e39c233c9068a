/*
 * Turns a file name and a few settings into an image in memory, with the metadata of the files
 * read. The setters only mark the cached result stale; GetOutput then loads on demand, through a
 * plain path in 2-D or one that gathers series in 3-D. A load takes a checked source that has not
 * run yet, joins an optional rescale and a cast to it, and pulls the voxels with one Update. The
 * cached members change last, so a failed load keeps the earlier image and the next GetOutput
 * tries again.
 */
#ifndef ORVIMAGEREADER_HXX
#define ORVIMAGEREADER_HXX

#include "orvimagereader.h"

#include "orvexceptionmacros.h"
#include "orvfiledispatch.h"
#include "orvimagefilechecks.h"

#include <itkCastImageFilter.h>
#include <itkGDCMImageIO.h>
#include <itkImageFileReader.h>
#include <itkImageSeriesReader.h>
#include <itkRescaleIntensityImageFilter.h>
#include <itksys/SystemTools.hxx>

#include <cctype>

namespace orv
{
  namespace io
  {
    // The flag starts false, so the first GetOutput loads even when every setter was given the
    // default value and changed nothing.
    template <typename TInputPixel, typename TOutputPixel, unsigned int iDimension>
    ImageReader<TInputPixel, TOutputPixel, iDimension>::ImageReader()
      : m_UpperSeriesLimit(255),
        m_UpToDate(false),
        m_RescaleImage(false),
        m_RescaleMinimum(0),
        m_RescaleMaximum(static_cast<RescaleValueType>(255)),
        m_SeriesReadStyle(ImageSeriesReadStyle::Automatic)
    {
    }

    template <typename TInputPixel, typename TOutputPixel, unsigned int iDimension>
    ImageReader<TInputPixel, TOutputPixel, iDimension>::~ImageReader() = default;

    template <typename TInputPixel, typename TOutputPixel, unsigned int iDimension>
    void ImageReader<TInputPixel, TOutputPixel, iDimension>::setFileName(const std::string &fileName)
    {
      if (fileName != m_FileName)
      {
        m_FileName = fileName;
        m_UpToDate = false;
      }
    }

    template <typename TInputPixel, typename TOutputPixel, unsigned int iDimension>
    void ImageReader<TInputPixel, TOutputPixel, iDimension>::setSeriesReadStyle(ImageSeriesReadStyle::Type readStyle)
    {
      if (readStyle != m_SeriesReadStyle)
      {
        m_SeriesReadStyle = readStyle;
        m_UpToDate = false;
      }
    }

    template <typename TInputPixel, typename TOutputPixel, unsigned int iDimension>
    void ImageReader<TInputPixel, TOutputPixel, iDimension>::setRescaleImage(bool rescaleImage)
    {
      if (rescaleImage != m_RescaleImage)
      {
        m_RescaleImage = rescaleImage;
        m_UpToDate = false;
      }
    }

    template <typename TInputPixel, typename TOutputPixel, unsigned int iDimension>
    void ImageReader<TInputPixel, TOutputPixel, iDimension>::setRescaleMinimum(const RescaleValueType &minimum)
    {
      // The two bounds are not compared with each other here, so they can be set in either order;
      // the rescale filter sees the pair only at the next load. A NaN bound never equals the
      // stored one and therefore forces a reload each time.
      if (minimum != m_RescaleMinimum)
      {
        m_RescaleMinimum = minimum;
        m_UpToDate = false;
      }
    }

    template <typename TInputPixel, typename TOutputPixel, unsigned int iDimension>
    void ImageReader<TInputPixel, TOutputPixel, iDimension>::setRescaleMaximum(const RescaleValueType &maximum)
    {
      if (maximum != m_RescaleMaximum)
      {
        m_RescaleMaximum = maximum;
        m_UpToDate = false;
      }
    }

    template <typename TInputPixel, typename TOutputPixel, unsigned int iDimension>
    void ImageReader<TInputPixel, TOutputPixel, iDimension>::setUpperSeriesLimit(unsigned int upperLimit)
    {
      // A new limit makes the image stale whatever the read style, although only the numeric
      // series uses it.
      if (upperLimit != m_UpperSeriesLimit)
      {
        m_UpperSeriesLimit = upperLimit;
        m_UpToDate = false;
      }
    }

    template <typename TInputPixel, typename TOutputPixel, unsigned int iDimension>
    typename ImageReader<TInputPixel, TOutputPixel, iDimension>::OutputImagePointer
    ImageReader<TInputPixel, TOutputPixel, iDimension>::GetOutput()
    {
      if (!m_UpToDate)
        this->load();
      // The caller shares the cached image and gets no copy: pixels changed through this pointer
      // also show in later GetOutput calls, until a reload puts a new image in its place.
      return m_OutputImage;
    }

    template <typename TInputPixel, typename TOutputPixel, unsigned int iDimension>
    const typename ImageReader<TInputPixel, TOutputPixel, iDimension>::MetaDataDictionaryArrayType &
    ImageReader<TInputPixel, TOutputPixel, iDimension>::getMetaDictionaryArray() const
    {
      // Does not load, so call GetOutput first. The reference is to the member itself, whose
      // content the next successful load replaces.
      return m_MetaDictionaryArray;
    }

    template <typename TInputPixel, typename TOutputPixel, unsigned int iDimension>
    void ImageReader<TInputPixel, TOutputPixel, iDimension>::load()
    {
      if constexpr (iDimension == 2)
        this->load2D();
      else
        this->load3D();
    }

    template <typename TInputPixel, typename TOutputPixel, unsigned int iDimension>
    void ImageReader<TInputPixel, TOutputPixel, iDimension>::load2D()
    {
      // One file, whatever the style: only the 3-D reader gathers series.
      const InputSourcePointer source = this->prepareSingleFileSource();
      // The static cast holds only because prepareSingleFileSource returns nothing but an
      // itk::ImageFileReader; another source type there would make it undefined behaviour. The
      // source pointer owns the reader until the function ends.
      auto *reader = static_cast<itk::ImageFileReader<InputImageType> *>(source.GetPointer());
      auto cast = itk::CastImageFilter<InputImageType, OutputImageType>::New();
      auto rescale = itk::RescaleIntensityImageFilter<InputImageType, InputImageType>::New();
      // The rescale maps the lowest and highest intensity found in the image linearly onto the two
      // bounds. With bounds 0 and 255 and intensities from 0 to 510, a pixel of 100 becomes 50.
      rescale->SetOutputMinimum(m_RescaleMinimum);
      rescale->SetOutputMaximum(m_RescaleMaximum);
      rescale->SetInput(reader->GetOutput());
      // The rescale filter is wired to the reader in both cases but runs only when the cast pulls
      // from it.
      if (m_RescaleImage)
        cast->SetInput(rescale->GetOutput());
      else
        cast->SetInput(reader->GetOutput());
      cast->Update();

      OutputImagePointer output = cast->GetOutput();
      // Detaches the image from the cast filter, which ends with this function, so that a later
      // update of the image cannot reach back into this pipeline.
      output->DisconnectPipeline();
      // The dictionary is filled when the header is read, so it is taken after Update, and copied
      // because the image I/O may end with the reader.
      m_MetaDictionaryArray = MetaDataDictionaryArrayType(1, reader->GetImageIO()->GetMetaDataDictionary());
      m_OutputImage = output;
      m_UpToDate = true;
    }

    template <typename TInputPixel, typename TOutputPixel, unsigned int iDimension>
    void ImageReader<TInputPixel, TOutputPixel, iDimension>::load3D()
    {
      // Explicit instantiation of the class compiles this member for 2-D as well; there the body
      // is empty.
      if constexpr (iDimension == 3)
      {
        using FileReaderType = itk::ImageFileReader<InputImageType>;
        using SeriesReaderType = itk::ImageSeriesReader<InputImageType>;
        std::string extension = core::FileDispatch::getExtension(m_FileName);
        // Lower case makes "scan.DCM" and "scan.dcm" choose the same source; the file name itself
        // keeps its case. The cast to unsigned char is needed because tolower is undefined for
        // negative char values.
        for (char &c : extension)
          c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

        auto cast = itk::CastImageFilter<InputImageType, OutputImageType>::New();
        auto rescale = itk::RescaleIntensityImageFilter<InputImageType, InputImageType>::New();
        rescale->SetOutputMinimum(m_RescaleMinimum);
        rescale->SetOutputMaximum(m_RescaleMaximum);

        InputSourcePointer source;
        // The checks run inside the prepare functions, so a refused file throws here, before any
        // filter has run.
        switch (m_SeriesReadStyle)
        {
          case ImageSeriesReadStyle::NumericSeries:
            source = this->prepareNumericSource();
            break;
          case ImageSeriesReadStyle::DicomSeries:
          case ImageSeriesReadStyle::GdcmSeries:
            source = this->prepareGDCMSource();
            break;
          case ImageSeriesReadStyle::Automatic:
            // The folder test is needed besides the extensions because a folder name usually has
            // none.
            if (itksys::SystemTools::FileIsDirectory(m_FileName) || extension == ".dcm" || extension == ".ima")
              source = this->prepareGDCMSource();
            else
              source = this->prepareSingleFileSource();
            break;
          // SingleFile ends up here, as does a value outside the enumeration.
          default:
            source = this->prepareSingleFileSource();
        }

        if (m_RescaleImage)
        {
          // A series arrives as one volume, so the intensity range is taken over all slices
          // together and their relative brightness is kept.
          rescale->SetInput(source->GetOutput());
          cast->SetInput(rescale->GetOutput());
        }
        else
        {
          cast->SetInput(source->GetOutput());
        }
        cast->Update();

        // Collected in a local first, because the last branch below can still throw and the member
        // must then keep the dictionaries of the earlier load.
        MetaDataDictionaryArrayType dictionaries;
        if (auto *fileReader = dynamic_cast<FileReaderType *>(source.GetPointer()))
        {
          dictionaries.push_back(fileReader->GetImageIO()->GetMetaDataDictionary());
        }
        else if (auto *seriesReader = dynamic_cast<SeriesReaderType *>(source.GetPointer()))
        {
          // The series reader fills this array during Update and owns the dictionaries behind the
          // pointers, so they are copied before it goes away.
          for (const itk::MetaDataDictionary *dictionary : *seriesReader->GetMetaDataDictionaryArray())
            dictionaries.push_back(*dictionary);
        }
        else
        {
          // The present prepare functions return one of the two reader types above; a new kind of
          // source needs its own branch here to deliver its dictionaries.
          orvExceptionInstanceMacro(core::ExceptionObject,
                                    "Image reader is not valid. Internal reader seams not to be itk::ImageFileReader or itk::ImageSeriesReader.");
        }

        OutputImagePointer output = cast->GetOutput();
        output->DisconnectPipeline();
        m_MetaDictionaryArray = std::move(dictionaries);
        m_OutputImage = output;
        m_UpToDate = true;
      }
    }

    template <typename TInputPixel, typename TOutputPixel, unsigned int iDimension>
    typename ImageReader<TInputPixel, TOutputPixel, iDimension>::InputSourcePointer
    ImageReader<TInputPixel, TOutputPixel, iDimension>::prepareSingleFileSource() const
    {
      const filechecks::CheckedImageFile checked = filechecks::checkImageFile(m_FileName);
      // A missing file, an unknown format and a refused one all become the same exception type and
      // differ only in the reason.
      if (checked.outcome != filechecks::CheckedImageFile::Passed)
        orvExceptionInstanceMacro(core::ExceptionObject, filechecks::refusedFileText(m_FileName, checked.reason));
      auto reader = itk::ImageFileReader<InputImageType>::New();
      // The image I/O that passed the checks reads the voxels.
      reader->SetImageIO(checked.imageIO);
      reader->SetFileName(m_FileName);
      // The returned base pointer takes its own reference, so the reader survives the local one.
      // No voxel is read until the caller's Update.
      return reader.GetPointer();
    }

    template <typename TInputPixel, typename TOutputPixel, unsigned int iDimension>
    typename ImageReader<TInputPixel, TOutputPixel, iDimension>::InputSourcePointer
    ImageReader<TInputPixel, TOutputPixel, iDimension>::prepareGDCMSource() const
    {
      if constexpr (iDimension == 3)
      {
        const filechecks::DicomSeriesFiles series = filechecks::findDicomSeries(m_FileName);
        // An empty refusedFile does not mean that a series was found: no match also leaves it
        // empty and is caught by the file name test below.
        if (!series.refusedFile.empty())
          orvExceptionInstanceMacro(core::ExceptionObject, filechecks::refusedFileText(series.refusedFile, series.reason));
        auto reader = itk::ImageSeriesReader<InputImageType>::New();
        reader->SetImageIO(itk::GDCMImageIO::New());
        // The slices are stacked in the order of these names.
        reader->SetFileNames(series.fileNames);
        if (reader->GetFileNames().empty())
          orvExceptionInstanceMacro(core::ExceptionObject,
                                    "Image reader is not correctly configured. Preparing a series reading of a DICOM source no(!) dicom "
                                    "files were found. search location: "
                                      << m_FileName);
        return reader.GetPointer();
      }
      else
      {
        return nullptr;
      }
    }

    template <typename TInputPixel, typename TOutputPixel, unsigned int iDimension>
    typename ImageReader<TInputPixel, TOutputPixel, iDimension>::InputSourcePointer
    ImageReader<TInputPixel, TOutputPixel, iDimension>::prepareNumericSource() const
    {
      if constexpr (iDimension == 3)
      {
        // The pattern comes from outside: it is checked before any name is built with it.
        const std::string problem = filechecks::numberPatternProblem(m_FileName);
        if (!problem.empty())
          orvExceptionInstanceMacro(core::ExceptionObject, filechecks::noNumericFilesText(m_FileName, m_UpperSeriesLimit) << "; " << problem);
        // Every number up to the limit must exist. For slice%03d.png and a limit of 3 the names
        // are slice001.png to slice003.png; if slice002.png is missing, the load throws and does
        // not return a shorter volume.
        const filechecks::NumericSeriesFiles series = filechecks::checkNumericSeries(m_FileName, m_UpperSeriesLimit);
        if (!series.missingFile.empty())
          orvExceptionInstanceMacro(core::ExceptionObject, filechecks::missingNumericFileText(m_FileName, m_UpperSeriesLimit, series.missingFile));
        if (!series.refusedFile.empty())
          orvExceptionInstanceMacro(core::ExceptionObject, filechecks::refusedFileText(series.refusedFile, series.reason));
        auto reader = itk::ImageSeriesReader<InputImageType>::New();
        // One image I/O, that of the first file, serves the whole series, which works because the
        // check holds every file to the same format.
        reader->SetImageIO(series.imageIO);
        reader->SetFileNames(series.fileNames);
        // Reached without a missing or refused file when the limit is 0, since the numbering
        // starts at 1.
        if (reader->GetFileNames().empty())
          orvExceptionInstanceMacro(core::ExceptionObject, filechecks::noNumericFilesText(m_FileName, m_UpperSeriesLimit));
        return reader.GetPointer();
      }
      else
      {
        return nullptr;
      }
    }

    template <typename TInputPixel, typename TOutputPixel, unsigned int iDimension>
    typename ImageReader<TInputPixel, TOutputPixel, iDimension>::OutputImagePointer readTypedImage(
      const std::string &fileName,
      ImageSeriesReadStyle::Type readStyle,
      bool rescaleImage,
      typename ImageReader<TInputPixel, TOutputPixel, iDimension>::RescaleValueType rescaleMinimum,
      typename ImageReader<TInputPixel, TOutputPixel, iDimension>::RescaleValueType rescaleMaximum,
      unsigned int upperSeriesLimit,
      std::vector<itk::MetaDataDictionary> *loadedDictionaries)
    {
      ImageReader<TInputPixel, TOutputPixel, iDimension> reader;
      reader.setFileName(fileName);
      reader.setSeriesReadStyle(readStyle);
      reader.setRescaleImage(rescaleImage);
      reader.setRescaleMaximum(rescaleMaximum);
      reader.setRescaleMinimum(rescaleMinimum);
      reader.setUpperSeriesLimit(upperSeriesLimit);
      // The smart pointer keeps the image alive when the local reader ends. If the load throws,
      // the caller's dictionaries stay as they were.
      typename ImageReader<TInputPixel, TOutputPixel, iDimension>::OutputImagePointer image = reader.GetOutput();
      if (loadedDictionaries != nullptr)
        *loadedDictionaries = reader.getMetaDictionaryArray();
      return image;
    }
  } // namespace io
} // namespace orv

#endif
