// Text headers given to a program (VexoSingleImageArithmetic), each run guarded by `timeout`,
// which ends a program still running after 10 seconds: a header whose reader would not end must be
// refused at once.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "vexoprogramtesthelpers.h"

namespace
{
  namespace fs = std::filesystem;
  using ::testing::HasSubstr;

  const fs::path ProgramFolder(PROGRAM_FOLDER);
  /** `timeout`'s exit code when it ended the program. */
  constexpr int TimedOut = 124;

  /** The voxels of every case: a 2 x 3 x 2 volume of unsigned char holding 1 to 12 in file order. */
  const std::string Voxels = "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c";

  void WriteBytes(const fs::path &path, const std::string &bytes) { std::ofstream(path, std::ios::binary) << bytes; }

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
