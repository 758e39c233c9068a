/*
 * Table-driven checks of the free functions that turn the feature options into numbers, file names
 * and error texts. They need no image file: sizes, bytes per voxel and memory are passed in as
 * plain numbers, so limits can be tested on any machine. Most tests walk a local table of cases
 * and stream the input into the failure message, so that a failing row can be told apart from its
 * neighbours. The expected texts are compared whole in many places, so a change of wording or
 * number format in the functions has to be made here too.
 */
#include "voxelfeatureoptions.h"

#include "vexoexception.h"

#include <gtest/gtest.h>

#include <clocale>

// Pins how a list is cut into pieces and each piece is read. In "1,5" reading stops at the comma,
// which is not part of a number in the classic locale, so 1 is left.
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
    {"2.9;3;-1.5", {2.9, 3, -1.5}},
    {"1e-3;+4", {0.001, 4}},
  };
  for (const auto& c : cases)
  {
    // Exact comparison of doubles works here because the text and the literal in the table are
    // converted to the same nearest double. The quotes in the message make blanks and empty texts
    // visible.
    EXPECT_EQ(c.values, SplitOptionValues(c.text, ';')) << '"' << c.text << '"';
  }
}

// A piece without a finite number must raise an exception that gives its position, counted from 1,
// and its text with blanks kept. In "1; " the second piece is a single blank, which is an entry
// and not a trailing separator.
TEST(VoxelFeatureOptions, PiecesThatAreNoFiniteNumberAreRefused)
{
  struct Case
  {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
    {"abc;4", "entry 1 (\"abc\") is not a number"},
    {"1;;2", "entry 2 (\"\") is not a number"}, // an empty piece
    {"1; ", "entry 2 (\" \") is not a number"},
    {"nan", "entry 1 (\"nan\") is not a number"},
    {"inf", "entry 1 (\"inf\") is not a number"},
    {"1;-inf", "entry 2 (\"-inf\") is not a number"},
    {"1e999", "entry 1 (\"1e999\") is not a number"}, // beyond the largest double
  };
  for (const auto& c : cases)
  {
    try
    {
      SplitOptionValues(c.text, ';');
      // Reached only when the call above did not throw. The failure is not fatal, so the remaining
      // rows still run.
      ADD_FAILURE() << "accepted \"" << c.text << '"';
    }
    catch (const vexo::Exception& error)
    {
      // The conversion to std::string makes this a comparison of characters; two plain char
      // pointers would be compared by address.
      EXPECT_EQ(std::string(error.GetDescription()), c.message);
    }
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
    // Number of messages expected, one per refused value: "-0.5;-2" gives 2. A list that cannot be
    // read gives one message, since parsing stops at its first bad piece.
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
    {"gaussian", "abc", 1},             // no number: an error, not 0
    {"gaussian", "nan", 1},
    {"gaussian", "inf", 1},
    {"local-statistic", "abc", 1},
    {"local-histogram", "a;b", 1},
    {"local-histogram2", "0;1;1e999", 1},
  };
  for (const auto& c : cases)
  {
    const auto problems = CheckFeatureOptionValues({{c.option, c.text}});
    EXPECT_EQ(c.problems, problems.size()) << c.option << " " << c.text;
    for (const auto& problem : problems)
    {
      // The closing quote matters: without it a message about "local-histogram2" would also pass
      // as one about "local-histogram".
      EXPECT_NE(std::string::npos, problem.find(std::string("\"") + c.option + "\"")) << problem;
    }
  }
  // The full wording is checked once; at(0) throws instead of reading past the end should no
  // problem be reported.
  EXPECT_EQ("Invalid value -1 for \"gaussian\": a variance must be 0 or more",
            CheckFeatureOptionValues({{"gaussian", "-1"}}).at(0));
}

TEST(VoxelFeatureOptions, ImageSizeAndMemoryLimitTheOptions)
{
  const std::uint64_t gigabyte = 1ull << 30;
  struct Case
  {
    std::map<std::string, std::string> options;
    std::vector<unsigned int> sizes;
    std::uint64_t memory;
    std::vector<std::string> problems;
  };
  // The limit of 10,020,480 bytes is exactly 5 times 2,004,096, so 5 bins still pass, while 5.5
  // rounds to 6 bins and is refused with 12,024,576 bytes.
  const Case cases[] = {
    // The recursive Gaussians of the Laplacian and the Hessian need 4 voxels along every axis.
    {{{"hessian-of-gauss", "1"}, {"gaussian", "1"}},
     {1, 1, 1},
     gigabyte,
     {"\"hessian-of-gauss\" needs at least 4 voxels along every axis; the image has 1 x 1 x 1"}},
    {{{"laplace-of-gauss", "1"}}, {8, 3}, gigabyte, {"\"laplace-of-gauss\" needs at least 4 voxels along every axis; the image has 8 x 3"}},
    {{{"hessian-of-gauss", "1"}, {"laplace-of-gauss", "2"}}, {4, 4, 4}, gigabyte, {}},
    {{{"gaussian", "1"}, {"local-statistic", "1"}, {"local-histogram", "0;10"}}, {1, 1, 1}, gigabyte, {}},
    // 100 x 100 x 100 short voxels and 4096 bytes of bookkeeping take 2,004,096 bytes per bin.
    {{{"local-histogram2", "0;1;5"}}, {100, 100, 100}, 10020480, {}},
    {{{"local-histogram2", "0;1;5.5"}},
     {100, 100, 100},
     10020480,
     {"\"local-histogram2\" with 6 bins needs 12024576 bytes for its outputs, more than the 10020480 bytes of memory of this "
      "machine"}},
    {{{"local-histogram", "0;1"}},
     {100, 100, 100},
     10020480,
     {"\"local-histogram\" with 11 bins needs 22045056 bytes for its outputs, more than the 10020480 bytes of memory of this "
      "machine"}},
    {{{"local-histogram2", "0;1"}}, {100, 100, 100}, 1, {}}, // too few values: the option does not run
  };
  for (const auto& c : cases)
  {
    // The argument 2 is the size of a voxel in bytes. The label is the first option by name, so
    // each row needs at least one option.
    EXPECT_EQ(CheckFeatureOptionsForImage(c.options, c.sizes, 2, c.memory), c.problems) << c.options.begin()->first;
  }
}

// The order of the names is part of the contract, because results are matched to names by position
// alone.
TEST(VoxelFeatureOptions, OutputFileNamesInTheOrderWritten)
{
  struct Case
  {
    const char* option;
    const char* text;
    // Changes the names of "hessian-of-gauss" only, which has one file per axis and value.
    unsigned int dimension;
    std::vector<std::string> names;
  };
  const Case cases[] = {
    {"gaussian", "1;0.1234567", 3, {"p-gaussian-1.x", "p-gaussian-0.123457.x"}},
    {"difference-of-gaussian", "4", 3, {"p-dog-4.x"}},
    {"laplace-of-gauss", "1e6", 3, {"p-log-1e+06.x"}},
    {"hessian-of-gauss", "4;2", 2, {"p-hog0-4.x", "p-hog1-4.x", "p-hog0-2.x", "p-hog1-2.x"}},
    {"local-statistic", "2.9", 3, {"p-lstat2_0.x", "p-lstat2_1.x", "p-lstat2_2.x", "p-lstat2_3.x", "p-lstat2_4.x"}},
    {"local-histogram2", "0;1;2.5", 3, {"p-lh20.x", "p-lh21.x", "p-lh22.x"}},
    {"local-histogram2", "0;1", 3, {}},
    {"local-histogram", "0", 3, {}},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(OutputFileNames(c.option, c.text, "p", ".x", c.dimension), c.names) << c.option << " " << c.text;
  }
  // The plain histogram has a fixed number of bins, so two values, whatever they are, give 11
  // files.
  EXPECT_EQ(OutputFileNames("local-histogram", "0;1", "p", ".x", 3).size(), 11u);
}

TEST(VoxelFeatureOptions, LocalStatisticRadiusStopsWhereTheWindowCoversTheSlice)
{
  struct Case
  {
    int requested;
    std::vector<unsigned int> sizes;
    int radius;
  };
  // The largest useful radius is the longer of the first two sizes minus 1: for 3 x 20 that is 19,
  // and for 3 x 3 x 50 it is 2.
  const Case cases[] = {
    {5, {8, 8, 8}, 5},
    {7, {8, 8, 8}, 7},     // from voxel 0 the window reaches voxel 7
    {32767, {8, 8, 8}, 7},
    {30, {3, 20}, 19},     // the longer in-plane axis counts
    {30, {3, 3, 50}, 2},   // the slice axis does not
    {4, {1, 1, 1}, 0},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(c.radius, LocalStatisticRadius(c.requested, c.sizes)) << c.requested;
  }
}
