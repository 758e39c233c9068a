#include "vexodicomimagereader.h"

#include "vexoexception.h"
#include "vexoiomimetypes.h"
#include "vexoitkimageio.h"

#include <itkGDCMImageIO.h>
#include <itkGDCMSeriesFileNames.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace vexo
{
  DicomMimeType::DicomMimeType() : CustomMimeType(IOMimeTypes::DEFAULT_BASE_NAME() + ".image.dicom")
  {
    this->SetCategory("Images");
    this->SetComment("DICOM image");
    this->AddExtension("dcm");
  }

  bool DicomMimeType::AppliesByContent(const std::string &path) const
  {
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
      return true;
    return std::filesystem::is_regular_file(path, error) && itk::GDCMImageIO::New()->CanReadFile(path.c_str());
  }

  DicomImageReader::DicomImageReader() : AbstractFileReader(DicomMimeType(), "DICOM image") {}

  std::vector<BaseData::Pointer> DicomImageReader::Read()
  {
    const std::string location = this->GetInputLocation();
    std::error_code error;
    if (!std::filesystem::is_directory(location, error))
      return {ReadSeries({location}).GetPointer()};

    auto names = itk::GDCMSeriesFileNames::New();
    names->SetDirectory(location);
    const std::vector<std::string> series = names->GetSeriesUIDs();
    if (series.empty())
      vexoThrow() << "the folder holds no DICOM series";
    std::vector<BaseData::Pointer> images;
    for (const std::string &uid : series)
      images.push_back(ReadSeries(names->GetFileNames(uid)).GetPointer());
    return images;
  }

  Image::Pointer DicomImageReader::ReadSeries(const std::vector<std::string> &files)
  {
    if (files.empty())
      vexoThrow() << "a DICOM series without files";
    auto first = itk::GDCMImageIO::New();
    first->SetFileName(files.front());
    first->ReadImageInformation();
    const unsigned int fileDimension = first->GetNumberOfDimensions();
    if (fileDimension < 2 || fileDimension > 3)
      vexoThrow() << "\"" << files.front() << "\" holds a " << fileDimension << "-D image";
    const unsigned int framesPerFile = fileDimension > 2 ? static_cast<unsigned int>(first->GetDimensions(2)) : 1;

    if (files.size() == 1)
      return ReadImageThroughIO(*first);

    const PixelType pixelType = LoadablePixelType(*first);
    const unsigned int sizes[3] = {static_cast<unsigned int>(first->GetDimensions(0)),
                                   static_cast<unsigned int>(first->GetDimensions(1)),
                                   static_cast<unsigned int>(framesPerFile * files.size())};
    auto image = Image::New();
    image->InitializeLayout(pixelType, 3, sizes);

    // In-plane axes from the first file; the slice axis runs from the first file's position to the
    // last one's, as the files are sorted along it.
    auto last = itk::GDCMImageIO::New();
    last->SetFileName(files.back());
    last->ReadImageInformation();
    BaseGeometry::MatrixType indexToWorld = IndexToWorldOf(*first, fileDimension);
    const Point3D origin = OriginOf(*first, fileDimension);
    const Vector3D step = OriginOf(*last, fileDimension) - origin;
    const double distance = step.GetNorm();
    if (distance > 0.0)
    {
      // The last file's position is that of its first frame.
      const double spacing = distance / (sizes[2] - framesPerFile);
      for (unsigned int r = 0; r < 3; ++r)
        indexToWorld[r][2] = step[r] / distance * spacing;
    }
    SetImageGeometry(*image, indexToWorld, origin);

    const std::uint64_t fileBytes = image->GetVolumeByteSize() / files.size();
    std::shared_ptr<ImageBuffer> buffer = ImageBuffer::Allocate(image->GetByteSize(), false);
    char *data = static_cast<char *>(buffer->GetData());
    for (std::size_t f = 0; f < files.size(); ++f)
    {
      // The first and last files' headers were read above for the geometry.
      itk::GDCMImageIO::Pointer io = f == 0 ? first : f + 1 == files.size() ? last : nullptr;
      if (io.IsNull())
      {
        io = itk::GDCMImageIO::New();
        io->SetFileName(files[f]);
        io->ReadImageInformation();
      }
      const bool sameLayout = io->GetNumberOfDimensions() == fileDimension && io->GetDimensions(0) == sizes[0] &&
                              io->GetDimensions(1) == sizes[1] && (fileDimension < 3 || io->GetDimensions(2) == framesPerFile) &&
                              io->GetComponentType() == first->GetComponentType() &&
                              io->GetNumberOfComponents() == first->GetNumberOfComponents();
      if (!sameLayout || static_cast<std::uint64_t>(io->GetImageSizeInBytes()) != fileBytes)
        vexoThrow() << "\"" << files[f] << "\" differs in size or pixel type from the series' first file \"" << files.front() << "\"";
      itk::ImageIORegion region(fileDimension);
      for (unsigned int i = 0; i < fileDimension; ++i)
      {
        region.SetIndex(i, 0);
        region.SetSize(i, io->GetDimensions(i));
      }
      io->SetIORegion(region);
      io->Read(data + f * fileBytes);
    }
    image->SetBuffer(buffer);
    return image;
  }
} // namespace vexo
