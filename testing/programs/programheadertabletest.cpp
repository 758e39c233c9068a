// NRRD headers that name their data files in each way NrrdIO takes them, given to a program
// (VexoSingleImageArithmetic) twice. With a named pipe among the data files the program must refuse
// at once (exit 1, the pipe named on standard error, nothing written), since NrrdIO opens the data
// files already in its header pass; with regular data files the image loads the same voxels as the
// plain header, or is refused where the reader refuses the header, so the table also shows which
// spellings the reader takes. Then a MetaImage header on which MetaIO would loop for ever, far into
// the file. Each run is guarded by `timeout`, which ends a program still running after 10 seconds.
// Nothing here opens a pipe for writing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "vexoprogramtesthelpers.h"
#include "vexotestparametername.h"

namespace
{
  namespace fs = std::filesystem;
  using ::testing::HasSubstr;
  using namespace std::string_literals;

  const fs::path ProgramFolder(PROGRAM_FOLDER);
  /** `timeout`'s exit code when it ended the program. */
  constexpr int TimedOut = 124;
  const std::string Pipe = "is not a regular file (a named pipe)";

  /** The voxels of every case: a 2 x 3 x 2 volume of unsigned char holding 1 to 12 in file order,
   *  two slices of six. */
  const std::string Voxels = "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c";
  const std::string FirstSlice = Voxels.substr(0, 6), SecondSlice = Voxels.substr(6);

  /** The fields of the volume before its data file field. */
  const std::string Fields = "NRRD0004\ntype: uchar\ndimension: 3\nsizes: 2 3 2\nencoding: raw\n";

  void WriteBytes(const fs::path &path, const std::string &bytes) { std::ofstream(path, std::ios::binary) << bytes; }

  /** `text` with each "\n" replaced by `end`. */
  std::string WithLineEnds(const std::string &text, const std::string &end)
  {
    std::string result;
    for (const char c : text)
      result += c == '\n' ? end : std::string(1, c);
    return result;
  }

  struct DataFile
  {
    std::string name;
    std::string bytes;
  };

  struct HeaderCase
  {
    std::string label;
    /** The header's file name and its text. */
    std::string header;
    std::string text;
    std::vector<DataFile> dataFiles;
    /** The data file made a named pipe; the refusal names it. */
    std::string pipe;
    /** With regular data files: empty when the image loads, else what the refusal says. */
    std::string refusal = {};
    /** What the refusal of the pipe says instead of the pipe's name, where it refuses the header
     *  before it looks at its files. */
    std::string pipeRefusal = {};
  };

  void PrintTo(const HeaderCase &c, std::ostream *os) { *os << c.label; }

  std::vector<HeaderCase> Cases()
  {
    const std::vector<DataFile> one = {{"d.raw", Voxels}}, list = {{"d1.raw", FirstSlice}, {"d2.raw", SecondSlice}};
    const std::string plain = Fields + "data file: d.raw\n";
    // 20,000 comment lines of 60 characters: 1.2 MB of header before the field.
    std::string comments;
    for (int i = 0; i < 20000; ++i)
      comments += "#" + std::string(58, 'c') + "\n";
    const std::string tooMany = "the data file pattern \"d%d.raw\" numbers 1048577 files";
    return {
      {"the plain header", "k.nhdr", plain, one, "d.raw"},
      // NrrdIO takes the field's name in any case.
      {"Data File", "k.nhdr", Fields + "Data File: d.raw\n", one, "d.raw"},
      {"DATAFILE", "k.nhdr", Fields + "DATAFILE: d.raw\n", one, "d.raw"},
      {"DataFile", "k.nhdr", Fields + "DataFile: d.raw\n", one, "d.raw"},
      {"lines ended by a carriage return alone", "k.nhdr", WithLineEnds(plain, "\r"), one, "d.raw"},
      {"lines ended by a carriage return and a line feed", "k.nhdr", WithLineEnds(plain, "\r\n"), one, "d.raw"},
      {"a comment line of 2 MiB before the field", "k.nhdr", Fields + "#" + std::string(2 << 20, 'c') + "\ndata file: d.raw\n", one, "d.raw"},
      {"20000 comment lines before the field", "k.nhdr", Fields + comments + "data file: d.raw\n", one, "d.raw"},
      {"blanks and tabs after the colon", "k.nhdr", Fields + "data file:  \t d.raw\n", one, "d.raw"},
      // NrrdIO keeps the blanks after a name: "d.raw " is another file than "d.raw".
      {"a name ending in a blank", "k.nhdr", Fields + "data file: d.raw \n", {{"d.raw ", Voxels}}, "d.raw "},
      // The line is a C string to NrrdIO.
      {"a name ending at a NUL", "k.nhdr", Fields + "data file: d.raw\0 and more\n"s, one, "d.raw"},
      {"an attached NRRD file with a data file field", "k.nrrd", plain + "\n" + std::string(12, '\x7f'), one, "d.raw"},
      {"a LIST", "k.nhdr", Fields + "data file: LIST\nd1.raw\nd2.raw\n", list, "d2.raw"},
      {"a LIST with its sub-dimension", "k.nhdr", Fields + "data file: LIST 2\nd1.raw\nd2.raw\n", list, "d2.raw"},
      {"a LIST whose lines end in carriage returns", "k.nhdr", WithLineEnds(Fields + "Data File: LIST\nd1.raw\nd2.raw\n", "\r"), list, "d2.raw"},
      {"a LIST name starting with a blank", "k.nhdr", Fields + "data file: LIST\nd1.raw\n d2.raw\n", {{"d1.raw", FirstSlice}, {" d2.raw", SecondSlice}},
       " d2.raw"},
      // NrrdIO takes every line after LIST as a name, an empty one too (here a third slice, the folder).
      {"a LIST with an empty line among its names", "k.nhdr",
       "NRRD0004\ntype: uchar\ndimension: 3\nsizes: 2 3 3\nencoding: raw\ndata file: LIST\nd1.raw\n\nd2.raw\n", list, "d2.raw",
       "is not a regular file (a folder)"},
      {"numbered files", "k.nhdr", Fields + "data file: d%d.raw 1 2 1\n", list, "d2.raw"},
      {"numbered files with their sub-dimension", "k.nhdr", Fields + "data file: d%d.raw 1 2 1 2\n", list, "d2.raw"},
      {"numbered files counted down", "k.nhdr", Fields + "data file: d%d.raw 2 1 -1\n", {{"d2.raw", FirstSlice}, {"d1.raw", SecondSlice}}, "d1.raw"},
      {"numbered files of three digits", "k.nhdr", Fields + "data file: d%03d.raw 1 2 1\n", {{"d001.raw", FirstSlice}, {"d002.raw", SecondSlice}},
       "d002.raw"},
      // scanf reads the step's 1 and stops at the x.
      {"numbered files with text after the step", "k.nhdr", Fields + "data file: d%d.raw 1 2 1x\n", list, "d2.raw"},
      // NrrdIO numbers "d.raw" (the text before the first blank) twice: the pattern holds no number.
      {"numbered files whose conversion is not in the first word", "k.nhdr", Fields + "data file: d.raw 1 2 1 %d\n", one, "d.raw",
       "\"d.raw\" must hold exactly one whole-number conversion", "\"d.raw\" must hold exactly one whole-number conversion"},
      {"numbered files past the number of files checked", "k.nhdr",
       "NRRD0004\ntype: uchar\ndimension: 3\nsizes: 4 4 1048577\nencoding: raw\ndata file: d%d.raw 1 1048577 1 2\n", {{"d1.raw", Voxels}}, "d1.raw",
       tooMany, tooMany},
      // NrrdIO counts these files in an int that wraps around, without end.
      {"numbered files to the largest int", "k.nhdr", Fields + "data file: d%d.raw 2147483646 2147483647 1\n",
       {{"d2147483646.raw", FirstSlice}, {"d2147483647.raw", SecondSlice}}, "d2147483647.raw", "counts without end", "counts without end"},
      // Spellings NrrdIO refuses, looked at all the same.
      {"a blank before the colon", "k.nhdr", Fields + "data file : d.raw\n", one, "d.raw", "as field identifier"},
      {"no blank after the colon", "k.nhdr", Fields + "data file:d.raw\n", one, "d.raw", "didn't see"},
    };
  }

  class ProgramHeaderTable : public ::testing::TestWithParam<HeaderCase>
  {
  protected:
    vexotest::ScratchFolder m_Folder{"programheader"};

    /** Writes the header and its data files, `pipe` as a named pipe unless `allRegular`. */
    void Write(const HeaderCase &c, bool allRegular)
    {
      WriteBytes(m_Folder.Path() / c.header, c.text);
      for (const DataFile &file : c.dataFiles)
        if (file.name == c.pipe && !allRegular)
          ASSERT_EQ(0, ::mkfifo((m_Folder.Path() / file.name).c_str(), 0600)) << file.name;
        else
          WriteBytes(m_Folder.Path() / file.name, file.bytes);
    }

    vexotest::ProgramRun Run(const std::string &input)
    {
      return vexotest::RunProgram(m_Folder.Path(), "timeout",
                                  {"-k", "5", "10", (ProgramFolder / "VexoSingleImageArithmetic").string(), "-i", input, "-o", "o.nhdr"});
    }
  };

  TEST_P(ProgramHeaderTable, APipeAmongTheDataFilesIsRefusedAtOnce)
  {
    const HeaderCase &c = GetParam();
    Write(c, false);
    const std::map<std::string, std::string> before = vexotest::FolderSnapshot(m_Folder.Path());
    const vexotest::ProgramRun run = Run(c.header);
    ASSERT_NE(TimedOut, run.exitCode) << "the program waited for the pipe";
    EXPECT_EQ(1, run.exitCode) << run.err;
    EXPECT_THAT(run.err, HasSubstr("\"" + c.header + "\""));
    EXPECT_THAT(run.err, HasSubstr(c.pipeRefusal.empty() ? "the data file \"" + c.pipe + "\" " + Pipe : c.pipeRefusal));
    EXPECT_EQ(vexotest::SnapshotDifferences(before, vexotest::FolderSnapshot(m_Folder.Path())), std::vector<std::string>())
      << "a failed run wrote files";
  }

  TEST_P(ProgramHeaderTable, RegularDataFilesLoadAsTheReaderTakesThem)
  {
    const HeaderCase &c = GetParam();
    Write(c, true);
    const vexotest::ProgramRun run = Run(c.header);
    ASSERT_NE(TimedOut, run.exitCode) << "the program did not end";
    if (!c.refusal.empty())
    {
      EXPECT_EQ(1, run.exitCode) << run.err;
      EXPECT_THAT(run.err, HasSubstr(c.refusal));
      EXPECT_FALSE(fs::exists(m_Folder.Path() / "o.nhdr"));
      return;
    }
    ASSERT_EQ(0, run.exitCode) << run.err;
    // The written header names its raw data file; without arithmetic the voxels are the input's.
    const std::string header = vexotest::ReadFile(m_Folder.Path() / "o.nhdr");
    const std::string field = "data file: ";
    const auto at = header.find(field);
    ASSERT_NE(std::string::npos, at) << header;
    const std::string dataFile = header.substr(at + field.size(), header.find('\n', at) - at - field.size());
    EXPECT_EQ(Voxels, vexotest::ReadFile(m_Folder.Path() / dataFile));
  }

  INSTANTIATE_TEST_SUITE_P(NrrdDataFiles, ProgramHeaderTable, ::testing::ValuesIn(Cases()),
                           [](const auto &info) { return vexotest::ParameterName(info.param.label); });

  // MetaIO reads a header to its data file field however long it is, and loops for ever over a
  // negative count of dimensions: the check reads as far.
  TEST(ProgramMetaImageHeader, IsCheckedToItsEnd)
  {
    const vexotest::ScratchFolder folder("programheader");
    // 1.2 MB of fields MetaIO skips, then a second count of dimensions.
    std::string skipped;
    for (int i = 0; i < 120000; ++i)
      skipped += "Foo = bar\n";
    const auto header = [&](const std::string &dimensions) {
      return "ObjectType = Image\nNDims = 3\n" + skipped + "NDims = " + dimensions +
             "\nDimSize = 2 3 2\nElementType = MET_UCHAR\nElementDataFile = d.raw\n";
    };
    WriteBytes(folder.Path() / "d.raw", Voxels);
    WriteBytes(folder.Path() / "negative.mhd", header("-1"));
    WriteBytes(folder.Path() / "valid.mhd", header("3"));
    const auto run = [&](const std::string &input, const std::string &output) {
      return vexotest::RunProgram(folder.Path(), "timeout",
                                  {"-k", "5", "10", (ProgramFolder / "VexoSingleImageArithmetic").string(), "-i", input, "-o", output});
    };

    const vexotest::ProgramRun negative = run("negative.mhd", "n.nhdr");
    ASSERT_NE(TimedOut, negative.exitCode) << "the program did not end";
    EXPECT_EQ(1, negative.exitCode) << negative.err;
    EXPECT_THAT(negative.err, HasSubstr("images of -1 dimensions cannot be loaded"));
    EXPECT_FALSE(fs::exists(folder.Path() / "n.nhdr"));

    const vexotest::ProgramRun valid = run("valid.mhd", "v.nhdr");
    ASSERT_NE(TimedOut, valid.exitCode) << "the program did not end";
    EXPECT_EQ(0, valid.exitCode) << valid.err;
  }
} // namespace
