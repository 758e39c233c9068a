// Runs the built feature-class test driver with the first-order histogram class on small images written
// into a temporary folder and checks the table's columns and values.

#include <itkImage.h>

#include <gtest/gtest.h>

#include "drivertesthelpers.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
  const std::string Prefix = "First Order Histogram::";

  struct Table
  {
    std::vector<std::string> names;
    std::map<std::string, double> values;
  };

  /** Runs the class with the histogram from `minimum` to `maximum` in `bins` bins. */
  vexotest::ProgramRun RunClass(const fs::path &root, const std::string &minimum, const std::string &maximum,
                                const std::string &bins)
  {
    return vexotest::RunProgram(root, FEATURE_TEST_DRIVER,
                                {"-i", "image.nrrd", "-m", "mask.nrrd", "-o", "table.csv", "--first-order-histogram",
                                 "--foh::minimum", minimum, "--foh::maximum", maximum, "--foh::bins", bins, "--header"});
  }

  Table ReadTable(const fs::path &root)
  {
    const auto [header, row] = drivertest::ReadHeaderAndRow(root / "table.csv");
    Table table;
    for (std::size_t i = 1; i + 1 < header.size() && i < row.size(); ++i)
    {
      table.names.push_back(header[i]);
      table.values[header[i]] = std::stod(row[i]);
    }
    return table;
  }

  // Label 1 holds 0, 1, 1, 2, 3; the voxels of label 2 (100, 50) and outside change nothing. Four bins of width 1:
  // counts 1, 2, 1, 1 (see the class's own test for every value).
  TEST(FirstOrderHistogramDriver, TwoLabelImageByHand)
  {
    vexotest::ScratchFolder scratch("firstorderhistogramdriver-test");
    drivertest::WriteImage<short>(scratch.Path() / "image.nrrd", itk::Size<2>{{3, 3}}, {0, 1, 1, 2, 3, 100, 50, 7, 8});
    drivertest::WriteImage<unsigned char>(scratch.Path() / "mask.nrrd", itk::Size<2>{{3, 3}}, {1, 1, 1, 1, 1, 2, 2, 0, 0});
    const auto run = RunClass(scratch.Path(), "0", "4", "4");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Table table = ReadTable(scratch.Path());
    ASSERT_EQ(table.names.size(), 46u);
    EXPECT_EQ(table.names[0], Prefix + "Mean Value");
    EXPECT_EQ(table.names[44], Prefix + "Number of Bins");
    EXPECT_EQ(table.names[45], Prefix + "Bin Size");
    const std::map<std::string, double> expected = {
      {"Mean Value", 1.9},        {"Variance Value", 1.04},     {"Median Value", 1.5},   {"Percentile 10 Value", 0.5},
      {"Percentile 90 Value", 3.5}, {"Maximum Value", 3},       {"Mode Value", 1.5},     {"Interquantile Range Value", 1.625},
      {"Uniformity Value", 0.28}, {"Mean Index", 2.4},          {"Median Index", 2},     {"Percentile 90 Index", 4},
      {"Quantile coefficient of Dispersion Index", 0.2},        {"Robust Mean Index", 1.4}, {"Number of Bins", 4},
      {"Bin Size", 1},            {"Maximum Gradient", 1},      {"Minimum Gradient", -0.5}, {"Minimum Gradient Index", 3}};
    for (const auto &[name, value] : expected)
      EXPECT_NEAR(table.values.at(Prefix + name), value, 1e-5) << name;
  }

  struct GradientCase
  {
    const char *name;
    std::vector<short> voxels; // all of label 1
    const char *maximum;
    const char *bins;
    std::map<std::string, double> expected; // NaN: must be NaN
  };

  const double NaN = std::nan("");

  const GradientCase GradientCases[] = {
    // Counts 0, 5, 0, 0: gradients 5, 0, -2.5, 0; one occupied bin, so no spread and undefined shape.
    {"counts_0_5_0_0", {1, 1, 1, 1, 1}, "4", "4",
     {{"Maximum Gradient", 5}, {"Maximum Gradient Index", 1}, {"Minimum Gradient", -2.5}, {"Minimum Gradient Index", 3},
      {"Mode Index", 2}, {"Variance Value", 0}, {"Skewness Value", NaN}, {"Excess Kurtosis Value", NaN},
      {"Entropy Value", 0}, {"Uniformity Value", 1}}},
    // Counts 5, 3, 1: every gradient is -2, the first bin holds both extremes.
    {"counts_5_3_1", {0, 0, 0, 0, 0, 1, 1, 1, 2}, "3", "3",
     {{"Maximum Gradient", -2}, {"Maximum Gradient Index", 1}, {"Minimum Gradient", -2}, {"Minimum Gradient Index", 1}}},
    // One bin of all 4 voxels: the single gradient -4.
    {"one_bin", {0, 0, 1, 1}, "1", "1",
     {{"Maximum Gradient", -4}, {"Maximum Gradient Index", 1}, {"Minimum Gradient", -4}, {"Minimum Gradient Index", 1},
      {"Mean Index", 1}, {"Robust Mean Index", 0}, {"Number of Bins", 1}}},
    // Counts 2, 5, 5: the mode is the first of the tied bins.
    {"counts_2_5_5", {0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2}, "3", "3", {{"Mode Index", 2}, {"Mode Value", 1.5}}},
  };

  void PrintTo(const GradientCase &c, std::ostream *os) { *os << c.name; }

  class FirstOrderHistogramGradients : public testing::TestWithParam<GradientCase>
  {
  };

  TEST_P(FirstOrderHistogramGradients, FollowTheCounts)
  {
    const GradientCase &c = GetParam();
    vexotest::ScratchFolder scratch("firstorderhistogramdriver-test");
    const unsigned int count = static_cast<unsigned int>(c.voxels.size());
    drivertest::WriteImage<short>(scratch.Path() / "image.nrrd", itk::Size<2>{{count, 1}}, c.voxels);
    drivertest::WriteImage<unsigned char>(scratch.Path() / "mask.nrrd", itk::Size<2>{{count, 1}}, std::vector<unsigned char>(count, 1));
    const auto run = RunClass(scratch.Path(), "0", c.maximum, c.bins);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Table table = ReadTable(scratch.Path());
    for (const auto &[name, value] : c.expected)
    {
      const double actual = table.values.at(Prefix + name);
      if (std::isnan(value))
        EXPECT_TRUE(std::isnan(actual)) << name << " = " << actual;
      else
        EXPECT_NEAR(actual, value, 1e-5) << name;
    }
  }

  INSTANTIATE_TEST_SUITE_P(Cases, FirstOrderHistogramGradients, testing::ValuesIn(GradientCases),
                           [](const auto &info) { return std::string(info.param.name); });

  // A mask without a voxel of value 1 describes nothing: the run fails and writes no table.
  TEST(FirstOrderHistogramDriver, MaskWithoutLabelOneWritesNoTable)
  {
    vexotest::ScratchFolder scratch("firstorderhistogramdriver-test");
    drivertest::WriteImage<short>(scratch.Path() / "image.nrrd", itk::Size<2>{{3, 1}}, {1, 2, 3});
    drivertest::WriteImage<unsigned char>(scratch.Path() / "mask.nrrd", itk::Size<2>{{3, 1}}, {2, 2, 0});
    const auto run = RunClass(scratch.Path(), "0", "4", "4");
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find("no voxel of value 1"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(scratch.Path() / "table.csv"));
  }
} // namespace
