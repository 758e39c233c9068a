// Runs the built feature-class test driver with the co-occurrence class on a small image written into
// a temporary folder and checks the table's columns and values.

#include <itkImage.h>

#include <gtest/gtest.h>

#include "drivertesthelpers.h"

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
  const std::string ClassName = "Co-occurenced Based Features::";

  // 4x4 vertical stripes: columns 0 and 1 hold 1, columns 2 and 3 hold 2; the mask covers everything.
  // With two bins, range 1 gives the overall matrix [[32,10],[10,32]] (Contrast 20/84) and per-offset
  // contrasts 1/3, 0, 1/3, 1/3; range 2 gives [[8,16],[16,8]] (Contrast 32/48) and contrasts 1, 0, 1, 1.
  class CooccurenceDriver : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      drivertest::WriteImageBy<short>(m_Root / "image.nrrd", itk::Size<2>{{4, 4}}, [](const itk::Index<2> &i) { return static_cast<short>(i[0] < 2 ? 1 : 2); });
      drivertest::WriteImage<unsigned char>(m_Root / "mask.nrrd", itk::Size<2>{{4, 4}}, std::vector<unsigned char>(16, 1));
    }

    vexotest::ProgramRun Run(std::vector<std::string> arguments) const
    {
      arguments.insert(arguments.begin(), {"-i", "image.nrrd", "-m", "mask.nrrd", "-o", "table.csv", "--cooccurence2",
                                           "--cooc2::bins", "2", "--header"});
      return vexotest::RunProgram(m_Root, FEATURE_TEST_DRIVER, arguments);
    }

    /** Header cells and value cells of the table's two lines. */
    void ReadTable(std::vector<std::string> &names, std::vector<std::string> &values) const
    {
      drivertest::HeaderAndRow table = drivertest::ReadHeaderAndRow(m_Root / "table.csv");
      names = std::move(table.header);
      values = std::move(table.row);
    }

    vexotest::ScratchFolder m_Scratch{"cooccurence-driver-test"};
    fs::path m_Root = m_Scratch.Path();
  };

  TEST_F(CooccurenceDriver, TwoRangesGiveTwoBlocksOfOverallMeanAndDeviation)
  {
    const vexotest::ProgramRun run = Run({"--cooc2::range", "1;2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> names, values;
    ReadTable(names, values);
    // Description, 2 x 93 values, EndOfMeasurement.
    ASSERT_EQ(names.size(), 2u + 186u);
    ASSERT_EQ(values.size(), names.size());
    EXPECT_EQ(names.front(), "Description");
    EXPECT_EQ(names.back(), "EndOfMeasurement");

    const struct
    {
      std::size_t column; // 1-based after Description
      std::string name;
      double value;
    } expected[] = {
      {1, ClassName + "Overall Joint Maximum", 32.0 / 84},
      {12, ClassName + "Overall Contrast", 20.0 / 84},
      {31, ClassName + "Overall Second Row-Column Entropy", 2.0}, // marginals (1/2, 1/2): 4 x 1/4 x 2
      {32, ClassName + "Mean Joint Maximum", 0.375},                // (3 x 1/3 + 1/2) / 4
      {43, ClassName + "Mean Contrast", 0.25},
      {74, ClassName + "Std.Dev. Contrast", std::sqrt(1.0 / 48)},
      {93, ClassName + "Std.Dev. Second Row-Column Entropy", 0.0},
      // The second range repeats the names.
      {94, ClassName + "Overall Joint Maximum", 16.0 / 48}, // the off-diagonal cells
      {105, ClassName + "Overall Contrast", 32.0 / 48},
      {136, ClassName + "Mean Contrast", 0.75},
      {167, ClassName + "Std.Dev. Contrast", std::sqrt(3.0 / 16)},
    };
    for (const auto &e : expected)
    {
      EXPECT_EQ(names[e.column], e.name) << e.column;
      // The table keeps six significant digits.
      EXPECT_NEAR(std::stod(values[e.column]), e.value, 1e-5) << e.name;
    }
    for (std::size_t k = 1; k <= 93; ++k)
      EXPECT_EQ(names[k], names[k + 93]) << k;
  }

  TEST_F(CooccurenceDriver, EncodedNamesCarryTheRange)
  {
    const vexotest::ProgramRun run = Run({"--cooc2::range", "1;2.5", "--encode-parameter-in-name"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> names, values;
    ReadTable(names, values);
    ASSERT_EQ(names.size(), 2u + 186u);
    EXPECT_EQ(names[1], ClassName + "Bins-2_Range-1::Overall Joint Maximum");
    EXPECT_EQ(names[94], ClassName + "Bins-2_Range-2.5::Overall Joint Maximum");
    EXPECT_EQ(names[186], ClassName + "Bins-2_Range-2.5::Std.Dev. Second Row-Column Entropy");
  }

  TEST_F(CooccurenceDriver, BadRangeStopsTheRunWithoutATable)
  {
    const vexotest::ProgramRun run = Run({"--cooc2::range", "1;0.5"});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find("Option \"cooc2::range\": the range must be a finite number from 1 to 2147483647, got 0.5"),
              std::string::npos)
      << run.err;
    EXPECT_FALSE(fs::exists(m_Root / "table.csv"));
  }
} // namespace
