// The DICOM checks: GDCM's read in a child process and the check of the pixel data.
#include "vexodicomfilechecks.h"

#include <gdcmImageHelper.h>
#include <gdcmImageReader.h>
#include <gdcmReader.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>
#include <vector>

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
  namespace imagefilechecks
  {
    namespace
    {
      /** The exit code of a child whose GDCM asked for more memory than the file can hold. */
      constexpr int StoppedByGdcmCode = 5;

      void EndChildStoppedByGdcm() { ::_exit(StoppedByGdcmCode); }
    } // namespace

    // GDCM stops the process with an assertion on many damaged files (a file of the preamble alone,
    // an element that ends early). So a child process reads the file completely with GDCM first,
    // header and pixels, as ITK's reader will, and only a file that the child read without failing
    // reaches GDCM in this process.
    DicomReading ReadInChildProcess(const std::string &file)
    {
      std::fflush(nullptr);
      const pid_t child = ::fork();
      if (child < 0)
        throw CheckFailure() << "the DICOM file cannot be checked: " << std::strerror(errno);
      if (child == 0)
      {
        // The child ends as the signal ends it, whatever handlers the program installed: an
        // assertion or a crash of GDCM means only that the file is refused.
        for (int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
          std::signal(signal, SIG_DFL);
#ifdef VEXO_SANITIZED
        // A sanitizer's report in the child (an allocation the limit below refuses, GDCM reading
        // past a damaged element) ends the child alone, as a file that stops GDCM, without the
        // callbacks a test harness (the fuzzer, which would record the refused file as a finding)
        // gave the program.
        __sanitizer_set_death_callback(EndChildStoppedByGdcm);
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
          const rlim_t budget = (rlim_t(256) << 20) + 3 * fileBytes * DeflateRatio;
          const rlimit limit{rlim_t(pages) * ::sysconf(_SC_PAGESIZE) + budget, RLIM_INFINITY};
          ::setrlimit(RLIMIT_AS, &limit);
        }
        int code = 0;
        try
        {
          gdcm::ImageReader reader;
          reader.SetFileName(file.c_str());
          // GDCM takes a failed allocation for a file it cannot read, where without the limit it
          // would go on and stop the process: running out of the limit ends the child at once.
          std::set_new_handler(EndChildStoppedByGdcm);
          const bool read = reader.Read();
          std::set_new_handler(nullptr);
          if (!read)
            code = 2;
          else
          {
            // No more pixels than the file's bytes can decode to are allocated.
            const gdcm::Image &image = reader.GetImage();
            const std::uint64_t bytes = image.GetBufferLength();
            std::error_code error;
            if (bytes / DeflateRatio > std::filesystem::file_size(file, error))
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
      if (WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == StoppedByGdcmCode))
        return DicomReading::StopsGdcm;
      return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? DicomReading::Readable : DicomReading::Unreadable;
    }

    void RefuseUnlessReadable(DicomReading reading)
    {
      if (reading == DicomReading::StopsGdcm)
        throw CheckFailure() << "GDCM, the DICOM library, stops the process on this file: the file is damaged";
      if (reading == DicomReading::Unreadable)
        throw CheckFailure() << "GDCM, the DICOM library, cannot read this file as a DICOM image";
    }

    void CheckDicomFile(const std::string &file)
    {
      RegularFileSize(file, "the file");
      RefuseUnlessReadable(ReadInChildProcess(file));
    }

    void CheckDicomPixelData(const std::string &file)
    {
      // Read up to the pixel data, skipping their value: the stream then stands where they start.
      const gdcm::Tag pixelData(0x7fe0, 0x0010);
      gdcm::Reader reader;
      reader.SetFileName(file.c_str());
      if (!reader.ReadUpToTag(pixelData, {pixelData}))
        throw CheckFailure() << "the DICOM file cannot be read";
      const gdcm::File &header = reader.GetFile();
      const std::vector<unsigned int> dimensions = gdcm::ImageHelper::GetDimensionsValue(header);
      const gdcm::PixelFormat format = gdcm::ImageHelper::GetPixelFormatValue(header);
      std::uint64_t bytes = format.GetBitsAllocated() >= 8 ? format.GetPixelSize() : 0;
      for (unsigned int size : dimensions)
        bytes *= size;
      const std::uint64_t fileBytes = RegularFileSize(file, "the file");
      const std::uint64_t position = reader.GetStreamCurrentPosition();
      const std::uint64_t stored = fileBytes > position ? fileBytes - position : 0;
      if (header.GetHeader().GetDataSetTransferSyntax().IsEncapsulated())
      {
        if (bytes > stored * DeflateRatio)
          throw CheckFailure() << "the DICOM header declares " << bytes << " bytes of pixels, more than the file's " << stored
                               << " bytes of compressed pixel data can hold";
      }
      else if (stored < bytes)
      {
        throw CheckFailure() << "the file holds " << stored << " bytes of pixel data, its header declares " << bytes
                             << " (the file is cut short or its header is wrong)";
      }
    }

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

    std::set<std::string> ReadFolderInChildProcesses(const std::string &folder)
    {
      // GDCM reads the header of every file in the folder while it sorts them into series; files it
      // cannot read it leaves out, but files it stops on must not reach it.
      std::set<std::string> readable;
      std::error_code error;
      for (const std::filesystem::directory_entry &entry : std::filesystem::directory_iterator(folder))
      {
        if (!entry.is_regular_file(error))
          continue;
        const DicomReading reading = ReadInChildProcess(entry.path().string());
        if (reading == DicomReading::StopsGdcm)
          throw CheckFailure() << "the folder holds the file \"" << entry.path().string()
                               << "\", on which GDCM, the DICOM library, stops the process: the file is damaged";
        if (reading == DicomReading::Readable)
          readable.insert(entry.path().string());
      }
      return readable;
    }
  } // namespace imagefilechecks
} // namespace vexo
