// What a program that links ORVCore does at start and at first use, run as a program of its own.
#include "orvcoretesthelpers.h"
#include "vexoprogramtesthelpers.h"

#include <gtest/gtest.h>

#include <regex>

namespace fs = std::filesystem;

TEST(Startup, GdcmIsLoadedOnlyWithTheFirstRegistration)
{
  vexotest::ScratchFolder folder("orvcore-startup");
  // The probe is a process of its own, so libraries already loaded by this test program cannot
  // affect what it reports before and after making the uid.
  const vexotest::ProgramRun run = vexotest::RunProgram(folder.Path(), ORV_CORE_PROBE, {"uid"});
  ASSERT_EQ(0, run.exitCode) << run.err;
  EXPECT_EQ("before: none\nuid: made\nafter: gdcm\n", run.out);
  // Creating a registration opens no log file.
  EXPECT_FALSE(fs::exists(folder.Path() / "Orvane.log"));
}

TEST(Startup, TheFirstEntryCreatesTheLogInTheWorkingFolderOrAppendsToIt)
{
  vexotest::ScratchFolder folder("orvcore-startup");
  orvtest::WriteBytes(folder.Path() / "Orvane.log", "earlier");
  const vexotest::ProgramRun run = vexotest::RunProgram(folder.Path(), ORV_CORE_PROBE, {"first-log"});
  ASSERT_EQ(0, run.exitCode) << run.err;
  EXPECT_EQ("initialized: 0\ninitialized: 1\n", run.out);
  const std::string log = orvtest::ReadBytes(folder.Path() / "Orvane.log");
  // No separator precedes the new entry; "earlier" directly followed by the tag shows that the old
  // content was kept and appended to.
  EXPECT_TRUE(orvtest::StartsWith(log, "earlier<logentry ")) << log;
  EXPECT_TRUE(orvtest::EndsWith(log, "priorityLevel='CRITICAL' logger=''>first entry</logentry>")) << log;
}

TEST(Startup, AnUnopenableLogFileLeavesTheOriginalExceptionAndWritesToStandardError)
{
  vexotest::ScratchFolder folder("orvcore-startup");
  orvtest::WriteBytes(folder.Path() / "plain", "x");
  // A regular file stands where the path needs a folder, so opening fails whatever rights the user
  // has; taking away write permission would not stop an administrator account.
  const std::string logFile = (folder.Path() / "plain" / "Orvane.log").string();
  const vexotest::ProgramRun run = vexotest::RunProgram(folder.Path(), ORV_CORE_PROBE, {"unwritable-log", logFile});
  ASSERT_EQ(0, run.exitCode) << run.err;
  EXPECT_TRUE(orvtest::StartsWith(run.out, "caught: Exception: Element(")) << run.out;
  EXPECT_TRUE(orvtest::EndsWith(run.out, "): Error. Requested attribute does not exist. Attribute name: x\n"));
  // One warning, then the exception's entry, both on standard error.
  const std::regex warning("^<logentry [^>]*priorityLevel='WARNING'[^>]*>Cannot open the logbook file \"" + logFile +
                           "\"; the logbook writes to standard error\\.\n</logentry><logentry [^>]*priorityLevel='CRITICAL'"
                           "[^>]*>Throw exception: ");
  // The anchor and the directly adjoining second tag make the order part of the check: nothing may
  // come before the warning or between it and the exception's entry.
  EXPECT_TRUE(std::regex_search(run.err, warning)) << run.err;
  // Three directory entries are expected, "plain" and the two output files of the run; less 2
  // leaves 1.
  EXPECT_EQ(1u, std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()) - 2u)
    << "nothing but the regular file and the run's outputs";
}
