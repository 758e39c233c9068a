#include "vexofeatureresultwritter.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "quolog.h"
#include "vexoexception.h"
#include "vexoprogramtesthelpers.h"
#include "vexosmallfilesystem.h"
#include "vexosockettesthelpers.h"

namespace
{
  namespace fs = std::filesystem;
  using vexo::cl::FeatureResultWritter;

  /** While the object lives, writes that would make a file longer than `bytes` fail (EFBIG), as
   *  on a full disk: the process's file size limit is lowered, and SIGXFSZ, which would end the
   *  process, is ignored. */
  class FileSizeLimit
  {
  public:
    explicit FileSizeLimit(std::size_t bytes)
    {
      m_Handler = std::signal(SIGXFSZ, SIG_IGN);
      if (::getrlimit(RLIMIT_FSIZE, &m_Before) != 0)
      {
        m_Reason = std::strerror(errno);
        return;
      }
      rlimit lowered = m_Before;
      lowered.rlim_cur = static_cast<rlim_t>(bytes);
      m_Set = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
      if (!m_Set)
        m_Reason = std::strerror(errno);
    }
    ~FileSizeLimit()
    {
      if (m_Set)
        ::setrlimit(RLIMIT_FSIZE, &m_Before);
      std::signal(SIGXFSZ, m_Handler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool IsSet() const { return m_Set; }
    const std::string &Reason() const { return m_Reason; }

  private:
    rlimit m_Before{};
    void (*m_Handler)(int) = SIG_DFL;
    bool m_Set = false;
    std::string m_Reason;
  };

  /** An earlier table, to which a failed append must leave nothing. */
  const std::string Earlier = "A;B;EndOfMeasurement;\n1.5;2;EndOfMeasurement;\n";

  class FeatureResultWritterTest : public ::testing::Test
  {
  protected:
    /** Runs `fill` on a writer of `mode` that is destroyed before the file is read back. */
    std::string Write(int mode, const std::function<void(FeatureResultWritter &)> &fill)
    {
      {
        FeatureResultWritter writer(m_File, mode);
        fill(writer);
      }
      return Content();
    }

    std::string Content() const { return vexotest::ReadFile(m_File); }

    const vexo::FeatureValueList m_Features{{"A", 1.5}, {"B", 2.0}};
    vexotest::ScratchFolder m_Scratch{"vexofeatureresultwritter"};
    fs::path m_Folder = m_Scratch.Path();
    std::string m_File = (m_Folder / "table.csv").string();
  };

  TEST_F(FeatureResultWritterTest, ThreeLayoutsOfOneHeaderAndOneResult)
  {
    struct Case
    {
      int mode;
      const char *expected;
    };
    const Case cases[] = {
      // One row per measurement: the header row, then the result row.
      {0, "Description;SliceNumber;A;B;EndOfMeasurement;\ncase1;3;1.5;2;EndOfMeasurement;\n"},
      // One column per measurement: empty line 0, and the line of the end cells is not written.
      {1, "\nDescription;case1;\nSliceNumber;3;\nA;1.5;\nB;2;\n"},
      // One row per feature, the subject prefix "P1;" in front of each name and an empty end cell.
      {2, "Description;SliceNumber;A;B;EndOfMeasurement;\ncase1;3;P1;A;1.5;;\ncase1;3;P1;B;2;;\n"},
    };
    for (const auto &c : cases)
    {
      fs::remove(m_File);
      const std::string content = Write(c.mode, [&](FeatureResultWritter &writer) {
        if (c.mode == 2)
          writer.AddSubjectInformation("P1");
        writer.AddHeader("ignored", 3, m_Features, true, true);
        writer.AddResult("case1", 3, m_Features, true, true);
      });
      EXPECT_EQ(content, c.expected) << "mode " << c.mode;
    }
  }

  TEST_F(FeatureResultWritterTest, WriterWithoutCallsCreatesAnEmptyFileAndTablesAppend)
  {
    EXPECT_EQ(Write(0, [](FeatureResultWritter &) {}), "");
    EXPECT_TRUE(fs::exists(m_File));
    const auto oneTable = [&](FeatureResultWritter &writer) {
      writer.AddHeader("", -1, m_Features, true, false);
      writer.AddResult("", -1, m_Features, false, false);
    };
    Write(0, oneTable);
    EXPECT_EQ(Write(0, oneTable), "A;B;EndOfMeasurement;\n1.5;2;EndOfMeasurement;\n"
                                  "A;B;EndOfMeasurement;\n1.5;2;EndOfMeasurement;\n");
  }

  TEST_F(FeatureResultWritterTest, FileThatCannotBeOpenedIsAnError)
  {
    const std::string missingFolder = (m_Folder / "missing" / "table.csv").string();
    try
    {
      FeatureResultWritter writer(missingFolder, 0);
      FAIL() << "no error";
    }
    catch (const vexo::Exception &error)
    {
      EXPECT_EQ(std::string(error.GetDescription()),
                "Cannot open the feature table \"" + missingFolder + "\" for appending");
    }
    EXPECT_FALSE(fs::exists(missingFolder));
  }

  TEST_F(FeatureResultWritterTest, TableThatIsNoRegularFileIsRefusedBeforeItIsOpened)
  {
    // A named pipe would block the open (the program table runs that case under a time limit); a
    // socket cannot be opened, and rows appended to a device are no table.
    const fs::path socket = m_Folder / "socket";
    ASSERT_EQ("", vexotest::MakeSocket(socket));
    const std::pair<std::string, const char *> cases[] = {
      {socket.string(), "a socket"},
      {"/dev/null", "a character device"},
      {"/dev/full", "a character device"},
    };
    for (const auto &[path, kind] : cases)
    {
      if (!fs::exists(path))
        continue;
      try
      {
        FeatureResultWritter writer(path, 0);
        ADD_FAILURE() << "opened " << path;
      }
      catch (const vexo::Exception &error)
      {
        EXPECT_EQ("Cannot open the feature table \"" + path + "\" for appending: it is not a regular file (" + kind + ")",
                  std::string(error.GetDescription()));
      }
    }
  }

  TEST_F(FeatureResultWritterTest, FailedWriteAtDestructionIsLoggedAsError)
  {
    std::ofstream(m_File) << Earlier;
    quolog::ScopedCapture capture;
    {
      const FileSizeLimit full(Earlier.size());
      ASSERT_TRUE(full.IsSet()) << full.Reason();
      FeatureResultWritter writer(m_File, 0);
      writer.AddResult("", -1, m_Features, false, false);
    }
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(capture.Messages()[0].level, quolog::Error);
    EXPECT_EQ(capture.Messages()[0].text, "Could not write the feature table \"" + m_File + "\"");
    EXPECT_EQ(Content(), Earlier);
  }

  TEST_F(FeatureResultWritterTest, CloseReportsAFailedWriteOnceAndTheDestructorStaysQuiet)
  {
    std::ofstream(m_File) << Earlier;
    quolog::ScopedCapture capture;
    {
      const FileSizeLimit full(Earlier.size());
      ASSERT_TRUE(full.IsSet()) << full.Reason();
      FeatureResultWritter writer(m_File, 0);
      writer.AddResult("", -1, m_Features, false, false);
      try
      {
        writer.Close();
        FAIL() << "no error";
      }
      catch (const vexo::Exception &error)
      {
        EXPECT_EQ(std::string(error.GetDescription()),
                  "Could not write the feature table \"" + m_File + "\" (is the disk full?); it keeps its earlier content");
      }
      EXPECT_NO_THROW(writer.Close()); // once only
    }
    EXPECT_TRUE(capture.Messages().empty());
    EXPECT_EQ(Content(), Earlier);
  }

  TEST_F(FeatureResultWritterTest, TableOnAFullFileSystemKeepsItsEarlierContentOrIsNotCreated)
  {
    vexotest::SmallFileSystem disk(m_Folder / "disk", 64 * 1024);
    if (!disk.Mounted())
      GTEST_SKIP() << disk.Reason();
    const std::string earlier = "A;B;EndOfMeasurement;\n1.5;2;EndOfMeasurement;\n";
    const std::string table = (disk.Path() / "table.csv").string();
    std::ofstream(table) << earlier;
    // More rows than the file system holds: 100 rows of 1000 cells.
    const auto fill = [](FeatureResultWritter &writer) {
      vexo::FeatureValueList features;
      for (int i = 0; i < 1000; ++i)
        features.emplace_back("F", 0.123456789 * i);
      for (int row = 0; row < 100; ++row)
        writer.AddResult("", -1, features, false, false);
    };
    for (const std::string &file : {table, (disk.Path() / "new.csv").string()})
    {
      FeatureResultWritter writer(file, 0);
      fill(writer);
      EXPECT_THROW(writer.Close(), vexo::Exception) << file;
    }
    EXPECT_EQ(vexotest::ReadFile(table), earlier);
    EXPECT_FALSE(fs::exists(disk.Path() / "new.csv"));
  }

  TEST_F(FeatureResultWritterTest, DecimalPointThatBreaksTheTableIsRefused)
  {
    FeatureResultWritter writer(m_File, 0);
    for (const char decimalPoint : {';', '\n', '\r'})
    {
      EXPECT_FALSE(FeatureResultWritter::IsUsableDecimalPoint(decimalPoint));
      EXPECT_THROW(writer.SetDecimalPoint(decimalPoint), vexo::Exception);
    }
    EXPECT_TRUE(FeatureResultWritter::IsUsableDecimalPoint(','));
    writer.AddColumn(0.5); // still the default point
    writer.NewRow("end");
    writer.Close();
    EXPECT_EQ(Content(), "0.5;end;\n");
  }

  TEST_F(FeatureResultWritterTest, NumbersKeepSixDigitsAndTheChosenDecimalPoint)
  {
    const std::string content = Write(0, [](FeatureResultWritter &writer) {
      writer.AddColumn(0.5);
      writer.SetDecimalPoint(',');
      writer.AddColumn(0.5);       // after the call: "0,5"
      writer.AddColumn(2.0 / 3.0); // six significant digits
      writer.AddColumn(2.5e6);     // exponent from 10^6 on
      writer.AddColumn(0.00001);   // exponent below 10^-4
      writer.AddColumn(1234567.0); // no digit grouping
      writer.NewRow("end");
    });
    EXPECT_EQ(content, "0.5;0,5;0,666667;2,5e+06;1e-05;1,23457e+06;end;\n");
  }

  TEST_F(FeatureResultWritterTest, HeaderOnlyBeforeTheFirstResultAndSliceCellsForNonNegativeSlices)
  {
    const std::string content = Write(0, [&](FeatureResultWritter &writer) {
      writer.AddHeader("", 0, m_Features, false, true); // no header asked for
      writer.AddHeader("", 0, m_Features, true, false); // slice 0 still writes "SliceNumber"
      writer.AddResult("d", 0, m_Features, true, false);
      writer.AddHeader("", 0, m_Features, true, true);  // after a result: nothing
      writer.AddResult("d", -1, m_Features, true, true); // negative slice: no slice cell
      writer.AddResult("d", 1000000, {}, true, false);   // a slice of one million as a number
    });
    EXPECT_EQ(content, "SliceNumber;A;B;EndOfMeasurement;\n"
                       "0;1.5;2;EndOfMeasurement;\n"
                       "d;1.5;2;EndOfMeasurement;\n"
                       "1e+06;EndOfMeasurement;\n");
  }

  TEST_F(FeatureResultWritterTest, CellsAfterTheLastRowEndAreNotWritten)
  {
    EXPECT_EQ(Write(0, [&](FeatureResultWritter &writer) {
                writer.AddSubjectInformation("S1");
                writer.AddResult("", -1, m_Features, false, false);
                writer.AddSubjectInformation("S2"); // no result follows
              }),
              "S1;1.5;2;EndOfMeasurement;\n");
    fs::remove(m_File);
    EXPECT_EQ(Write(2, [&](FeatureResultWritter &writer) {
                writer.AddResult("", -1, {{"A", 1.0}}, false, false);
                writer.AddColumn(std::string("loose"));
              }),
              "A;1;;\n");
  }

  TEST_F(FeatureResultWritterTest, SubjectPrefixIsKeptUntilNewInformationFollowsAResult)
  {
    const std::string content = Write(2, [&](FeatureResultWritter &writer) {
      writer.AddSubjectInformation("P1");
      writer.AddSubjectInformation("x");              // before any result: extends the prefix
      writer.AddResult("", -1, {{"A", 1.0}}, false, false);
      writer.AddResult("", -1, {{"B", 2.0}}, false, false); // no new information: same prefix
      writer.AddResult("", -1, {}, false, false);           // empty: no row, but the next prefix is new
      writer.AddSubjectInformation("P2");
      writer.AddResult("", -1, {{"C", 3.0}}, false, false);
    });
    EXPECT_EQ(content, "P1;x;A;1;;\nP1;x;B;2;;\nP2;C;3;;\n");
  }

  TEST_F(FeatureResultWritterTest, ColumnLayoutWithMeasurementsOfDifferentLengths)
  {
    const std::string content = Write(1, [&](FeatureResultWritter &writer) {
      writer.AddResult("", -1, {{"A", 1.0}}, false, false);             // lines 1: 1, 2: End
      writer.AddResult("", -1, {{"A", 4.0}, {"B", 5.0}}, false, false); // lines 1: 4, 2: 5, 3: End
    });
    // Line 3, reached only by the longer measurement, is the last one and is not written.
    EXPECT_EQ(content, "\n1;4;\nEndOfMeasurement;5;\n");
  }
} // namespace
