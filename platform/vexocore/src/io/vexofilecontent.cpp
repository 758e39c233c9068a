/*
 * Writes a buffer to a path in the order open, write, fsync, close; a failure after the open
 * removes the path and throws with that step's errno.
 */
#include "vexofilecontent.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "vexoexception.h"

namespace vexo
{
  void WriteFileContent(const std::string &path, const std::string &content)
  {
    // O_TRUNC drops the old content here, so a later failure cannot bring it back.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
      vexoThrow() << "the file cannot be created: " << std::strerror(errno);
    const auto fail = [&](const char *what) {
      const int reason = errno;
      ::close(fd);
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
      vexoThrow() << what << std::strerror(reason);
    };
    for (std::size_t done = 0; done < content.size();)
    {
      const ssize_t written = ::write(fd, content.data() + done, content.size() - done);
      if (written < 0 && errno == EINTR)
        continue;
      if (written < 0)
        fail("the file cannot be written: ");
      // A write may be partial: after 4096 of 10000 bytes, the next one starts at offset 4096.
      done += static_cast<std::size_t>(written);
    }
    // A file system may take the bytes and find out only at the flush that it has no room for them.
    if (::fsync(fd) != 0 && errno != EINVAL)
      fail("the file cannot be written: ");
    // Not through fail, which would close the descriptor again when its number may already belong
    // to another thread's file.
    if (::close(fd) != 0)
    {
      const int reason = errno;
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
      vexoThrow() << "the file cannot be closed: " << std::strerror(reason);
    }
  }
} // namespace vexo
