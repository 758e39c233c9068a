/*
 * Exercises output that is written to a staging folder first and moved onto its targets in one go.
 * Add takes the target and returns the path to write to, Publish moves the written files into
 * place, and Rollback or the destructor drops them. The tests look at the folder from outside, by
 * listing it and reading the files, so a leftover staging folder or a half-replaced file makes
 * them fail. One test needs a file that cannot be renamed and sets a Linux file flag for it.
 */
#include "vexoiotesthelpers.h"

#include "vexocoreimage.h"
#include "vexoexception.h"
#include "vexoioutil.h"
#include "vexostagedoutput.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using ::testing::HasSubstr;

namespace
{
  namespace fs = std::filesystem;

  class VexoStagedOutputTest : public vexo_io_test::TemporaryFolderTest
  {
  protected:
    /** Writes "old <name>" into each file of the folder. */
    void WriteOldFiles(const std::vector<std::string> &names) const
    {
      for (const std::string &name : names)
        WriteText(PathOf(name), "old " + name);
    }

    // The listing is compared in order, so the names have to be passed sorted. It includes hidden
    // entries, which is how a forgotten staging folder is noticed.
    void ExpectOldFiles(const std::vector<std::string> &names) const
    {
      EXPECT_EQ(Entries(), names); // no staging folder, no new file
      for (const std::string &name : names)
        EXPECT_EQ(vexotest::ReadFile(PathOf(name)), "old " + name) << name;
    }
  };

  /** Sets or clears the immutable flag, which stops even root from renaming the file. */
  bool SetImmutable(const std::string &path, bool immutable)
  {
    // Returns false when the file cannot be opened, the file system has no such flags or the user
    // may not change them; the caller then skips its test.
    const int file = ::open(path.c_str(), O_RDONLY);
    int flags = 0;
    bool done = file >= 0 && ::ioctl(file, FS_IOC_GETFLAGS, &flags) == 0;
    // Changes the one bit and writes the others back as they were read. The `done &&` below keeps
    // the flags from being written when reading them failed.
    flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ::ioctl(file, FS_IOC_SETFLAGS, &flags) == 0;
    if (file >= 0)
      ::close(file);
    return done;
  }
} // namespace

// Covers the three kinds of file at once: a.txt is replaced, c.txt is new, and v.raw comes along
// although only v.nhdr was added. b.txt is not part of the output and must keep its text.
TEST_F(VexoStagedOutputTest, PublishReplacesEarlierFilesAndBringsCompanionFilesAlong)
{
  WriteOldFiles({"a.txt", "b.txt"});
  auto image = vexo::Image::New();
  const unsigned int sizes[2] = {2, 3};
  image->InitializeLayout(vexo::MakePixelType(itk::IOComponentEnum::UCHAR, itk::IOPixelEnum::SCALAR, 1), 2, sizes);
  {
    vexo::StagedOutput output;
    WriteText(output.Add(PathOf("a.txt")), "new a");
    WriteText(output.Add(PathOf("c.txt")), "new c");
    // A detached header: the facade writes v.nhdr and its data file v.raw.
    vexo::IOUtil::Save(image, output.Add(PathOf("v.nhdr")));
    // Before publishing the folder holds the earlier files and the hidden staging folder only.
    const std::vector<std::string> before = Entries();
    ASSERT_EQ(before.size(), 3u);
    // The dot sorts before the letters, so the staging folder comes first, followed by a.txt and
    // b.txt.
    EXPECT_EQ(before[0].rfind(".vexo-staged-", 0), 0u);
    EXPECT_EQ(vexotest::ReadFile(PathOf("a.txt")), "old a.txt");
    output.Publish();
    // Lists what was added, in that order. The companion v.raw is published without becoming a
    // target.
    EXPECT_EQ(output.Targets(), (std::vector<std::string>{PathOf("a.txt"), PathOf("c.txt"), PathOf("v.nhdr")}));
  }
  EXPECT_EQ(Entries(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "v.nhdr", "v.raw"}));
  EXPECT_EQ(vexotest::ReadFile(PathOf("a.txt")), "new a");
  EXPECT_EQ(vexotest::ReadFile(PathOf("b.txt")), "old b.txt");
  EXPECT_EQ(vexo::IOUtil::Load(PathOf("v.nhdr")).size(), 1u);
}

// Tries both ways of giving up: leaving the scope without Publish, and calling Rollback. After a
// rollback nothing is left to publish, so Publish has to throw.
TEST_F(VexoStagedOutputTest, OutputsThatAreNeverPublishedLeaveNoTrace)
{
  WriteOldFiles({"a.txt"});
  {
    vexo::StagedOutput output;
    WriteText(output.Add(PathOf("a.txt")), "new a");
    WriteText(output.Add(PathOf("b.txt")), "new b");
  }
  ExpectOldFiles({"a.txt"});

  vexo::StagedOutput output;
  output.Add(PathOf("a.txt"));
  output.Rollback();
  ExpectOldFiles({"a.txt"});
  EXPECT_THROW(output.Publish(), vexo::Exception);
}

TEST_F(VexoStagedOutputTest, TargetsThatCannotBeWrittenAreRefusedWhenAdded)
{
  fs::create_directory(PathOf("folder"));
  WriteText(PathOf("plain.txt"), "a file, no folder");
  // 300 letters and the four characters of ".nii" make the 304 named in the expected message.
  const std::string longName = PathOf(std::string(300, 'n') + ".nii");
  const struct
  {
    std::string target;
    std::string reason;
  } cases[] = {
    {PathOf("missing/a.txt"), "the folder \"" + PathOf("missing") + "\" does not exist"},
    // a folder that is something else says what it is
    {PathOf("plain.txt/a.txt"), "\"" + PathOf("plain.txt") + "\" is not a folder (a regular file)"},
    {"/dev/null/a.txt", "\"/dev/null\" is not a folder (a character device)"},
    {PathOf("folder"), "it is a folder"},
    {longName, "its file name has 304 characters, the file system takes at most 255"},
    {PathOf("twice.txt"), "the run writes that file twice"},
    {"", "without a file name"},
  };
  vexo::StagedOutput output;
  // Accepted once here, so that the case with the same name below is the second request for it.
  output.Add(PathOf("twice.txt"));
  for (const auto &c : cases)
  {
    try
    {
      output.Add(c.target);
      ADD_FAILURE() << "accepted " << c.target;
    }
    catch (const vexo::Exception &error)
    {
      EXPECT_THAT(error.GetDescription(), HasSubstr(c.reason));
      // An empty target has no name to quote, so the message is checked for its reason alone.
      if (!c.target.empty())
        EXPECT_THAT(error.GetDescription(), HasSubstr("\"" + c.target + "\""));
    }
  }
  // A target never written stops the publishing before anything moves.
  EXPECT_THROW(output.Publish(), vexo::Exception);
}

// a.txt and b.txt could be replaced, c.txt cannot, and d.txt did not exist before. After the
// failure the first three must hold their old text and d.txt must be absent.
TEST_F(VexoStagedOutputTest, FailedPublishingPutsEverythingBack)
{
  WriteOldFiles({"a.txt", "b.txt", "c.txt"});
  if (!SetImmutable(PathOf("c.txt"), true))
    GTEST_SKIP() << "the file system or the user cannot mark a file immutable";
  {
    vexo::StagedOutput output;
    for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt"})
      WriteText(output.Add(PathOf(name)), "new");
    try
    {
      output.Publish();
      // Does not return from the test as FAIL() would. The flag is cleared further down, and until
      // then c.txt cannot be deleted with its folder.
      ADD_FAILURE() << "published over an immutable file";
    }
    catch (const vexo::Exception &error)
    {
      // The file that could not be replaced, as the user named it; the hidden folders stay hidden.
      EXPECT_EQ(error.GetDescription(), "Cannot publish \"" + PathOf("c.txt") + "\": Operation not permitted; the earlier files were kept");
    }
  }
  // Done after the output's scope has ended and before the checks, so that the folder can be
  // removed whatever they find.
  SetImmutable(PathOf("c.txt"), false);
  ExpectOldFiles({"a.txt", "b.txt", "c.txt"});
}

TEST_F(VexoStagedOutputTest, ShownTextNamesTheTargetsInsteadOfTheStagedFiles)
{
  fs::create_directory(PathOf("sub"));
  vexo::StagedOutput output;
  const std::string a = output.Add(PathOf("a.txt"));
  const std::string b = output.Add(PathOf("sub/b.txt"));
  // The parent of a staged path is the staging folder itself, which an error text may also mention
  // without a file. In the shown text it becomes the folder of the target.
  const std::string staging = fs::path(a).parent_path().string();
  const std::string text = "cannot write " + a + " or " + b + ": no space in " + staging;
  EXPECT_EQ(output.ShownText(text),
            "cannot write " + PathOf("a.txt") + " or " + PathOf("sub/b.txt") + ": no space in " + fs::path(PathOf("a.txt")).parent_path().string());
  EXPECT_EQ(output.ShownText("nothing staged here"), "nothing staged here");
}
