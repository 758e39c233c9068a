#include "voxelfeatureoptions.h"

#include <gtest/gtest.h>

#include <clocale>

TEST(VoxelFeatureOptions, SplitOptionValues)
{
  struct Case
  {
    const char* text;
    std::vector<double> values;
  };
  const Case cases[] = {
    {"-3;0.6", {-3, 0.6}},
    {"1;2;", {1, 2}},      // a trailing separator adds nothing
    {"", {}},              // nothing at all
    {" 2", {2}},           // leading blank skipped
    {"1,5", {1}},          // the rest of a piece is ignored, whatever the process locale
    {"1;;2", {1, 0, 2}},   // an empty piece still adds one value
    {"abc;4", {0, 4}},     // a piece without a number gives 0
    {"2.9;3;-1.5", {2.9, 3, -1.5}},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(c.values, SplitOptionValues(c.text, ';')) << '"' << c.text << '"';
  }
}

TEST(VoxelFeatureOptions, NumbersInFileNames)
{
  struct Case
  {
    double value;
    const char* text;
  };
  // General notation, 6 significant digits, exponent below 1e-4 and from 1e6 on.
  const Case cases[] = {{1, "1"},          {0.5, "0.5"},       {2.5, "2.5"},           {0.1234567, "0.123457"},
                        {0.0001, "0.0001"}, {0.00001, "1e-05"}, {123456, "123456"},     {1234567, "1.23457e+06"},
                        {-3, "-3"},         {1000000, "1e+06"}};
  for (const auto& c : cases)
  {
    EXPECT_EQ(c.text, DoubleText(c.value)) << c.value;
  }
  EXPECT_EQ("-1", IntText(-1));
  EXPECT_EQ("10", IntText(10));
}

TEST(VoxelFeatureOptions, ValuesThatCannotBeComputedAreReported)
{
  struct Case
  {
    const char* option;
    const char* text;
    std::size_t problems;
  };
  const Case cases[] = {
    {"gaussian", "1;2.5;0", 0},
    {"gaussian", "1;-1", 1},
    {"difference-of-gaussian", "-0.5;-2", 2},
    {"laplace-of-gauss", "-1", 1},
    {"hessian-of-gauss", "4", 0},
    {"hessian-of-gauss", "0", 1},
    {"hessian-of-gauss", "-2", 1},
    {"local-statistic", "0;2.9;32767", 0},
    {"local-statistic", "-0.5", 0}, // cut toward zero: radius 0
    {"local-statistic", "-1.5", 1},
    {"local-statistic", "32768", 1},
    {"local-histogram2", "-3;3;6", 0},
    {"local-histogram2", "0;1;0.5", 0}, // rounds to 1 bin
    {"local-histogram2", "0;1;0.4", 1}, // rounds to 0 bins
    {"local-histogram2", "0;1;-3", 1},
    {"local-histogram2", "0;1;3e9", 1}, // beyond the int range
    {"local-histogram2", "0;1", 0},     // too few values: skipped by the program, not an error
    {"local-histogram", "5;0", 0},      // a zero width is allowed: the bin rule decides
  };
  for (const auto& c : cases)
  {
    const auto problems = CheckFeatureOptionValues({{c.option, c.text}});
    EXPECT_EQ(c.problems, problems.size()) << c.option << " " << c.text;
    for (const auto& problem : problems)
    {
      EXPECT_NE(std::string::npos, problem.find(std::string("\"") + c.option + "\"")) << problem;
    }
  }
  EXPECT_EQ("Invalid value -1 for \"gaussian\": a variance must be 0 or more",
            CheckFeatureOptionValues({{"gaussian", "-1"}}).at(0));
}
