// Runs the built feature-class test driver on tiny images written into a temporary folder and checks
// the table it appends, its exit code and its error messages.

#include <itkImage.h>

#include <gtest/gtest.h>

#include "vexotestparametername.h"

#include "vexoprogramtesthelpers.h"
#include "vexosmallfilesystem.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "drivertesthelpers.h"
#include "featuretestdriver.h"

namespace fs = std::filesystem;

namespace
{
  using vexotest::ReadFile;
  using RunResult = vexotest::ProgramRun;

  // Image 2x2x2 with value 1 + x + 2y + 4z (1 to 8). The mask holds (0,0,0), (1,0,0), (0,1,0) of
  // slice z=0 (values 1, 2, 3) and (1,1,1) of slice z=1 (value 8): 4 voxels, mean 14 / 4 = 3.5.
  class FeatureTestDriver : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      const itk::Size<3> size{{2, 2, 2}};
      drivertest::WriteImageBy<short>(m_Root / "image.nrrd", size,
                         [](const itk::Index<3> &i) { return static_cast<short>(1 + i[0] + 2 * i[1] + 4 * i[2]); });
      drivertest::WriteImageBy<unsigned char>(m_Root / "mask.nrrd", size, [](const itk::Index<3> &i) {
        return static_cast<unsigned char>(i[2] == 0 ? (i[0] + i[1] < 2) : (i[0] == 1 && i[1] == 1));
      });
      drivertest::WriteImageBy<unsigned char>(m_Root / "bigmask.nrrd", itk::Size<3>{{2, 2, 3}}, [](const itk::Index<3> &) { return 1; });
    }

    RunResult Run(const std::string &program, const std::vector<std::string> &arguments) const
    {
      return vexotest::RunProgram(m_Root, program, arguments);
    }

    /** The probe driver on image.nrrd and mask.nrrd with the table table.csv and further arguments. */
    RunResult RunProbe(std::vector<std::string> arguments) const
    {
      arguments.insert(arguments.begin(), {"-i", "image.nrrd", "-m", "mask.nrrd", "-o", "table.csv"});
      return Run(FEATURE_TEST_DRIVER_WITH_PROBE_PROGRAM, arguments);
    }

    std::string Table() const { return ReadFile(m_Root / "table.csv"); }

    vexotest::ScratchFolder m_Scratch{"featuretestdriver-test"};
    fs::path m_Root = m_Scratch.Path();
  };

  struct TableCase
  {
    const char *name;
    std::vector<std::string> arguments;
    const char *table;
  };

  const TableCase TableCases[] = {
    // The base's bin count 256 is in use from construction, so the class's default is not reached.
    // One row: description (the image's file name), the values, the row end.
    {"values only", {"--probe-feature"}, "image.nrrd;4;3.5;256;EndOfMeasurement;\n"},
    {"header",
     {"--probe-feature", "--header"},
     "Description;Probe::Voxels;Probe::Mean;Probe::Bins;EndOfMeasurement;\n"
     "image.nrrd;4;3.5;256;EndOfMeasurement;\n"},
    // No table yet, so the first-line header is written without --header.
    {"first-line header on a new table",
     {"--probe-feature", "-fl-head"},
     "Description;Probe::Voxels;Probe::Mean;Probe::Bins;EndOfMeasurement;\n"
     "image.nrrd;4;3.5;256;EndOfMeasurement;\n"},
    {"decimal point", {"--probe-feature", "--decimal-point", ","}, "image.nrrd;4;3,5;256;EndOfMeasurement;\n"},
    // The global bin count reaches the class through the dictionary; the class's own count wins over it.
    {"global bins", {"--probe-feature", "--bins", "4"}, "image.nrrd;4;3.5;4;EndOfMeasurement;\n"},
    {"class bins over global bins",
     {"--probe-feature", "--bins", "4", "-probe::bins", "5"},
     "image.nrrd;4;3.5;5;EndOfMeasurement;\n"},
    // Only a bin count given: the names carry the bins rule's text "Bins-4" between two "::".
    {"encoded names",
     {"--probe-feature", "--bins", "4", "--encode-parameter-in-name", "--header"},
     "Description;Probe::Bins-4::Voxels;Probe::Bins-4::Mean;"
     "Probe::Bins-4::Bins;EndOfMeasurement;\n"
     "image.nrrd;4;3.5;4;EndOfMeasurement;\n"},
    // Along z: each slice's own values (slice 0: 3 voxels of mean 2, slice 1: one voxel of 8), then the means
    // (2, 5, 256) and the population variances (1, 9, 0) over the two slices.
    {"slice-wise",
     {"--probe-feature", "--slice-wise", "2", "--header"},
     "Description;Probe::Voxels;Probe::Mean;Probe::Bins;Probe::Voxels;Probe::Mean;Probe::Bins;"
     "SliceWise Mean Probe::Voxels;SliceWise Mean Probe::Mean;SliceWise Mean Probe::Bins;"
     "SliceWise Var. Probe::Voxels;SliceWise Var. Probe::Mean;SliceWise Var. Probe::Bins;EndOfMeasurement;\n"
     "image.nrrd;3;2;256;1;8;256;2;5;256;1;9;0;EndOfMeasurement;\n"},
  };

  void PrintTo(const TableCase &c, std::ostream *os) { *os << c.name; }

  class FeatureTestDriverTable : public FeatureTestDriver, public ::testing::WithParamInterface<TableCase>
  {
  };

  TEST_P(FeatureTestDriverTable, AppendsTheTable)
  {
    const RunResult result = RunProbe(GetParam().arguments);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(Table(), GetParam().table);
  }

  INSTANTIATE_TEST_SUITE_P(Cases, FeatureTestDriverTable, ::testing::ValuesIn(TableCases),
                           [](const auto &info) { return vexotest::ParameterName(info.param.name); });

  TEST_F(FeatureTestDriver, SecondRunAppendsToTheTable)
  {
    ASSERT_EQ(RunProbe({"--probe-feature", "-fl-head"}).exitCode, 0);
    // The table exists now, so the first-line header is not repeated.
    ASSERT_EQ(RunProbe({"--probe-feature", "-fl-head", "--bins", "4"}).exitCode, 0);
    EXPECT_EQ(Table(),
              "Description;Probe::Voxels;Probe::Mean;Probe::Bins;EndOfMeasurement;\n"
              "image.nrrd;4;3.5;256;EndOfMeasurement;\n"
              "image.nrrd;4;3.5;4;EndOfMeasurement;\n");
  }

  struct FailureCase
  {
    const char *name;
    std::vector<std::string> arguments; // after the program name
    const char *message;               // expected on stderr; empty: any parser message
  };

  const FailureCase FailureCases[] = {
    {"missing image", {"-i", "none.nrrd", "-m", "mask.nrrd", "-o", "table.csv", "--probe-feature"}, "none.nrrd"},
    {"mask of another size",
     {"-i", "image.nrrd", "-m", "bigmask.nrrd", "-o", "table.csv", "--probe-feature"},
     "bigmask.nrrd has size 2x2x3, the image 2x2x2"},
    {"morphological mask of another size",
     {"-i", "image.nrrd", "-m", "mask.nrrd", "-morph", "bigmask.nrrd", "-o", "table.csv", "--probe-feature"},
     "bigmask.nrrd has size 2x2x3, the image 2x2x2"},
    {"no class switched on",
     {"-i", "image.nrrd", "-m", "mask.nrrd", "-o", "table.csv"},
     "No feature class is switched on. Feature classes:"},
    {"decimal point is the separator",
     {"-i", "image.nrrd", "-m", "mask.nrrd", "-o", "table.csv", "--probe-feature", "--decimal-point", ";"},
     featuretestdriver::DecimalPointMessage},
    {"decimal point is a line break",
     {"-i", "image.nrrd", "-m", "mask.nrrd", "-o", "table.csv", "--probe-feature", "--decimal-point", "\n"},
     featuretestdriver::DecimalPointMessage},
    {"missing output option", {"-i", "image.nrrd", "-m", "mask.nrrd", "--probe-feature"}, ""},
    {"unknown option", {"-i", "image.nrrd", "-m", "mask.nrrd", "-o", "table.csv", "--no-such-class"}, ""},
  };

  void PrintTo(const FailureCase &c, std::ostream *os) { *os << c.name; }

  class FeatureTestDriverFailure : public FeatureTestDriver, public ::testing::WithParamInterface<FailureCase>
  {
  };

  TEST_P(FeatureTestDriverFailure, ExitsNonZeroWithAMessageAndNoTable)
  {
    const RunResult result = Run(FEATURE_TEST_DRIVER_WITH_PROBE_PROGRAM, GetParam().arguments);
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.err, "");
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(m_Root / "table.csv"));
  }

  INSTANTIATE_TEST_SUITE_P(Cases, FeatureTestDriverFailure, ::testing::ValuesIn(FailureCases),
                           [](const auto &info) { return vexotest::ParameterName(info.param.name); });

  TEST_F(FeatureTestDriver, FailedWriteOfTheTableIsAnErrorAndKeepsTheEarlierTable)
  {
    // A device is no table: refused before anything is appended, naming what it is.
    if (fs::exists("/dev/full"))
    {
      const RunResult full = Run(FEATURE_TEST_DRIVER_WITH_PROBE_PROGRAM,
                                 {"-i", "image.nrrd", "-m", "mask.nrrd", "-o", "/dev/full", "--probe-feature"});
      EXPECT_NE(full.exitCode, 0);
      EXPECT_NE(full.err.find("Cannot open the feature table \"/dev/full\" for appending: it is not a regular file (a character device)"),
                std::string::npos)
        << full.err;
    }

    vexotest::SmallFileSystem disk(m_Root / "disk", 64 * 1024);
    if (!disk.Mounted())
      GTEST_SKIP() << disk.Reason();
    // An earlier table of exactly one page, so that any row more needs space the disk no longer has.
    const std::string earlier = std::string(4095, 'x') + "\n";
    const fs::path table = disk.Path() / "table.csv";
    std::ofstream(table) << earlier;
    {
      std::ofstream filler(disk.Path() / "filler", std::ios::binary);
      const std::string block(4096, 'f');
      while (filler.write(block.data(), block.size()) && filler.flush())
      {
      }
    }
    const RunResult run = Run(FEATURE_TEST_DRIVER_WITH_PROBE_PROGRAM,
                              {"-i", "image.nrrd", "-m", "mask.nrrd", "-o", table.string(), "--probe-feature", "--header"});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find("it keeps its earlier content"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(table), earlier);
  }

  TEST_F(FeatureTestDriver, LibraryDriverListsItsClassesAndRefusesARunWithoutOne)
  {
    const RunResult help = Run(FEATURE_TEST_DRIVER, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("slice-wise"), std::string::npos);

    const RunResult run = Run(FEATURE_TEST_DRIVER, {"-i", "image.nrrd", "-m", "mask.nrrd", "-o", "table.csv"});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find(featuretestdriver::NoFeatureClassMessage), std::string::npos) << run.err;
  }

  // The library's first-order classes on the fixture: masked voxels 1, 2, 3 and 8 (sum 14, mean 3.5).
  TEST_F(FeatureTestDriver, LibraryDriverRunsBothFirstOrderClasses)
  {
    const RunResult run = Run(FEATURE_TEST_DRIVER,
                              {"-i", "image.nrrd", "-m", "mask.nrrd", "-o", "table.csv", "--first-order", "--first-order-numeric", "--header"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const drivertest::HeaderAndRow table = drivertest::ReadHeaderAndRow(m_Root / "table.csv");
    const std::vector<std::string> &names = table.header, &values = table.row;
    ASSERT_EQ(names.size(), values.size());
    std::map<std::string, double> byName;
    int firstOrder = 0, numeric = 0;
    for (std::size_t i = 1; i + 1 < names.size(); ++i)
    {
      byName[names[i]] = std::stod(values[i]);
      firstOrder += names[i].rfind("First Order::", 0) == 0;
      numeric += names[i].rfind("First Order Numeric::", 0) == 0;
    }
    EXPECT_EQ(firstOrder, 50);
    EXPECT_EQ(numeric, 50);
    for (const char *prefix : {"First Order::", "First Order Numeric::"})
    {
      SCOPED_TRACE(prefix);
      EXPECT_DOUBLE_EQ(byName[std::string(prefix) + "Mean"], 3.5);
      EXPECT_DOUBLE_EQ(byName[std::string(prefix) + "Minimum"], 1.0);
      EXPECT_DOUBLE_EQ(byName[std::string(prefix) + "Maximum"], 8.0);
    }
    EXPECT_DOUBLE_EQ(byName["First Order::Sum"], 14.0);
  }
} // namespace
