#ifndef VEXOIOTESTHELPERS_H
#define VEXOIOTESTHELPERS_H

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace vexo_io_test
{
  namespace fs = std::filesystem;

  /** A fresh folder per test, removed with everything in it afterwards. */
  class TemporaryFolderTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      std::random_device random;
      m_Folder = fs::temp_directory_path() / ("vexoiotest-" + std::to_string(random()) + std::to_string(random()));
      fs::create_directories(m_Folder);
    }
    void TearDown() override
    {
      std::error_code error;
      fs::remove_all(m_Folder, error);
    }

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
    static std::string ReadText(const std::string &path)
    {
      std::ifstream stream(path, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }

    fs::path m_Folder;
  };
} // namespace vexo_io_test

#endif
