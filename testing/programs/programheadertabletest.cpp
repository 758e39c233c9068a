// NRRD headers that name their data files in each way NrrdIO takes them, given to a program
// (VexoSingleImageArithmetic) twice. With a named pipe among the data files the program must refuse
// at once (exit 1, the pipe named on standard error, nothing written), since NrrdIO opens the data
// files already in its header pass; with regular data files the image loads the same voxels as the
// plain header, or is refused where the reader refuses the header, so the table also shows which
// spellings the reader takes. The same for MetaImage headers in each way MetaIO reads their data
// files; then MetaImage headers that give a count on which MetaIO loops for ever (or that it cannot
// read), in each spelling MetaIO takes, beside the same spelling with a sound count, and one such
// count far into the file. Each run is guarded by `timeout`, which ends a program still running
// after 10 seconds. Nothing here opens a pipe for writing.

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
  using vexotest::TimedOut;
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
      return vexotest::RunProgramGuarded(m_Folder.Path(), (ProgramFolder / "VexoSingleImageArithmetic").string(), {"-i", input, "-o", "o.nhdr"});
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

  /** The fields of the same volume in a MetaImage header, before its data file field. */
  const std::string MetaFields = "ObjectType = Image\nNDims = 3\nDimSize = 2 3 2\nElementType = MET_UCHAR\n";

  std::vector<HeaderCase> MetaImageCases()
  {
    const std::vector<DataFile> one = {{"d.raw", Voxels}}, list = {{"d1.raw", FirstSlice}, {"d2.raw", SecondSlice}};
    const std::string plain = MetaFields + "ElementDataFile = d.raw\n";
    const auto withData = [](const std::string &field) { return MetaFields + "ElementDataFile = " + field; };
    // A pattern of 80 characters, one more than MetaIO's buffer for it holds.
    const std::string longPattern = "d%d" + std::string(77, 'w');
    return {
      {"the plain header", "k.mhd", plain, one, "d.raw"},
      // MetaIO takes ":" for "=", and a field's value after the next of them, however far on.
      {"colons for equals signs", "k.mhd", "ObjectType: Image\nNDims: 3\nDimSize: 2 3 2\nElementType: MET_UCHAR\nElementDataFile: d.raw\n", one,
       "d.raw"},
      {"each value on the line after its field", "k.mhd", "NDims\n= 3\nDimSize\n= 2 3 2\nElementType\n= MET_UCHAR\nElementDataFile\n= d.raw\n",
       one, "d.raw"},
      {"lines ended by a carriage return and a line feed", "k.mhd", WithLineEnds(plain, "\r\n"), one, "d.raw"},
      // Where the data file does not open, MetaIO opens its name with ".gz" added.
      {"the data file's name with .gz added", "k.mhd", plain, {{"d.raw", Voxels}, {"d.raw.gz", ""}}, "d.raw.gz"},
      {"a LIST", "k.mhd", withData("LIST\nd1.raw\nd2.raw\n"), list, "d2.raw"},
      {"a LIST with its count of dimensions", "k.mhd", withData("LIST 2D\nd1.raw\nd2.raw\n"), list, "d2.raw"},
      // MetaIO reads every value that starts with LIST as a list.
      {"a LIST spelt LISTFILES", "k.mhd", withData("LISTFILES\nd1.raw\nd2.raw\n"), list, "d2.raw"},
      // It keeps blanks at the start of a name, and drops blanks and a carriage return at its end.
      {"a LIST name starting with a blank", "k.mhd", withData("LIST\nd1.raw\n d2.raw\n"), {{"d1.raw", FirstSlice}, {" d2.raw", SecondSlice}},
       " d2.raw"},
      {"a LIST name ending in blanks and a carriage return", "k.mhd", withData("LIST\nd1.raw\nd2.raw \t\r\n"), list, "d2.raw"},
      // It reads a name only from a line that ends: without one, the second slice stays unread.
      {"a LIST whose last name has no line end", "k.mhd", withData("LIST\nd1.raw\nd2.raw"), list, "d2.raw",
       "the file holds 6 bytes of voxels, its header declares 12"},
      // Refused: MetaIO crashes on an empty line among the names it reads, reads sizes from outside
      // its tables for a negative count, and no voxels from files of all the image's dimensions.
      {"a LIST with an empty line among its names", "k.mhd", withData("LIST\nd1.raw\n\nd2.raw\n"), list, "d2.raw",
       "the data file list holds an empty line where MetaIO reads the name of file 2 of 2",
       "the data file list holds an empty line where MetaIO reads the name of file 2 of 2"},
      {"a LIST of files of -1 dimensions", "k.mhd", withData("LIST -1\nd1.raw\nd2.raw\n"), list, "d2.raw",
       "the data file list \"LIST -1\" gives its files -1 dimensions", "the data file list \"LIST -1\" gives its files -1 dimensions"},
      {"a LIST of files of all dimensions", "k.mhd", withData("LIST 3\nd.raw\n"), one, "d.raw", "all 3 dimensions of the image",
       "all 3 dimensions of the image"},
      {"numbered files", "k.mhd", withData("d%d.raw 1 2 1\n"), list, "d2.raw"},
      // Without numbers MetaIO numbers the slices from 1; from a first number given; or spreads the
      // numbers from a first to a last over the slices (here in steps of (3 - 1) / 2 = 1, reading two).
      {"numbered files without numbers", "k.mhd", withData("d%d.raw\n"), list, "d2.raw"},
      {"numbered files from a first number", "k.mhd", withData("d%d.raw 0\n"), {{"d0.raw", FirstSlice}, {"d1.raw", SecondSlice}}, "d1.raw"},
      {"numbered files from a first to a last number", "k.mhd", withData("d%d.raw 1 3\n"),
       {{"d1.raw", FirstSlice}, {"d2.raw", SecondSlice}, {"d3.raw", ""}}, "d2.raw"},
      {"numbered files of three digits", "k.mhd", withData("d%03d.raw 1 2 1\n"), {{"d001.raw", FirstSlice}, {"d002.raw", SecondSlice}},
       "d002.raw"},
      // The pattern is every word before the last three numbers.
      {"numbered files whose pattern holds a blank", "k.mhd", withData("d%d .raw 1 2 1\n"),
       {{"d1 .raw", FirstSlice}, {"d2 .raw", SecondSlice}}, "d2 .raw"},
      // Refused: MetaIO divides by the step, counts upwards only, and past the largest int without
      // end, and keeps a pattern in 80 characters.
      {"numbered files spread in steps of 0", "k.mhd", withData("d%d.raw 1 2\n"), list, "d2.raw", "in steps of 0", "in steps of 0"},
      {"numbered files counted down", "k.mhd", withData("d%d.raw 2 1 -1\n"), list, "d1.raw", "MetaIO cannot walk (it counts upwards only)",
       "MetaIO cannot walk (it counts upwards only)"},
      {"numbered files to the largest int", "k.mhd", withData("d%d.raw 2147483646 2147483647 1\n"),
       {{"d2147483646.raw", FirstSlice}, {"d2147483647.raw", SecondSlice}}, "d2147483647.raw", "which MetaIO counts without end",
       "which MetaIO counts without end"},
      {"a numbered pattern of 80 characters", "k.mhd", withData(longPattern + " 1 2 1\n"),
       {{"d1" + longPattern.substr(3), FirstSlice}, {"d2" + longPattern.substr(3), SecondSlice}}, "d2" + longPattern.substr(3),
       "of 80 characters (at most 79)", "of 80 characters (at most 79)"},
    };
  }

  INSTANTIATE_TEST_SUITE_P(MetaImageDataFiles, ProgramHeaderTable, ::testing::ValuesIn(MetaImageCases()),
                           [](const auto &info) { return vexotest::ParameterName(info.param.label); });

  /** A MetaImage header of the same volume (data file d.raw) in one spelling, with a hostile count
   *  or value and with a sound one in the place of its "@". */
  struct CountCase
  {
    std::string label;
    std::string text;
    std::string hostile;
    std::string sound;
    /** What the refusal of the hostile value says. */
    std::string refusal;

    std::string With(const std::string &value) const { return text.substr(0, text.find('@')) + value + text.substr(text.find('@') + 1); }
  };

  void PrintTo(const CountCase &c, std::ostream *os) { *os << c.label; }

  std::vector<CountCase> MetaImageCountCases()
  {
    const std::string rest = "ElementType = MET_UCHAR\nElementDataFile = d.raw\n";
    const std::string negative = "images of -1 dimensions cannot be loaded (1 to 4)";
    return {
      {"colons for equals signs", "NDims: @\nDimSize: 2 3 2\n" + rest, "-1", "3", negative},
      {"the count on the line after its field", "NDims\n= @\nDimSize\n= 2 3 2\n" + rest, "-1", "3", negative},
      {"the count on the line after the equals sign", "NDims =\n@\nDimSize = 2 3 2\n" + rest, "-1", "3", negative},
      {"separators repeated", "NDims :=: @\nDimSize = 2 3 2\n" + rest, "-1", "3", negative},
      {"a field name ended by a carriage return", "NDims\r= @\nDimSize = 2 3 2\n" + rest, "-1", "3", negative},
      // MetaIO compares a field's name up to its first NUL.
      {"a NUL inside the field name", "NDims\0 of the image = @\nDimSize = 2 3 2\n"s + rest, "-1", "3", negative},
      // It reads numbers across line ends.
      {"sizes over three lines", "NDims = 3\nDimSize = 2\n@\n2\n" + rest, "-3", "3", "axis 1 has the size -3"},
      {"channels of a voxel", "NDims = 3\nDimSize = 2 3 2\nElementNumberOfChannels = @\n" + rest, "0", "1",
       "the header gives 0 channels a voxel (a whole number from 1 to 268435455)"},
      // Where MetaIO cannot read the numbers it wants, it stops: the check refuses the header.
      {"a spacing MetaIO cannot read", "NDims = 3\nDimSize = 2 3 2\nElementSpacing = @\n" + rest, "1,1,1", "1 1 1",
       "the MetaImage header's field ElementSpacing holds \"1,1,1\" where MetaIO reads 3 numbers"},
    };
  }

  /** The voxels of the raw data file that a header written by the program names. */
  std::string WrittenVoxels(const fs::path &folder, const std::string &header)
  {
    const std::string text = vexotest::ReadFile(folder / header);
    const std::string field = "data file: ";
    const auto at = text.find(field);
    if (at == std::string::npos)
      return "";
    return vexotest::ReadFile(folder / text.substr(at + field.size(), text.find('\n', at) - at - field.size()));
  }

  class ProgramMetaImageCountTable : public ::testing::TestWithParam<CountCase>
  {
  protected:
    vexotest::ScratchFolder m_Folder{"programheader"};

    vexotest::ProgramRun Run(const std::string &text)
    {
      WriteBytes(m_Folder.Path() / "d.raw", Voxels);
      WriteBytes(m_Folder.Path() / "k.mhd", text);
      return vexotest::RunProgramGuarded(m_Folder.Path(), (ProgramFolder / "VexoSingleImageArithmetic").string(), {"-i", "k.mhd", "-o", "o.nhdr"});
    }
  };

  TEST_P(ProgramMetaImageCountTable, TheHostileCountIsRefusedAtOnce)
  {
    const CountCase &c = GetParam();
    const vexotest::ProgramRun run = Run(c.With(c.hostile));
    ASSERT_NE(TimedOut, run.exitCode) << "the program did not end";
    EXPECT_EQ(1, run.exitCode) << run.err;
    EXPECT_THAT(run.err, HasSubstr("\"k.mhd\""));
    EXPECT_THAT(run.err, HasSubstr(c.refusal));
    EXPECT_FALSE(fs::exists(m_Folder.Path() / "o.nhdr"));
  }

  TEST_P(ProgramMetaImageCountTable, TheSameSpellingWithASoundCountLoads)
  {
    const CountCase &c = GetParam();
    const vexotest::ProgramRun run = Run(c.With(c.sound));
    ASSERT_NE(TimedOut, run.exitCode) << "the program did not end";
    ASSERT_EQ(0, run.exitCode) << run.err;
    EXPECT_EQ(Voxels, WrittenVoxels(m_Folder.Path(), "o.nhdr"));
  }

  INSTANTIATE_TEST_SUITE_P(MetaImageCounts, ProgramMetaImageCountTable, ::testing::ValuesIn(MetaImageCountCases()),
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
      return vexotest::RunProgramGuarded(folder.Path(), (ProgramFolder / "VexoSingleImageArithmetic").string(), {"-i", input, "-o", output});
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
