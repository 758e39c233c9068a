#include "vexoregularfile.h"

#include <ext/stdio_filebuf.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vexo
{
  namespace
  {
    namespace fs = std::filesystem;

    fs::file_type KindOfMode(mode_t mode)
    {
      if (S_ISREG(mode))
        return fs::file_type::regular;
      if (S_ISDIR(mode))
        return fs::file_type::directory;
      if (S_ISFIFO(mode))
        return fs::file_type::fifo;
      if (S_ISSOCK(mode))
        return fs::file_type::socket;
      if (S_ISCHR(mode))
        return fs::file_type::character;
      if (S_ISBLK(mode))
        return fs::file_type::block;
      if (S_ISLNK(mode))
        return fs::file_type::symlink;
      return fs::file_type::unknown;
    }

    /** `what` and the system's reason of the last failed call. */
    std::string SystemReason(const char *what) { return what + std::string(std::strerror(errno)); }

    std::string NotRegularText(mode_t mode) { return "is not a regular file (" + FileKindText(KindOfMode(mode)) + ")"; }

    /** The status of `path`, links followed; false with `problem` set when there is none, and
     *  `missing` when nothing is there. */
    bool StatusOf(const std::string &path, struct stat &status, std::string &problem, bool *missing = nullptr)
    {
      if (::stat(path.c_str(), &status) == 0)
        return true;
      const bool nothing = errno == ENOENT || errno == ENOTDIR;
      problem = nothing ? std::string("does not exist") : SystemReason("cannot be examined: ");
      if (missing != nullptr)
        *missing = nothing;
      return false;
    }

    /** Why `path` (links followed) is no regular file; empty for one. `notRegular`: it is something else. */
    std::string ProblemOf(const std::string &path, bool &notRegular)
    {
      struct stat status;
      std::string problem;
      notRegular = false;
      if (!StatusOf(path, status, problem))
        return problem;
      notRegular = !S_ISREG(status.st_mode);
      return notRegular ? NotRegularText(status.st_mode) : std::string();
    }

    /** A descriptor of the regular file at `path`, open for reading; -1 with `problem` (and
     *  `notRegular`) set when there is none. */
    int OpenRegularFile(const std::string &path, std::string &problem, bool &notRegular, std::uint64_t &size)
    {
      // The look at the path keeps devices from being opened at all; the descriptor is checked again.
      problem = ProblemOf(path, notRegular);
      if (!problem.empty())
        return -1;
      const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (fd < 0)
      {
        problem = SystemReason("cannot be opened: ");
        return -1;
      }
      struct stat status;
      if (::fstat(fd, &status) != 0)
        problem = SystemReason("cannot be examined: ");
      else if (!S_ISREG(status.st_mode))
      {
        problem = NotRegularText(status.st_mode);
        notRegular = true;
      }
      else
      {
        // Reads of a regular file never wait; the descriptor then behaves as a plain open's.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
          problem = SystemReason("cannot be opened: ");
      }
      if (!problem.empty())
      {
        ::close(fd);
        return -1;
      }
      size = static_cast<std::uint64_t>(status.st_size);
      return fd;
    }
  } // namespace

  std::string FileKindText(fs::file_type kind)
  {
    switch (kind)
    {
      case fs::file_type::regular:
        return "a regular file";
      case fs::file_type::directory:
        return "a folder";
      case fs::file_type::fifo:
        return "a named pipe";
      case fs::file_type::socket:
        return "a socket";
      case fs::file_type::character:
        return "a character device";
      case fs::file_type::block:
        return "a block device";
      case fs::file_type::symlink:
        return "a symbolic link";
      default:
        return "an entry of unknown kind";
    }
  }

  std::string RegularFileProblem(const std::string &path)
  {
    bool notRegular = false;
    return ProblemOf(path, notRegular);
  }

  std::string FolderProblem(const std::string &path) { return CheckFolder(path).problem; }

  FolderCheck CheckFolder(const std::string &path)
  {
    FolderCheck check;
    check.folder = path;
    struct stat status;
    if (!StatusOf(path, status, check.problem, &check.missing))
      return check;
    if (!S_ISDIR(status.st_mode))
      check.problem = "is not a folder (" + FileKindText(KindOfMode(status.st_mode)) + ")";
    return check;
  }

  FolderCheck CheckFolderOfFile(const std::string &path)
  {
    const fs::path parent = fs::path(path).parent_path();
    return CheckFolder(parent.empty() ? std::string(".") : parent.string());
  }

  std::string SpecialFileKind(const std::string &path)
  {
    struct stat status;
    if (::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode) || S_ISDIR(status.st_mode))
      return "";
    return FileKindText(KindOfMode(status.st_mode));
  }

  std::string SpecialFileProblem(const std::string &path, fs::file_type expected)
  {
    if (SpecialFileKind(path).empty())
      return "";
    return expected == fs::file_type::directory ? FolderProblem(path) : RegularFileProblem(path);
  }

  RegularFileStream::RegularFileStream(const std::string &path) : std::istream(nullptr)
  {
    const int fd = OpenRegularFile(path, m_Problem, m_NotRegular, m_Size);
    if (fd >= 0)
    {
      // The buffer owns the descriptor from here on.
      auto buffer = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(fd, std::ios::in | std::ios::binary, 1 << 16);
      if (buffer->is_open())
      {
        m_Buffer = std::move(buffer);
        this->rdbuf(m_Buffer.get());
        return;
      }
      m_Problem = "cannot be opened: " + std::string(std::strerror(errno));
      ::close(fd);
    }
    m_Size = 0;
    this->setstate(std::ios::failbit);
  }

  RegularFileStream::~RegularFileStream() = default;
} // namespace vexo
