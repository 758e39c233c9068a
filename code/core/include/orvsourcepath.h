#ifndef ORVSOURCEPATH_H
#define ORVSOURCEPATH_H

#include <cstring>

namespace orv
{
  namespace core
  {
    /** The source path from the repository's "code/" folder on, whatever folder it was built in
     *  (a compiler's path maps do not survive a compiler cache). */
    inline const char *repositorySourcePath(const char *file)
    {
      const char *found = file;
      for (const char *position = file; *position != '\0'; ++position)
        if (std::strncmp(position, "code/", 5) == 0 && (position == file || position[-1] == '/'))
          found = position;
      return found;
    }
  } // namespace core
} // namespace orv

#endif
