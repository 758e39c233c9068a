#ifndef VEXOREGULARFILE_H
#define VEXOREGULARFILE_H

// Reading outside files so that a named pipe, a socket or a device given in place of a file is
// refused at once: opening a pipe that nobody writes waits for ever, and a device may never end.
//
// A static library (VexoRegularFile) with hidden symbols and no dependencies, linked by every
// library whose code opens outside files: the toolkit's readers, the image file checks, the
// registration framework's and the classification programs' own readers.

#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <string>

namespace vexo
{
  /** How a message names an entry of this kind: "a named pipe", "a socket", "a character device",
   *  "a block device", "a folder", "a symbolic link", "a regular file", else "an entry of unknown
   *  kind". */
  std::string FileKindText(std::filesystem::file_type kind);

  /** Why `path` (links followed) is no regular file to read, as the end of a sentence about it:
   *  "does not exist", "is not a regular file (a named pipe)", "cannot be examined: <reason>";
   *  empty for a regular file. It looks at the path only, for a library that opens the file by
   *  name: call it right before the library does. */
  std::string RegularFileProblem(const std::string &path);

  /** Why `path` (links followed) is no folder, as the end of a sentence about it: "does not
   *  exist", "is not a folder (a named pipe)", "cannot be examined: <reason>"; empty for a folder. */
  std::string FolderProblem(const std::string &path);

  /** What a look at a path where a folder is expected found. */
  struct FolderCheck
  {
    /** The folder looked at. */
    std::filesystem::path folder;
    /** Nothing is there (links followed); `problem` is then "does not exist", which callers tell
     *  in words of their own. */
    bool missing = false;
    /** FolderProblem's words: empty for a folder, else "does not exist", "is not a folder (a
     *  regular file)", "is not a folder (a named pipe)", "cannot be examined: <reason>". */
    std::string problem;
  };

  /** FolderProblem of `path`, with a path where nothing is told apart from one that is something
   *  else, so that only the first is reported as missing:
   *    const vexo::FolderCheck check = vexo::CheckFolder(path);
   *    if (!check.missing && !check.problem.empty())
   *      throw ... << "\"" << path << "\" " << check.problem; */
  FolderCheck CheckFolder(const std::string &path);

  /** CheckFolder of the folder a file named `path` lies in or is made in: its parent folder, "."
   *  for a bare name. For the checks of an output's folder before anything is written. */
  FolderCheck CheckFolderOfFile(const std::string &path);

  /** The kind of what is at `path` (links followed) when it is a named pipe, a socket, a device or
   *  of unknown kind, as FileKindText names it; empty for a regular file, a folder, and a path
   *  where nothing is. For folders whose entries a library opens, and outputs opened for writing. */
  std::string SpecialFileKind(const std::string &path);

  /** For a check right before a library opens `path` by name, or lists it as a folder: why the
   *  named pipe, socket, device or entry of unknown kind at `path` (links followed) is not the
   *  `expected` kind (fs::file_type::directory for a folder, else a regular file), as "is not a
   *  regular file (a named pipe)" or "is not a folder (a socket)"; empty for a regular file, a
   *  folder and a path where nothing is, which the caller's own checks then judge. */
  std::string SpecialFileProblem(const std::string &path, std::filesystem::file_type expected);

  /** A regular file opened for reading, as a stream that can seek. The file is opened without
   *  waiting (O_NONBLOCK: a named pipe put in its place after the look at its path does not block
   *  the open) and the descriptor that is then read must be a regular file (fstat). A file that
   *  cannot be opened leaves the stream failed (`if (!file)`) and Problem says why, as
   *  RegularFileProblem does:
   *    vexo::RegularFileStream file(path);
   *    if (!file)
   *      throw ... << "\"" << path << "\" " << file.Problem();
   *  A reader that reports a missing or unreadable file in words of its own keeps them for what
   *  is not IsNotRegularFile. */
  class RegularFileStream : public std::istream
  {
  public:
    explicit RegularFileStream(const std::string &path);
    ~RegularFileStream() override;
    RegularFileStream(const RegularFileStream &) = delete;
    RegularFileStream &operator=(const RegularFileStream &) = delete;

    bool IsOpen() const { return m_Buffer != nullptr; }
    /** Empty once the file is open. */
    const std::string &Problem() const { return m_Problem; }
    /** Something other than a regular file is at the path: a folder, a named pipe, a device. */
    bool IsNotRegularFile() const { return m_NotRegular; }
    /** The file's size when it was opened. */
    std::uint64_t Size() const { return m_Size; }

  private:
    std::unique_ptr<std::streambuf> m_Buffer;
    std::string m_Problem;
    bool m_NotRegular = false;
    std::uint64_t m_Size = 0;
  };
} // namespace vexo

#endif
