// The DICOM reading, with GDCM: a module of its own that the core library loads on first use, so
// that programs which never read DICOM do not load GDCM and build its dictionaries at start-up.
#include "vexodicomreading.h"

#include "vexoexception.h"
#include "vexoimagefilechecks.h"
#include "vexoiomimetypes.h"
#include "vexoitkimageio.h"

#include <gdcmImageHelper.h>
#include <gdcmImageReader.h>
#include <gdcmReader.h>
#include <itkGDCMImageIO.h>
#include <itkGDCMSeriesFileNames.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

// GCC says so by a macro, clang by a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define VEXO_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define VEXO_SANITIZED 1
#endif
#endif
#ifdef VEXO_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

namespace vexo
{
  namespace
  {
    enum class DicomReading
    {
      Readable,
      Unreadable,
      StopsGdcm
    };

    /** GDCM stops the process with an assertion on many damaged files (a file of the preamble
     *  alone, an element that ends early). So a child process reads the file completely with GDCM
     *  first, header and pixels, as ITK's reader will, and only a file that the child read without
     *  failing reaches GDCM in this process. */
    DicomReading ReadInChildProcess(const std::string &file)
    {
      std::fflush(nullptr);
      const pid_t child = ::fork();
      if (child < 0)
        vexoThrow() << "the DICOM file cannot be checked: " << std::strerror(errno);
      if (child == 0)
      {
        // The child ends as the signal ends it, whatever handlers the program installed: an
        // assertion or a crash of GDCM means only that the file is refused.
        for (int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
          std::signal(signal, SIG_DFL);
#ifdef VEXO_SANITIZED
        // A sanitizer's report in the child (an allocation the limit below refuses, GDCM reading
        // past a damaged element) ends the child alone, without the callbacks a test harness (the
        // fuzzer, which would record the refused file as a finding) gave the program.
        __sanitizer_set_death_callback(nullptr);
#endif
        // GDCM's complaints would reach the console twice.
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0)
          ::dup2(null, STDERR_FILENO);
        // GDCM allocates what an element's length declares, gigabytes for a file of a kilobyte:
        // the child may take no more than what the file can decode to, and some room to work.
        std::error_code error;
        const std::uint64_t fileBytes = std::filesystem::file_size(file, error);
        long pages = 0;
        if (std::FILE *statm = std::fopen("/proc/self/statm", "r"))
        {
          if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
          std::fclose(statm);
        }
        if (pages > 0)
        {
          const rlim_t budget = (rlim_t(256) << 20) + 3 * fileBytes * imagefilechecks::DeflateRatio;
          const rlimit limit{rlim_t(pages) * ::sysconf(_SC_PAGESIZE) + budget, RLIM_INFINITY};
          ::setrlimit(RLIMIT_AS, &limit);
        }
        int code = 0;
        try
        {
          gdcm::ImageReader reader;
          reader.SetFileName(file.c_str());
          if (!reader.Read())
            code = 2;
          else
          {
            // No more pixels than the file's bytes can decode to are allocated.
            const gdcm::Image &image = reader.GetImage();
            const std::uint64_t bytes = image.GetBufferLength();
            std::error_code error;
            if (bytes / imagefilechecks::DeflateRatio > std::filesystem::file_size(file, error))
              code = 3;
            else
            {
              std::vector<char> pixels(bytes);
              code = image.GetBuffer(pixels.data()) ? 0 : 3;
            }
          }
        }
        catch (...)
        {
          code = 4;
        }
        ::_exit(code);
      }
      int status = 0;
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR)
      {
      }
      if (WIFSIGNALED(status))
        return DicomReading::StopsGdcm;
      return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? DicomReading::Readable : DicomReading::Unreadable;
    }

    void RefuseUnlessReadable(DicomReading reading)
    {
      if (reading == DicomReading::StopsGdcm)
        vexoThrow() << "GDCM, the DICOM library, stops the process on this file: the file is damaged";
      if (reading == DicomReading::Unreadable)
        vexoThrow() << "GDCM, the DICOM library, cannot read this file as a DICOM image";
    }

    void CheckDicomFile(const std::string &file)
    {
      imagefilechecks::RegularFileSize(file, "the file");
      RefuseUnlessReadable(ReadInChildProcess(file));
    }

    /** The pixel data of a file must hold the bytes its header declares: GDCM reads a file cut
     *  short with a warning and leaves the missing voxels undefined. */
    void CheckDicomPixelData(const std::string &file)
    {
      // Read up to the pixel data, skipping their value: the stream then stands where they start.
      const gdcm::Tag pixelData(0x7fe0, 0x0010);
      gdcm::Reader reader;
      reader.SetFileName(file.c_str());
      if (!reader.ReadUpToTag(pixelData, {pixelData}))
        vexoThrow() << "the DICOM file cannot be read";
      const gdcm::File &header = reader.GetFile();
      const std::vector<unsigned int> dimensions = gdcm::ImageHelper::GetDimensionsValue(header);
      const gdcm::PixelFormat format = gdcm::ImageHelper::GetPixelFormatValue(header);
      std::uint64_t bytes = format.GetBitsAllocated() >= 8 ? format.GetPixelSize() : 0;
      for (unsigned int size : dimensions)
        bytes *= size;
      const std::uint64_t fileBytes = imagefilechecks::RegularFileSize(file, "the file");
      const std::uint64_t position = reader.GetStreamCurrentPosition();
      const std::uint64_t stored = fileBytes > position ? fileBytes - position : 0;
      if (header.GetHeader().GetDataSetTransferSyntax().IsEncapsulated())
      {
        if (bytes > stored * imagefilechecks::DeflateRatio)
          vexoThrow() << "the DICOM header declares " << bytes << " bytes of pixels, more than the file's " << stored
                      << " bytes of compressed pixel data can hold";
      }
      else if (stored < bytes)
      {
        vexoThrow() << "the file holds " << stored << " bytes of pixel data, its header declares " << bytes
                    << " (the file is cut short or its header is wrong)";
      }
    }

    /** The header pass of one file, with the checks before and after it. */
    itk::GDCMImageIO::Pointer ReadCheckedDicomHeader(const std::string &file, const std::set<std::string> &readInChild)
    {
      if (readInChild.count(file) == 0)
        CheckDicomFile(file);
      auto io = itk::GDCMImageIO::New();
      io->SetFileName(file);
      io->ReadImageInformation();
      CheckImageHeader(*io, [&file](itk::ImageIOBase &, std::uint64_t) { CheckDicomPixelData(file); });
      return io;
    }

    bool AppliesByContent(const std::string &path)
    {
      return ReadInChildProcess(path) == DicomReading::Readable && itk::GDCMImageIO::New()->CanReadFile(path.c_str());
    }

    /** One image from the files of one series, in slice order; each file may hold several frames.
     *  Files in `readInChild` were already read completely by GDCM in a child process. */
    Image::Pointer ReadSeries(const std::vector<std::string> &files, const std::set<std::string> &readInChild = {})
    {
      if (files.empty())
        vexoThrow() << "a DICOM series without files";
      itk::GDCMImageIO::Pointer first = ReadCheckedDicomHeader(files.front(), readInChild);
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
      itk::GDCMImageIO::Pointer last = ReadCheckedDicomHeader(files.back(), readInChild);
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
          io = ReadCheckedDicomHeader(files[f], readInChild);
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

    std::vector<BaseData::Pointer> Read(const std::string &location)
    {
      std::error_code error;
      if (!std::filesystem::is_directory(location, error))
        return {ReadSeries({location}).GetPointer()};

      // GDCM reads the header of every file in the folder while it sorts them into series; files it
      // cannot read it leaves out, but files it stops on must not reach it. Files read here are not
      // read again in a child process when their series is read.
      std::set<std::string> readable;
      for (const std::filesystem::directory_entry &entry : std::filesystem::directory_iterator(location))
      {
        if (!entry.is_regular_file(error))
          continue;
        const DicomReading reading = ReadInChildProcess(entry.path().string());
        if (reading == DicomReading::StopsGdcm)
          vexoThrow() << "the folder holds the file \"" << entry.path().string()
                      << "\", on which GDCM, the DICOM library, stops the process: the file is damaged";
        if (reading == DicomReading::Readable)
          readable.insert(entry.path().string());
      }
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
  } // namespace
} // namespace vexo

extern "C" const vexo::DicomFunctions *vexoDicomFunctions()
{
  static const vexo::DicomFunctions functions{&vexo::AppliesByContent, &vexo::Read};
  return &functions;
}
