// VexoDicomFileCheck: reads files completely with GDCM on behalf of the DICOM checks
// (vexodicomfilechecks.h), so that a file on which GDCM stops the process, or allocates what a
// damaged element declares, stops this process and not the program that reads images. The program
// that started it sends file names on the socket at descriptor 3 (a 4-byte length in the host's
// byte order, then the name) and receives one byte for each: 0 readable, 2 not a DICOM image, 3
// pixels that do not decode (or more of them than the file can hold), 4 another failure. A file
// that ends the process gets no byte; the exit code 5 says it asked for more memory than the file
// can hold (or met a sanitizer's report). The process ends when the socket closes.

#include "vexoimagefilechecks.h"

#include <gdcmImageReader.h>
#include <gdcmTrace.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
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

namespace
{
  constexpr int Channel = 3;
  /** The exit code when GDCM asked for more memory than the file can hold. */
  constexpr int StoppedByGdcmCode = 5;

  void EndStoppedByGdcm() { ::_exit(StoppedByGdcmCode); }

  /** GDCM allocates what an element's length declares, gigabytes for a file of a kilobyte: the
   *  process may take no more than what the file can decode to, and some room to work, beyond
   *  what it holds now. */
  void LimitMemoryFor(const std::string &file)
  {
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
      const rlim_t budget = (rlim_t(256) << 20) + 3 * fileBytes * vexo::imagefilechecks::DeflateRatio;
      const rlimit limit{rlim_t(pages) * ::sysconf(_SC_PAGESIZE) + budget, RLIM_INFINITY};
      ::setrlimit(RLIMIT_AS, &limit);
    }
  }

  /** GDCM's verdict on one file, read as ITK's reader will read it, header and pixels. */
  unsigned char ReadWithGdcm(const std::string &file)
  {
    LimitMemoryFor(file);
    try
    {
      gdcm::ImageReader reader;
      reader.SetFileName(file.c_str());
      // GDCM takes a failed allocation for a file it cannot read, where without the limit it
      // would go on and stop the process: running out of the limit ends the process at once.
      std::set_new_handler(EndStoppedByGdcm);
      const bool read = reader.Read();
      std::set_new_handler(nullptr);
      if (!read)
        return 2;
      // No more pixels than the file's bytes can decode to are allocated.
      const gdcm::Image &image = reader.GetImage();
      const std::uint64_t bytes = image.GetBufferLength();
      std::error_code error;
      if (bytes / vexo::imagefilechecks::DeflateRatio > std::filesystem::file_size(file, error))
        return 3;
      const std::unique_ptr<char[]> pixels(new char[bytes]);
      return image.GetBuffer(pixels.get()) ? 0 : 3;
    }
    catch (...)
    {
      return 4;
    }
  }

  /** Reads exactly `count` bytes; false at the end of the stream. */
  bool ReadFully(void *data, std::size_t count)
  {
    auto *bytes = static_cast<char *>(data);
    while (count > 0)
    {
      const ssize_t got = ::read(Channel, bytes, count);
      if (got < 0 && errno == EINTR)
        continue;
      if (got <= 0)
        return false;
      bytes += got;
      count -= static_cast<std::size_t>(got);
    }
    return true;
  }
} // namespace

int main()
{
  // An assertion or a crash of GDCM ends the process as the signal ends it.
  for (int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
    std::signal(signal, SIG_DFL);
#ifdef VEXO_SANITIZED
  // A sanitizer's report (an allocation the limit refuses, GDCM reading past a damaged element)
  // counts as a file that stops GDCM.
  __sanitizer_set_death_callback(EndStoppedByGdcm);
#endif
  // The buffers of one file serve the next: no fresh pages to map and clear for each file.
  mallopt(M_MMAP_THRESHOLD, 1 << 28);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  gdcm::Trace::SetWarning(false);
  gdcm::Trace::SetError(false);
  gdcm::Trace::SetDebug(false);
  for (;;)
  {
    std::uint32_t length = 0;
    if (!ReadFully(&length, sizeof(length)))
      return 0;
    std::string file(length, '\0');
    if (!ReadFully(file.data(), length))
      return 0;
    const unsigned char verdict = ReadWithGdcm(file);
    while (::write(Channel, &verdict, 1) != 1)
      if (errno != EINTR)
        return 1;
  }
}
