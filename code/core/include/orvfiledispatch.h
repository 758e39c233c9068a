/*
 * Declares a value class around one stored path string, with its four queries offered both on an
 * object and as static overloads that take the path as an argument.
 */
#ifndef ORVFILEDISPATCH_H
#define ORVFILEDISPATCH_H

#include <string>

namespace orv
{
  namespace core
  {
    /** Splits a file path into folder, name and extension. Splitting accepts '/' and '\'; paths
     *  built here use '/'. */
    class FileDispatch
    {
    public:
      explicit FileDispatch(const std::string &filePath);
      // The string is the only state, so memberwise copies are independent of their source.
      FileDispatch(const FileDispatch &) = default;
      FileDispatch(FileDispatch &&) = default;
      FileDispatch &operator=(const FileDispatch &) = default;
      FileDispatch &operator=(FileDispatch &&) = default;
      ~FileDispatch() = default;

      // These four are not const and cannot be called on a const object; the static overloads need
      // no object.
      std::string getFullName();
      std::string getName();
      std::string getExtension();
      std::string getPath();

      static std::string getFullName(const std::string &filePath);
      static std::string getName(const std::string &filePath);
      static std::string getExtension(const std::string &filePath);
      static std::string getPath(const std::string &filePath);

      static std::string createFullPath(const std::string &path, const std::string &fileName);
      // Two string literals match this overload exactly, so it is chosen over the std::string one.
      static std::string createFullPath(const char *path, const char *fileName);
      static std::string ensureCorrectOSPathSeparator(const std::string &path);

    private:
      std::string m_FileName;
    };
  } // namespace core
} // namespace orv

#endif
