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
     *  as a file that cannot be opened, and is refused without waiting; `notRegular`, when given,
     *  then says what it is ("is not a regular file (a named pipe)"). */
    FileContentResult readFileContent(const std::string &path, std::string &content, std::string *notRegular = nullptr);
  } // namespace core
} // namespace orv

#endif
