#ifndef VEXOFILECONTENT_H
#define VEXOFILECONTENT_H

#include <string>

namespace vexo
{
  /** Writes `content` as the whole of a new file at `path` (replacing one that is there) and makes
   *  sure every byte reached the file system: throws vexo::Exception with the system's reason when a
   *  write, the flush or the close fails (a full disk), and then removes what it wrote. Writers
   *  that build their file in memory use it, so that a full disk is never taken for success. */
  void WriteFileContent(const std::string &path, const std::string &content);
} // namespace vexo

#endif
