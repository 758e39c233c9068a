// The DICOM reading, with GDCM: a module of its own that the core library loads on first use, so
// that programs which never read DICOM do not load GDCM and build its dictionaries at start-up.
#include "vexodicomreading.h"

#include "vexodicomfilechecks.h"
#include "vexoexception.h"
#include "vexoiomimetypes.h"
#include "vexoitkimageio.h"

#include <itkGDCMImageIO.h>
#include <itkGDCMSeriesFileNames.h>

#include <filesystem>
#include <set>
#include <system_error>

namespace vexo
{
  namespace
  {
    bool AppliesByContent(const std::string &path)
    {
      return WithCheckReasons([&] {
        return imagefilechecks::ReadInChildProcess(path) == imagefilechecks::DicomReading::Readable &&
               itk::GDCMImageIO::New()->CanReadFile(path.c_str());
      });
    }

    /** One image from the files of one series, in slice order; each file may hold several frames.
     *  Files in `readInChild` were already read completely by GDCM in a child process. */
    Image::Pointer ReadSeries(const std::vector<std::string> &files, const std::set<std::string> &readInChild = {})
    {
      if (files.empty())
        vexoThrow() << "a DICOM series without files";
      itk::GDCMImageIO::Pointer first = imagefilechecks::ReadCheckedDicomHeader(files.front(), readInChild);
      const unsigned int fileDimension = first->GetNumberOfDimensions();
      if (fileDimension < 2 || fileDimension > 3)
        vexoThrow() << "\"" << files.front() << "\" holds a " << fileDimension << "-D image";
      const unsigned int framesPerFile = fileDimension > 2 ? static_cast<unsigned int>(first->GetDimensions(2)) : 1;

      if (files.size() == 1)
        return ReadImageThroughIO(*first, {});

      const PixelType pixelType = LoadablePixelType(*first);
      const unsigned int sizes[3] = {static_cast<unsigned int>(first->GetDimensions(0)),
                                     static_cast<unsigned int>(first->GetDimensions(1)),
                                     static_cast<unsigned int>(framesPerFile * files.size())};
      auto image = Image::New();
      image->InitializeLayout(pixelType, 3, sizes);

      // In-plane axes from the first file; the slice axis runs from the first file's position to the
      // last one's, as the files are sorted along it.
      itk::GDCMImageIO::Pointer last = imagefilechecks::ReadCheckedDicomHeader(files.back(), readInChild);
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
          io = imagefilechecks::ReadCheckedDicomHeader(files[f], readInChild);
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

    std::vector<BaseData::Pointer> ReadChecked(const std::string &location)
    {
      std::error_code error;
      if (!std::filesystem::is_directory(location, error))
        return {ReadSeries({location}).GetPointer()};

      // Files read in a child process here are not read again when their series is read.
      const std::set<std::string> readable = imagefilechecks::ReadFolderInChildProcesses(location);
      auto names = itk::GDCMSeriesFileNames::New();
      names->SetDirectory(location);
      const std::vector<std::string> series = names->GetSeriesUIDs();
      if (series.empty())
        vexoThrow() << "the folder holds no DICOM series";
      std::vector<BaseData::Pointer> images;
      for (const std::string &uid : series)
        images.push_back(ReadSeries(names->GetFileNames(uid), readable).GetPointer());
      return images;
    }

    std::vector<BaseData::Pointer> Read(const std::string &location)
    {
      return WithCheckReasons([&] { return ReadChecked(location); });
    }
  } // namespace
} // namespace vexo

extern "C" const vexo::DicomFunctions *vexoDicomFunctions()
{
  static const vexo::DicomFunctions functions{&vexo::AppliesByContent, &vexo::Read};
  return &functions;
}
