#ifndef VEXOPROGRAMTESTHELPERS_H
#define VEXOPROGRAMTESTHELPERS_H

// Helpers for end-to-end tests that run a built program on files in a temporary folder.

#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace vexotest
{
  namespace fs = std::filesystem;

  /** A text quoted for the POSIX shell. */
  inline std::string ShellQuote(const std::string &text)
  {
    std::string quoted = "'";
    for (char c : text)
      quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
  }

  inline std::string ReadFile(const fs::path &path)
  {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  /** A new, empty folder under the system's temporary folder, removed with the object. Its name is
   *  made unique by mkdtemp, so tests running at the same time never share one. */
  class ScratchFolder
  {
  public:
    explicit ScratchFolder(const std::string &stem)
    {
      std::string pattern = (fs::temp_directory_path() / (stem + "-XXXXXX")).string();
      if (::mkdtemp(pattern.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "cannot create a scratch folder " + pattern);
      m_Path = pattern;
    }
    ~ScratchFolder()
    {
      std::error_code ignored;
      fs::remove_all(m_Path, ignored);
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;
    const fs::path &Path() const { return m_Path; }

  private:
    fs::path m_Path;
  };

  struct ProgramRun
  {
    int exitCode = -1;
    std::string out;
    std::string err;
  };

  /** Runs `program` with `arguments` in `folder`, capturing its exit code, standard output and error
   *  (kept in stdout.txt and stderr.txt there). */
  inline ProgramRun RunProgram(const fs::path &folder, const std::string &program, const std::vector<std::string> &arguments)
  {
    std::string command = "cd " + ShellQuote(folder.string()) + " && " + ShellQuote(program);
    for (const auto &argument : arguments)
      command += " " + ShellQuote(argument);
    command += " > stdout.txt 2> stderr.txt < /dev/null";
    const int status = std::system(command.c_str());
    ProgramRun result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadFile(folder / "stdout.txt");
    result.err = ReadFile(folder / "stderr.txt");
    return result;
  }
} // namespace vexotest

#endif
