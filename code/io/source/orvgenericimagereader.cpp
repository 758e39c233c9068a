/*
 * Loads an image, or a numeric series of images, whose dimension and pixel type become known only
 * from the file. The setters record what to read and mark the result as outdated; GetOutput calls
 * load if needed and returns the image with its type information. load checks the file and reads
 * its header, then picks loadScalar for 2-D or 3-D, which maps the component type to a C++ type
 * and reads the image. Failures inside load leave as the framework's exception, and the next
 * GetOutput tries again.
 */
#include "orvgenericimagereader.h"

#include "orvexceptionmacros.h"
#include "orvimagefilechecks.h"

#include <exception>

namespace orv
{
  namespace io
  {
    // Starts as not up to date, so the first GetOutput loads.
    GenericImageReader::GenericImageReader()
      : m_UpperSeriesLimit(255),
        m_UpToDate(false),
        m_SeriesReadStyle(ImageSeriesReadStyle::Automatic),
        m_LoadedDimension(0),
        m_LoadedPixelType(itk::IOPixelEnum::UNKNOWNPIXELTYPE),
        m_LoadedComponentType(itk::IOComponentEnum::UNKNOWNCOMPONENTTYPE)
    {
    }

    GenericImageReader::~GenericImageReader() = default;

    // Setting the same name again keeps the loaded image, even if the file has changed on disk in
    // the meantime.
    void GenericImageReader::setFileName(const std::string &fileName)
    {
      if (fileName != m_FileName)
      {
        m_UpToDate = false;
        m_FileName = fileName;
      }
    }

    const std::string &GenericImageReader::getFileName() const { return m_FileName; }

    void GenericImageReader::setSeriesReadStyle(ImageSeriesReadStyle::Type readStyle)
    {
      if (readStyle != m_SeriesReadStyle)
      {
        m_UpToDate = false;
        m_SeriesReadStyle = readStyle;
      }
    }

    ImageSeriesReadStyle::Type GenericImageReader::getSeriesReadStyle() const { return m_SeriesReadStyle; }

    // A changed limit forces a reload whatever the read style is.
    void GenericImageReader::setUpperSeriesLimit(unsigned int upperLimit)
    {
      if (upperLimit != m_UpperSeriesLimit)
      {
        m_UpToDate = false;
        m_UpperSeriesLimit = upperLimit;
      }
    }

    unsigned int GenericImageReader::getUpperSeriesLimit() const { return m_UpperSeriesLimit; }

    // The three references are written after the load, so they describe the returned image. The
    // reader keeps its own hold on that image until the next load; a caller who needs it longer
    // should store it in an ITK smart pointer.
    itk::DataObject *GenericImageReader::GetOutput(unsigned int &loadedDimension,
                                                   LoadedPixelType &loadedPixelType,
                                                   LoadedComponentType &loadedComponentType)
    {
      if (!m_UpToDate)
        this->load();
      loadedDimension = m_LoadedDimension;
      loadedPixelType = m_LoadedPixelType;
      loadedComponentType = m_LoadedComponentType;
      return m_Output;
    }

    // Doesn't trigger a load. Call GetOutput first, otherwise the array still holds what an
    // earlier load left in it.
    const GenericImageReader::MetaDataDictionaryArrayType &GenericImageReader::getMetaDictionaryArray() const
    {
      return m_MetaDictionaryArray;
    }

    // Ends in an exception and doesn't return. load depends on that: after a refusal it goes on to
    // use the image I/O without another test.
    void GenericImageReader::refuse(const std::string &file, const std::string &reason) const
    {
      orvExceptionInstanceMacro(core::ExceptionObject, filechecks::refusedFileText(file, reason));
    }

    void GenericImageReader::load()
    {
      // Dropped before anything can fail, so a failed load leaves no image of the previous file
      // behind, and the reader doesn't hold two images at once.
      m_Output = nullptr;

      // The header of a numeric series is that of its first file. The pattern comes from outside:
      // it is checked before a name is built with it.
      std::string probeName = m_FileName;
      if (m_SeriesReadStyle == ImageSeriesReadStyle::NumericSeries)
      {
        const std::string problem = filechecks::numberPatternProblem(m_FileName);
        if (!problem.empty())
          orvExceptionInstanceMacro(core::ExceptionObject, filechecks::noNumericFilesText(m_FileName, m_UpperSeriesLimit) << "; " << problem);
        // Number 1 stands for the whole series here: its header decides the type and dimension
        // with which all the files are read.
        probeName = filechecks::numberedFileName(m_FileName, 1);
      }

      try
      {
        filechecks::CheckedImageFile probe = filechecks::readCheckedHeader(probeName);
        if (probe.outcome == filechecks::CheckedImageFile::Missing || probe.outcome == filechecks::CheckedImageFile::NoImageIO)
          orvExceptionInstanceMacro(core::ExceptionObject,
                                    "No ImageIO found for given file. Please check if the file exists and has a supported format. File:"
                                      << probeName);
        // Once this line is passed the outcome is Passed, and the image I/O can be dereferenced.
        if (probe.outcome != filechecks::CheckedImageFile::Passed)
          this->refuse(probeName, probe.reason);

        // The checks of the file come first, so that a damaged file is refused with its name.
        itk::ImageIOBase &io = *probe.imageIO;
        // Applies to the probed file only, which for a series is the first one.
        const std::string reason = filechecks::checkImageData(io, probeName);
        if (!reason.empty())
          this->refuse(probeName, reason);

        m_LoadedComponentType = io.GetComponentType();
        m_LoadedPixelType = io.GetPixelType();
        // One channel labelled as RGB is plain scalar data. Without this step the pixel type test
        // below would turn the file away.
        if (m_LoadedPixelType == itk::IOPixelEnum::RGB && io.GetNumberOfComponents() == 1)
          m_LoadedPixelType = itk::IOPixelEnum::SCALAR;
        m_LoadedComponentTypeAsString = itk::ImageIOBase::GetComponentTypeAsString(m_LoadedComponentType);
        m_LoadedPixelTypeAsString = itk::ImageIOBase::GetPixelTypeAsString(m_LoadedPixelType);
        m_LoadedDimension = io.GetNumberOfDimensions();
        // The slices of a series are stacked, so 2-D files make a 3-D image. A series of 3-D files
        // stays at 3.
        if (m_SeriesReadStyle == ImageSeriesReadStyle::NumericSeries && m_LoadedDimension == 2)
          m_LoadedDimension = 3;

        // Has to come before the choice between loadScalar<2> and loadScalar<3>, where anything
        // other than 2 is taken as 3; a 4-D file is stopped here.
        if (m_LoadedDimension != 2 && m_LoadedDimension != 3)
          orvExceptionInstanceMacro(core::ExceptionObject,
                                    "The file uses a number of dimensions that is not supported in this application. PixelType: "
                                      << m_LoadedPixelTypeAsString << "; ComponentType: " << m_LoadedComponentTypeAsString
                                      << "; Number of dimension: " << m_LoadedDimension);
        // Files with vectors or colours end here, since loadScalar reads one value per pixel.
        if (m_LoadedPixelType != itk::IOPixelEnum::SCALAR)
          orvExceptionInstanceMacro(core::ExceptionObject,
                                    "The file uses a pixel type that is not supported in this application. PixelType: "
                                      << m_LoadedPixelTypeAsString << "; ComponentType: " << m_LoadedComponentTypeAsString
                                      << "; Number of pixel channels: " << io.GetNumberOfComponents()
                                      << "; Number of image dimensions: " << m_LoadedDimension);
        // The typed reader checks and reads the file again with an image I/O of its own.
        probe.imageIO = nullptr;
        // The reference io must not be used from here on, because the object behind it may be
        // gone.
        if (m_LoadedDimension == 2)
          this->loadScalar<2>();
        else
          this->loadScalar<3>();
      }
      catch (const core::ExceptionObject &)
      {
        // This handler has to stay first: these exceptions already carry their full text, and a
        // later handler would wrap them a second time.
        throw;
      }
      catch (const itk::ExceptionObject &error)
      {
        // Also ITK's failures name the file: the caller gets the framework's exception alone.
        this->refuse(m_FileName, error.GetDescription());
      }
      catch (const std::exception &error)
      {
        // Covers standard exceptions such as std::bad_alloc. For a series the name given is the
        // pattern, as the failing file isn't known here.
        this->refuse(m_FileName, error.what());
      }
      catch (...)
      {
        // ITK's HDF5 reader lets HDF5's own exceptions pass.
        this->refuse(m_FileName, "the image library failed with an exception of its own");
      }
      // Reached only after a successful read, because each handler above throws.
      m_UpToDate = true;
    }

    // Translates the component type found at run time into a compile-time pixel type. The lambda
    // is generic and uses its argument for the type alone; the zero passed to it is never read.
    template <unsigned int iDimension>
    void GenericImageReader::loadScalar()
    {
      // The stored name: for a numeric series the pattern itself.
      const auto read = [&](auto pixel) {
        using PixelType = decltype(pixel);
        // Input and output pixel type are the same, so the image keeps the type stored in the
        // file. The call also fills the dictionaries that getMetaDictionaryArray returns.
        m_Output = readTypedImage<PixelType, PixelType, iDimension>(m_FileName, m_SeriesReadStyle, false, 0, 0, m_UpperSeriesLimit,
                                                                    &m_MetaDictionaryArray)
                     .GetPointer();
      };
      // Each case instantiates the reader for one type. With ten types and two dimensions that
      // makes twenty readers, so a new case adds two more.
      switch (m_LoadedComponentType)
      {
        case itk::IOComponentEnum::UCHAR:
          return read(static_cast<unsigned char>(0));
        case itk::IOComponentEnum::CHAR:
          return read(static_cast<char>(0));
        case itk::IOComponentEnum::USHORT:
          return read(static_cast<unsigned short>(0));
        case itk::IOComponentEnum::SHORT:
          return read(static_cast<short>(0));
        case itk::IOComponentEnum::UINT:
          return read(static_cast<unsigned int>(0));
        case itk::IOComponentEnum::INT:
          return read(static_cast<int>(0));
        case itk::IOComponentEnum::ULONG:
          return read(static_cast<unsigned long>(0));
        case itk::IOComponentEnum::LONG:
          return read(static_cast<long>(0));
        case itk::IOComponentEnum::FLOAT:
          return read(static_cast<float>(0));
        case itk::IOComponentEnum::DOUBLE:
          return read(static_cast<double>(0));
        // Component types without a case, such as long long, are refused, and m_Output stays null
        // as load left it.
        default:
          orvExceptionInstanceMacro(core::ExceptionObject,
                                    "The file uses a pixel component type that is not supported in this application. PixelType: "
                                      << m_LoadedPixelTypeAsString << "; ComponentType: " << m_LoadedComponentTypeAsString
                                      << "; Number of dimension: " << m_LoadedDimension);
      }
    }
  } // namespace io
} // namespace orv
