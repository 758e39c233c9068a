#ifndef VEXOSMALLFILESYSTEM_H
#define VEXOSMALLFILESYSTEM_H

// A small file system that fills up, for tests of writes that fail on a full disk.

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace vexotest
{
  /** A tmpfs of `bytes` bytes mounted on the new folder `folder` while the object lives. Mounting
   *  needs the right to mount (root, or a test run in its own mount namespace); where that is
   *  missing, Mounted() is false and Reason() says why, so that the test can skip. */
  class SmallFileSystem
  {
  public:
    SmallFileSystem(const std::filesystem::path &folder, std::size_t bytes) : m_Path(folder)
    {
      std::error_code ignored;
      std::filesystem::create_directories(m_Path, ignored);
      const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
      if (::mount("tmpfs", m_Path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
        m_Mounted = true;
      else
        m_Reason = std::string("cannot mount a small tmpfs on ") + m_Path.string() + ": " + std::strerror(errno);
    }
    ~SmallFileSystem()
    {
      if (m_Mounted)
        ::umount2(m_Path.c_str(), MNT_DETACH);
      std::error_code ignored;
      std::filesystem::remove_all(m_Path, ignored);
    }
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool Mounted() const { return m_Mounted; }
    const std::string &Reason() const { return m_Reason; }
    const std::filesystem::path &Path() const { return m_Path; }

  private:
    std::filesystem::path m_Path;
    bool m_Mounted = false;
    std::string m_Reason;
  };
} // namespace vexotest

#endif
