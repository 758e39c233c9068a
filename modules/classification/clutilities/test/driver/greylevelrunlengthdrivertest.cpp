// Runs the built feature-class test driver with the run-length class on a row image written into a
// temporary folder and checks the columns and values of the table.

#include <itkImage.h>

#include <gtest/gtest.h>

#include "drivertesthelpers.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
  // The row 1,1,1,2,2,1,1,1 inside a full mask, with the four 2-D offsets: across the row every voxel is a
  // run (8 runs for each of three offsets), along it the runs are 3, 2 and 3 voxels long (3 runs).
  TEST(GreyLevelRunLengthDriver, WritesFiftyOneRunLengthColumns)
  {
    vexotest::ScratchFolder scratch("runlengthdriver-test");
    const fs::path root = scratch.Path();
    drivertest::WriteImage<short>(root / "image.nrrd", itk::Size<2>{{8, 1}}, {1, 1, 1, 2, 2, 1, 1, 1});
    drivertest::WriteImage<unsigned char>(root / "mask.nrrd", itk::Size<2>{{8, 1}}, std::vector<unsigned char>(8, 1));

    const auto run = vexotest::RunProgram(
      root, FEATURE_TEST_DRIVER,
      {"-i", "image.nrrd", "-m", "mask.nrrd", "-o", "table.csv", "--run-length", "--rl::bins", "2", "--header"});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const auto [names, values] = drivertest::ReadHeaderAndRow(root / "table.csv");
    ASSERT_EQ(names.size(), values.size());
    ASSERT_EQ(names.size(), 51u + 2); // description and end marker around the features

    std::map<std::string, double> byName;
    std::map<std::string, int> suffixes;
    for (std::size_t i = 1; i + 1 < names.size(); ++i)
    {
      ASSERT_EQ(names[i].rfind("Run Length::", 0), 0u) << names[i];
      byName[names[i]] = std::stod(values[i]);
      for (const char *suffix : {" Means", " Std.", " Comb."})
        if (names[i].size() > std::string(suffix).size() &&
            names[i].compare(names[i].size() - std::string(suffix).size(), std::string::npos, suffix) == 0)
          ++suffixes[suffix];
    }
    EXPECT_EQ(suffixes[" Means"], 17);
    EXPECT_EQ(suffixes[" Std."], 17);
    EXPECT_EQ(suffixes[" Comb."], 17);

    EXPECT_DOUBLE_EQ(byName.at("Run Length::Number of runs Means"), 6.75);    // (8 + 8 + 8 + 3) / 4
    EXPECT_DOUBLE_EQ(byName.at("Run Length::Number of runs Comb."), 27.0);    // one matrix of all runs
    EXPECT_DOUBLE_EQ(byName.at("Run Length::Run percentage Comb."), 27.0 / 32); // 27 runs / 8 voxels / 4 offsets
    EXPECT_NEAR(byName.at("Run Length::Long run emphasis Means"), 31.0 / 12, 1e-5); // (1 + 1 + 1 + 22/3) / 4
    EXPECT_NEAR(byName.at("Run Length::Long run emphasis Comb."), 46.0 / 27, 1e-5); // (24 + 2*9 + 4) / 27
    EXPECT_EQ(byName.count("Run Length::Short run low grey level emphasis  Std."), 1u);
  }
} // namespace
