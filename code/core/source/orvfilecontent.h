#ifndef ORVFILECONTENT_H
#define ORVFILECONTENT_H

#include <string>

namespace orv
{
  namespace core
  {
    enum class FileContentResult
    {
      Read,
      CannotOpen,
      ReadFailed
    };

    /** Reads a whole regular file. Anything else (a folder, a FIFO that would block, a device) counts
     *  as a file that cannot be opened, and is refused before it is opened. */
    FileContentResult readFileContent(const std::string &path, std::string &content);
  } // namespace core
} // namespace orv

#endif
