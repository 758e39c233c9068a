#ifndef VEXOPROGRAMTESTHELPERS_H
#define VEXOPROGRAMTESTHELPERS_H

// Helpers for end-to-end tests that run a built program on files in a temporary folder.

#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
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

  /** `timeout`'s exit code when it ended a program run by RunProgramGuarded. */
  constexpr int TimedOut = 124;

  /** RunProgram under `timeout`: a program still running after 10 seconds (waiting on a named
   *  pipe, say) is ended (and killed 5 seconds later), so that it fails its test with the exit code
   *  TimedOut instead of hanging it. */
  inline ProgramRun RunProgramGuarded(const fs::path &folder, const std::string &program, const std::vector<std::string> &arguments)
  {
    std::vector<std::string> command = {"-k", "5", "10", program};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunProgram(folder, "timeout", command);
  }

  /** Everything below `folder`, hidden entries included, for comparing a folder before and after a
   *  run: each folder as its path followed by "/", each regular file with its content, anything else
   *  (a named pipe, which is never opened) as "(not a regular file)". The two files in which
   *  RunProgram keeps a run's output are left out. */
  inline std::map<std::string, std::string> FolderSnapshot(const fs::path &folder)
  {
    std::map<std::string, std::string> entries;
    for (const auto &entry : fs::recursive_directory_iterator(folder))
    {
      const std::string name = entry.path().lexically_relative(folder).string();
      if (name == "stdout.txt" || name == "stderr.txt")
        continue;
      if (entry.is_directory())
        entries[name + "/"] = "";
      else
        entries[name] = entry.is_regular_file() ? ReadFile(entry.path()) : "(not a regular file)";
    }
    return entries;
  }

  /** The entries of two folder snapshots that differ: "+name" added, "-name" gone, "~name" changed. */
  inline std::vector<std::string> SnapshotDifferences(const std::map<std::string, std::string> &before,
                                                      const std::map<std::string, std::string> &after)
  {
    std::vector<std::string> differences;
    for (const auto &entry : before)
    {
      const auto found = after.find(entry.first);
      if (found == after.end())
        differences.push_back("-" + entry.first);
      else if (found->second != entry.second)
        differences.push_back("~" + entry.first);
    }
    for (const auto &entry : after)
      if (before.count(entry.first) == 0)
        differences.push_back("+" + entry.first);
    return differences;
  }
} // namespace vexotest

#endif
