// The DICOM checks: GDCM's read in a process of its own and the check of the pixel data.
#include "vexodicomfilechecks.h"

#include "vexoregularfile.h"

#include <gdcmImageHelper.h>
#include <gdcmReader.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

namespace vexo
{
  namespace imagefilechecks
  {
    namespace
    {
      /** The exit code of the checking process when GDCM asked for more memory than the file can
       *  hold (or met a sanitizer's report). */
      constexpr int StoppedByGdcmCode = 5;

      void CheckProgramAnchor() {}

      /** The checking program VexoDicomFileCheck: beside the library (or program) that holds these
       *  checks, never from a search path; else where the build put it. */
      std::string CheckProgram()
      {
        Dl_info self{};
        if (::dladdr(reinterpret_cast<void *>(&CheckProgramAnchor), &self) != 0 && self.dli_fname != nullptr)
        {
          const std::filesystem::path beside = std::filesystem::path(self.dli_fname).parent_path() / VEXO_DICOM_CHECK_PROGRAM;
          std::error_code error;
          if (std::filesystem::is_regular_file(beside, error))
            return beside.string();
        }
        return VEXO_DICOM_CHECK_PATH;
      }

      /** The process that reads files with GDCM, started on first use and kept for the next files,
       *  so that a file costs no new process; after a file that ended it, the next file starts a
       *  new one. It is started with posix_spawn, never forked from this process, whose other
       *  threads may hold locks the child would wait for. */
      class CheckProcess
      {
      public:
        CheckProcess() = default;
        CheckProcess(const CheckProcess &) = delete;
        CheckProcess &operator=(const CheckProcess &) = delete;
        ~CheckProcess() { this->Stop(); }

        DicomReading Read(const std::string &file)
        {
          if (m_Process < 0)
            this->Start();
          const auto length = static_cast<std::uint32_t>(file.size());
          if (!this->Send(&length, sizeof(length)) || !this->Send(file.data(), file.size()))
            return this->Ended();
          for (;;)
          {
            unsigned char verdict = 0;
            const ssize_t got = ::recv(m_Socket, &verdict, 1, 0);
            if (got == 1)
              return verdict == 0 ? DicomReading::Readable : DicomReading::Unreadable;
            if (got < 0 && errno == EINTR)
              continue;
            return this->Ended();
          }
        }

      private:
        void Start()
        {
          int sockets[2];
          if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
            throw CheckFailure() << "the DICOM file cannot be checked: " << std::strerror(errno);
          // The process talks on descriptor 3; GDCM's complaints go nowhere.
          posix_spawn_file_actions_t actions;
          posix_spawn_file_actions_init(&actions);
          posix_spawn_file_actions_adddup2(&actions, sockets[1], 3);
          posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
          posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
          std::string program = CheckProgram();
          char *arguments[] = {program.data(), nullptr};
          pid_t process = -1;
          const int error = ::posix_spawn(&process, program.c_str(), &actions, nullptr, arguments, environ);
          posix_spawn_file_actions_destroy(&actions);
          ::close(sockets[1]);
          if (error != 0)
          {
            ::close(sockets[0]);
            throw CheckFailure() << "the DICOM file cannot be checked: \"" << program << "\" cannot be started: " << std::strerror(error);
          }
          m_Process = process;
          m_Socket = sockets[0];
        }

        bool Send(const void *data, std::size_t count)
        {
          const auto *bytes = static_cast<const char *>(data);
          while (count > 0)
          {
            // No SIGPIPE when the process has ended.
            const ssize_t sent = ::send(m_Socket, bytes, count, MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
              continue;
            if (sent <= 0)
              return false;
            bytes += sent;
            count -= static_cast<std::size_t>(sent);
          }
          return true;
        }

        /** The process ended before its verdict on the file: the file stopped it. */
        DicomReading Ended()
        {
          int status = 0;
          while (::waitpid(m_Process, &status, 0) < 0 && errno == EINTR)
          {
          }
          ::close(m_Socket);
          m_Process = m_Socket = -1;
          const bool stopped = WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == StoppedByGdcmCode);
          return stopped ? DicomReading::StopsGdcm : DicomReading::Unreadable;
        }

        void Stop()
        {
          if (m_Process < 0)
            return;
          // The closed socket ends the process; one that is still reading a file is ended.
          ::close(m_Socket);
          int status = 0;
          if (::waitpid(m_Process, &status, WNOHANG) == 0)
          {
            ::kill(m_Process, SIGKILL);
            ::waitpid(m_Process, &status, 0);
          }
          m_Process = m_Socket = -1;
        }

        pid_t m_Process = -1;
        int m_Socket = -1;
      };
    } // namespace

    // GDCM stops the process with an assertion on many damaged files (a file of the preamble alone,
    // an element that ends early). So a process of its own reads the files completely with GDCM
    // first, header and pixels, as ITK's reader will, and only a file that it read without failing
    // reaches GDCM in this process.
    std::vector<DicomReading> ReadInChildProcesses(const std::vector<std::string> &files)
    {
      static std::mutex turns;
      static CheckProcess process;
      std::lock_guard<std::mutex> turn(turns);
      std::vector<DicomReading> readings;
      readings.reserve(files.size());
      for (const std::string &file : files)
        readings.push_back(process.Read(file));
      return readings;
    }

    DicomReading ReadInChildProcess(const std::string &file) { return ReadInChildProcesses({file}).front(); }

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
      std::vector<std::string> files;
      std::error_code error;
      for (const std::filesystem::directory_entry &entry : std::filesystem::directory_iterator(folder))
      {
        // GDCM opens whatever the folder holds; a named pipe there would block it.
        const std::string problem = SpecialFileProblem(entry.path().string(), std::filesystem::file_type::regular);
        if (!problem.empty())
          throw CheckFailure() << "the folder holds \"" << entry.path().string() << "\", which " << problem;
        if (entry.is_regular_file(error))
          files.push_back(entry.path().string());
      }
      const std::vector<DicomReading> readings = ReadInChildProcesses(files);
      std::set<std::string> readable;
      for (std::size_t f = 0; f < files.size(); ++f)
      {
        if (readings[f] == DicomReading::StopsGdcm)
          throw CheckFailure() << "the folder holds the file \"" << files[f]
                               << "\", on which GDCM, the DICOM library, stops the process: the file is damaged";
        if (readings[f] == DicomReading::Readable)
          readable.insert(files[f]);
      }
      return readable;
    }
  } // namespace imagefilechecks
} // namespace vexo
