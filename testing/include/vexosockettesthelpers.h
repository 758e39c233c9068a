#ifndef VEXOSOCKETTESTHELPERS_H
#define VEXOSOCKETTESTHELPERS_H

// A Unix socket as a file system entry, for the tests of the checks that refuse entries that are
// neither regular files nor folders.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace vexotest
{
  /** Binds a Unix socket at `path` and closes it; the entry stays. Empty when it was made, else why
   *  not:  ASSERT_EQ("", vexotest::MakeSocket(path)); */
  inline std::string MakeSocket(const std::filesystem::path &path)
  {
    sockaddr_un address{};
    if (path.string().size() >= sizeof(address.sun_path))
      return "the path \"" + path.string() + "\" is too long for a socket";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
      return std::string("no socket: ") + std::strerror(errno);
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    const int bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address));
    const int error = errno;
    ::close(fd);
    return bound == 0 ? std::string() : "cannot bind a socket at \"" + path.string() + "\": " + std::strerror(error);
  }
} // namespace vexotest

#endif
