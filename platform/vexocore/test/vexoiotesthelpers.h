#ifndef VEXOIOTESTHELPERS_H
#define VEXOIOTESTHELPERS_H

#include <vexoprogramtesthelpers.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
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
} // namespace vexo_io_test

#endif
