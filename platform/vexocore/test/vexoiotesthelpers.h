#ifndef VEXOIOTESTHELPERS_H
#define VEXOIOTESTHELPERS_H

#include <vexoexception.h>
#include <vexoprogramtesthelpers.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace vexo_io_test
{
  namespace fs = std::filesystem;

  /** A fresh folder per test, removed with everything in it afterwards. */
  class TemporaryFolderTest : public ::testing::Test
  {
  protected:
    std::string PathOf(const std::string &name) const { return (m_Folder / name).string(); }

    /** Names of the entries of the folder, sorted. */
    std::vector<std::string> Entries(const fs::path &folder) const
    {
      std::vector<std::string> names;
      for (const auto &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
      std::sort(names.begin(), names.end());
      return names;
    }
    std::vector<std::string> Entries() const { return Entries(m_Folder); }

    static void WriteText(const std::string &path, const std::string &text) { std::ofstream(path, std::ios::binary) << text; }

    vexotest::ScratchFolder m_Scratch{"vexoiotest"};
    const fs::path &m_Folder = m_Scratch.Path();
  };

  struct Guarded
  {
    /** False when the alarm ended the child: the work waited. */
    bool finished = false;
    std::string text;
  };

  /** Runs `work` in a child process that an alarm ends after 10 seconds, and returns the text it
   *  gave (or the description of what it threw). */
  inline Guarded RunGuarded(const std::function<std::string()> &work)
  {
    int channel[2];
    if (::pipe(channel) != 0)
      return {false, "no pipe for the child"};
    const pid_t child = ::fork();
    if (child == 0)
    {
      ::close(channel[0]);
      ::alarm(10);
      std::string text;
      try
      {
        text = work();
      }
      catch (const vexo::Exception &error)
      {
        text = error.GetDescription();
      }
      catch (const std::exception &error)
      {
        text = error.what();
      }
      for (std::size_t done = 0; done < text.size();)
      {
        const ssize_t written = ::write(channel[1], text.data() + done, text.size() - done);
        if (written <= 0)
          break;
        done += static_cast<std::size_t>(written);
      }
      ::_exit(0);
    }
    ::close(channel[1]);
    Guarded result;
    char buffer[4096];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof(buffer))) > 0;)
      result.text.append(buffer, static_cast<std::size_t>(got));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    result.finished = child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
  }
} // namespace vexo_io_test

#endif
