// End-to-end tests of VexoCLWeighter: matrix files written here, the program run on them.

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vexoprogramtesthelpers.h"

namespace
{
  using ::testing::HasSubstr;
  namespace fs = std::filesystem;

  /** The x with P(X < x) = p for a standard normal X, by bisection. */
  double NormalQuantile(double p)
  {
    double low = -10.0;
    double high = 10.0;
    for (int i = 0; i < 200; ++i)
    {
      const double middle = 0.5 * (low + high);
      (0.5 * std::erfc(-middle / std::sqrt(2.0)) < p ? low : high) = middle;
    }
    return 0.5 * (low + high);
  }

  /** `count` rows at the quantiles (i + 1/2) / count of N(mean, 1), each value written `columns`
   *  times. */
  std::string NormalRows(int count, double mean, int columns = 1)
  {
    std::ostringstream text;
    text.precision(17);
    for (int i = 0; i < count; ++i)
    {
      const double x = mean + NormalQuantile((i + 0.5) / count);
      for (int c = 0; c < columns; ++c)
        text << (c > 0 ? "," : "") << x;
      text << "\n";
    }
    return text.str();
  }

  std::vector<double> Numbers(const std::string &text)
  {
    std::vector<double> numbers;
    std::istringstream stream(text);
    double value = 0.0;
    while (stream >> value)
      numbers.push_back(value);
    return numbers;
  }

  class Weighter : public ::testing::Test
  {
  protected:
    vexotest::ProgramRun Run(const std::string &training, const std::string &prediction, const std::string &output = "w.txt")
    {
      std::ofstream(m_Folder.Path() / "t.csv") << training;
      std::ofstream(m_Folder.Path() / "p.csv") << prediction;
      return vexotest::RunProgram(m_Folder.Path(), WEIGHTER_PROGRAM, {"-t", "t.csv", "-p", "p.csv", "-o", output});
    }
    std::string Weights() const { return vexotest::ReadFile(m_Folder.Path() / "w.txt"); }

    vexotest::ScratchFolder m_Folder{"weighter"};
  };

  TEST_F(Weighter, DensityRatioOfTwoNormals)
  {
    // Training N(0,1), prediction N(1,1): the density ratio is exp(x - 1/2), so log w is linear in
    // x with slope 1 and w(1/2) = 1 (an independent Newton fit of these rows: slope 1.005,
    // w(1/2) 0.9996; training rows coded 0 would give slope -1 and w(1/2) 4).
    const vexotest::ProgramRun run = Run(NormalRows(200, 0.0), NormalRows(100, 1.0));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Extracting Parameters....\nReading Data...\nCalculating Weights...\nWriting Weights ...\nw.txt\n");
    const std::vector<double> weights = Numbers(Weights());
    ASSERT_EQ(weights.size(), 200u);
    // least-squares line of log w over x
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    double largestResidual = 0.0;
    for (int i = 0; i < 200; ++i)
    {
      const double x = NormalQuantile((i + 0.5) / 200);
      const double y = std::log(weights[i]);
      sx += x;
      sy += y;
      sxx += x * x;
      sxy += x * y;
    }
    const double slope = (200 * sxy - sx * sy) / (200 * sxx - sx * sx);
    const double intercept = (sy - slope * sx) / 200;
    for (int i = 0; i < 200; ++i)
      largestResidual = std::max(largestResidual, std::abs(std::log(weights[i]) - intercept - slope * NormalQuantile((i + 0.5) / 200)));
    EXPECT_NEAR(slope, 1.0, 0.02);
    EXPECT_NEAR(std::exp(intercept + 0.5 * slope), 1.0, 0.01);
    EXPECT_LT(largestResidual, 1e-5); // linear up to the six digits written

    // a column written twice is left out of the fit: the same weights
    const vexotest::ProgramRun twice = Run(NormalRows(200, 0.0, 2), NormalRows(100, 1.0, 2));
    ASSERT_EQ(twice.exitCode, 0) << twice.err;
    const std::vector<double> again = Numbers(Weights());
    ASSERT_EQ(again.size(), 200u);
    for (int i = 0; i < 200; ++i)
      EXPECT_NEAR(again[i], weights[i], 1e-5 * weights[i]) << "row " << i;
  }

  TEST_F(Weighter, SeparableRowsAndBlankLines)
  {
    // training rows below 1, prediction rows above 2: the fit does not converge, yet every weight
    // stays finite, with the regression's warning
    const vexotest::ProgramRun separable = Run("0\n0.5\n1\n", "2\n2.5\n3\n");
    ASSERT_EQ(separable.exitCode, 0) << separable.err;
    EXPECT_THAT(separable.err, HasSubstr("still move after 101 passes"));
    const std::vector<double> weights = Numbers(Weights());
    ASSERT_EQ(weights.size(), 3u);
    for (const double weight : weights)
      EXPECT_TRUE(std::isfinite(weight)) << weight;

    // blank lines, also of carriage returns and blanks, are skipped; CR LF lines read as LF lines;
    // the same rows in both files: the factor 2 / 4 times the odds 4 / 2, every weight 1
    const vexotest::ProgramRun blank = Run("\r\n1\r\n\r\n2\r\n  \n", "1\n\n2\n1\n2");
    ASSERT_EQ(blank.exitCode, 0) << blank.err;
    EXPECT_EQ(Weights(), "1\n1\n");
  }

  TEST_F(Weighter, Errors)
  {
    const struct
    {
      const char *training;
      const char *prediction;
      const char *output;
      const char *error;
    } cases[] = {
      {"1,2\n1,abc\n", "1,2\n", "w.txt", "Error: Cannot read the matrix file \"t.csv\", line 2 (Entry 2 (\"abc\") in the list \"1,abc\""},
      {"1,2\n1,,2\n", "1,2\n", "w.txt", "Error: Cannot read the matrix file \"t.csv\", line 2 (Empty entry 2"},
      {"1,2\n3,4\n", "\n1,2,3\n", "w.txt", "Error: Cannot read the matrix file \"p.csv\", line 2 (3 values where the first line has 2)"},
      {"1,2\n3\n", "1,2\n", "w.txt", "Error: Cannot read the matrix file \"t.csv\", line 2 (1 values where the first line has 2)"},
      {"\n \r\n", "1\n", "w.txt", "Error: No row in the matrix file \"t.csv\""},
      {"1\n", "", "w.txt", "Error: No row in the matrix file \"p.csv\""},
      {"1\n", "2\n", "missing/w.txt", "the folder \"missing\" does not exist"},
    };
    std::ofstream(m_Folder.Path() / "w.txt") << "earlier\n";
    for (const auto &c : cases)
    {
      const vexotest::ProgramRun run = Run(c.training, c.prediction, c.output);
      EXPECT_EQ(run.exitCode, 1) << c.training << " | " << c.prediction;
      EXPECT_THAT(run.err, HasSubstr(c.error));
      EXPECT_EQ(Weights(), "earlier\n"); // an earlier weight file stays
    }

    const vexotest::ProgramRun missing = vexotest::RunProgram(m_Folder.Path(), WEIGHTER_PROGRAM, {"-t", "none.csv", "-p", "p.csv", "-o", "w.txt"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_THAT(missing.err, HasSubstr("Error: Cannot read the matrix file \"none.csv\" (it cannot be opened)"));
    const vexotest::ProgramRun unparsed = vexotest::RunProgram(m_Folder.Path(), WEIGHTER_PROGRAM, {"-t", "t.csv"});
    EXPECT_EQ(unparsed.exitCode, 1);
    EXPECT_EQ(Weights(), "earlier\n");
  }
} // namespace
