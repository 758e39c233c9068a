// Runs the feature-class test driver with the deprecated co-occurrence class on a tiny image written
// into a temporary folder and checks the columns and values of the table it writes.

#include <itkImage.h>

#include <gtest/gtest.h>

#include "drivertesthelpers.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "vexogifcooccurencematrix.h"

namespace fs = std::filesystem;

namespace
{
  // The 2x2 image  y=0: 0 1 / y=1: 2 3  under a full mask. The pixel range is [0, 3] (the extremes
  // widened by half a level, truncated), so the 256 bins span [0, 4] and a value v falls in bin 64 v.
  // The four offsets pair values 3 apart (one pair), 2 apart (two), 1 apart (one) and 1 apart (two):
  // Dissimilarity 64 x (3, 2, 1, 1), mean 112 and deviation 64 sqrt(11/16) = 16 sqrt(11); Energy 1/2,
  // 1/4, 1/2, 1/4, mean 3/8 and deviation 1/8.
  class DeprecatedCooccurenceDriver : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      drivertest::WriteImage<short>(m_Root / "image.nrrd", itk::Size<2>{{2, 2}}, {0, 1, 2, 3});
      drivertest::WriteImage<unsigned char>(m_Root / "mask.nrrd", itk::Size<2>{{2, 2}}, {1, 1, 1, 1});
    }

    /** Runs the driver with a header row and returns the names and values of the row. */
    void RunDriver(const std::vector<std::string> &extra, std::vector<std::string> &names, std::vector<double> &values) const
    {
      std::vector<std::string> arguments = {"-i", "image.nrrd", "-m", "mask.nrrd", "-o", "table.csv", "--header"};
      arguments.insert(arguments.end(), extra.begin(), extra.end());
      const vexotest::ProgramRun run = vexotest::RunProgram(m_Root, FEATURE_TEST_DRIVER, arguments);
      ASSERT_EQ(run.exitCode, 0) << run.err;
      const auto [header, row] = drivertest::ReadHeaderAndRow(m_Root / "table.csv");
      ASSERT_EQ(header.size(), row.size());
      ASSERT_GE(header.size(), 2u);
      // Between the description column and the row end.
      names.assign(header.begin() + 1, header.end() - 1);
      values.clear();
      for (std::size_t i = 1; i + 1 < row.size(); ++i)
        values.push_back(std::stod(row[i]));
    }

    static std::vector<std::string> ExpectedNames(const std::string &range)
    {
      std::vector<std::string> names;
      for (const char *feature : vexo::DeprecatedCooccurenceFeatureNames)
      {
        names.push_back("co-occ. (" + range + ") " + feature + " Means");
        names.push_back("co-occ. (" + range + ") " + feature + " Std.");
      }
      return names;
    }

    vexotest::ScratchFolder m_Scratch{"deprecatedcooccurence-driver-test"};
    fs::path m_Root = m_Scratch.Path();
  };

  TEST_F(DeprecatedCooccurenceDriver, WritesTheFiftySixColumnsWithTheirValues)
  {
    std::vector<std::string> names;
    std::vector<double> values;
    RunDriver({"--deprecated-cooccurence"}, names, values);
    ASSERT_EQ(names, ExpectedNames("1"));
    // Values as the table writes them: six significant digits.
    EXPECT_DOUBLE_EQ(values[0], 0.375);                       // Energy Means
    EXPECT_DOUBLE_EQ(values[1], 0.125);                       // Energy Std.
    EXPECT_DOUBLE_EQ(values[20], 112.0);                      // Dissimilarity Means
    EXPECT_NEAR(values[21], 16.0 * std::sqrt(11.0), 1e-3);    // Dissimilarity Std.
    EXPECT_DOUBLE_EQ(values[22], 0.375);                      // MaximumProbability Means, as Energy here
  }

  TEST_F(DeprecatedCooccurenceDriver, RangeOptionRunsOncePerRange)
  {
    std::vector<std::string> names;
    std::vector<double> values;
    RunDriver({"--deprecated-cooccurence", "-deprecated-cooc::range", "1;2"}, names, values);
    std::vector<std::string> expected = ExpectedNames("1");
    const std::vector<std::string> second = ExpectedNames("2");
    expected.insert(expected.end(), second.begin(), second.end());
    ASSERT_EQ(names, expected);
    EXPECT_DOUBLE_EQ(values[20], 112.0);
    // Range 2: every offset leaves the 2x2 image, so the matrices are empty.
    EXPECT_EQ(values[56], 0.0);      // Energy Means
    EXPECT_EQ(values[56 + 20], 0.0); // Dissimilarity Means
  }
} // namespace
