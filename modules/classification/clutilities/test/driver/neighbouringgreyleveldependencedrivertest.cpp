// Runs the built feature-class test driver with the neighbouring grey-level dependence class on a small image
// written into a temporary folder and checks the table's columns and values.

#include <itkImage.h>

#include <gtest/gtest.h>

#include "drivertesthelpers.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
  const std::string Prefix = "Neighbouring Grey Level Dependence::";

  /** A 3x3 image of one value inside a full mask, in `root`. */
  void WriteFixture(const fs::path &root)
  {
    drivertest::WriteImage<short>(root / "image.nrrd", itk::Size<2>{{3, 3}}, std::vector<short>(9, 7));
    drivertest::WriteImage<unsigned char>(root / "mask.nrrd", itk::Size<2>{{3, 3}}, std::vector<unsigned char>(9, 1));
  }

  /** The header of a new table written with `options`. */
  std::vector<std::string> RunDriver(const fs::path &root, std::vector<std::string> options)
  {
    // The driver appends to the table.
    fs::remove(root / "table.csv");
    std::vector<std::string> arguments = {"-i", "image.nrrd", "-m", "mask.nrrd", "-o", "table.csv", "--header"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const auto run = vexotest::RunProgram(root, FEATURE_TEST_DRIVER, arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return drivertest::ReadHeaderAndRow(root / "table.csv").header;
  }

  // One value, range 1: corners have 3 dependent neighbours, edge middles 5, the centre 8 (j = 4, 6, 9).
  TEST(NeighbouringGreyLevelDependenceDriver, TwentyFourColumnsPerRange)
  {
    vexotest::ScratchFolder scratch("dependencedriver-test");
    const fs::path root = scratch.Path();
    WriteFixture(root);

    const auto run = vexotest::RunProgram(root, FEATURE_TEST_DRIVER,
                                          {"-i", "image.nrrd", "-m", "mask.nrrd", "-o", "one.csv", "--header", "-ngld"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto [names, values] = drivertest::ReadHeaderAndRow(root / "one.csv");
    ASSERT_EQ(names.size(), 24u + 2); // description and end marker around the features
    ASSERT_EQ(values.size(), names.size());
    EXPECT_EQ(names[1], Prefix + "Low Dependence Emphasis");
    EXPECT_EQ(names[24], Prefix + "Percentage of Dependence Neighbour Voxels");
    const struct
    {
      std::size_t column;
      double value;
    } expected[] = {{2, 289.0 / 9}, {9, 9}, {11, 33.0 / 9}, {13, 1}, {16, 49.0 / 9}, {20, 8}, {21, 40.0 / 9}, {22, 4}, {23, 1.0 / 9}};
    for (const auto &e : expected)
      EXPECT_NEAR(std::stod(values[e.column]), e.value, 1e-5 * e.value) << names[e.column];

    // Two ranges: 48 columns, the two sets named alike; with encoding their prefixes end in the range.
    const auto two = RunDriver(root, {"-ngld", "-ngld::range", "1;2"});
    ASSERT_EQ(two.size(), 48u + 2);
    for (std::size_t k = 1; k <= 24; ++k)
      EXPECT_EQ(two[k], two[k + 24]);
    const auto encoded = RunDriver(root, {"-ngld", "-ngld::range", "1;2", "--encode-parameter-in-name"});
    ASSERT_EQ(encoded.size(), 48u + 2);
    const std::string first = encoded[1], second = encoded[25];
    EXPECT_EQ(first.rfind(Prefix, 0), 0u) << first;
    EXPECT_NE(first.find("_Range-1::Low Dependence Emphasis"), std::string::npos) << first;
    EXPECT_NE(second.find("_Range-2::Low Dependence Emphasis"), std::string::npos) << second;
  }

  // Both "ngld" classes: "-ngld" switches the dependence class on, the shared range reaches both.
  TEST(NeighbouringGreyLevelDependenceDriver, BothNgldClassesShareTheRange)
  {
    vexotest::ScratchFolder scratch("dependencedriver-shared-test");
    const fs::path root = scratch.Path();
    WriteFixture(root);
    const auto names = RunDriver(root, {"-ngld", "-ngld::range", "2", "--NeighbourhoodGreyLevelDifference", "1"});
    ASSERT_EQ(names.size(), 24u + 5 + 2);
    for (std::size_t k = 1; k <= 24; ++k)
      EXPECT_EQ(names[k].rfind(Prefix, 0), 0u) << names[k];
    const char *const difference[] = {"Coarseness", "Contrast", "Busyness", "Complexity", "Strength"};
    for (std::size_t k = 0; k < 5; ++k)
      EXPECT_EQ(names[25 + k], std::string("NeighbourhoodGreyLevelDifference (2) ") + difference[k] + " Means");
  }
} // namespace
