/*
 * Splits file paths into folder, name and extension, and joins folder and file name again. The
 * member versions pass the stored path to the static ones, so both give the same answers. Only the
 * text is examined; the file system is never asked.
 */
#include "orvfiledispatch.h"

#include <itksys/SystemTools.hxx>

#include <algorithm>

namespace orv
{
  namespace core
  {
    FileDispatch::FileDispatch(const std::string &filePath) : m_FileName(filePath) {}

    std::string FileDispatch::getFullName() { return getFullName(m_FileName); }
    std::string FileDispatch::getName() { return getName(m_FileName); }
    std::string FileDispatch::getExtension() { return getExtension(m_FileName); }
    std::string FileDispatch::getPath() { return getPath(m_FileName); }

    // Both kinds of slash separate, so a path that ends with one has an empty full name.
    std::string FileDispatch::getFullName(const std::string &filePath)
    {
      const auto separator = filePath.find_last_of("/\\");
      return separator == std::string::npos ? filePath : filePath.substr(separator + 1);
    }

    // Only the last dot splits: "a/b.tar.gz" gives "b.tar", and ".profile" gives an empty name.
    std::string FileDispatch::getName(const std::string &filePath)
    {
      const std::string fullName = getFullName(filePath);
      const auto dot = fullName.rfind('.');
      return dot == std::string::npos ? fullName : fullName.substr(0, dot);
    }

    // The extension includes its dot. The folder is removed first, so a dot in it does not count:
    // "data.d/file" has no extension.
    std::string FileDispatch::getExtension(const std::string &filePath)
    {
      const std::string fullName = getFullName(filePath);
      const auto dot = fullName.rfind('.');
      return dot == std::string::npos ? std::string() : fullName.substr(dot);
    }

    std::string FileDispatch::getPath(const std::string &filePath)
    {
      // KWSys turns backslashes into slashes on every platform before it splits.
      return ensureCorrectOSPathSeparator(itksys::SystemTools::GetFilenamePath(filePath));
    }

    std::string FileDispatch::createFullPath(const std::string &path, const std::string &fileName)
    {
      std::string result = ensureCorrectOSPathSeparator(path);
      // An empty folder gets no slash, otherwise a relative file name would turn into one at the
      // root.
      if (!result.empty() && result.back() != '/')
        result += '/';
      return result + fileName;
    }

    std::string FileDispatch::createFullPath(const char *path, const char *fileName)
    {
      return createFullPath(std::string(path ? path : ""), std::string(fileName ? fileName : ""));
    }

    std::string FileDispatch::ensureCorrectOSPathSeparator(const std::string &path)
    {
      std::string result = path;
      std::replace(result.begin(), result.end(), '\\', '/');
      return result;
    }
  } // namespace core
} // namespace orv
