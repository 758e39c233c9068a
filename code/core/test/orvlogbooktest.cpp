/*
 * Drives the static logbook and reads back what it delivers to a capturing output, to log files
 * and to synchronization objects. The fixture adds a fresh output before each of its tests, and
 * Messages() flushes before it strips the markup from the captured entries. Mode and
 * implementation are shared by the whole process, so a test that changes them affects later ones
 * unless they are put back. Tests that count entries clear the output first, so that only their
 * own writes are compared.
 */
#include "orvcoretesthelpers.h"
#include "orvexceptionobject.h"
#include "orvlogbook.h"
#include "orvlogbookimplementation.h"
#include "orvmetaproperty.h"
#include "vexoprogramtesthelpers.h"

#include <itkOutputWindow.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <thread>

using orv::core::Logbook;
using Level = itk::LoggerBase::PriorityLevelEnum;

namespace
{
  /** Entries reach a capturing output; every test leaves the logbook in INFO mode. */
  class LogbookTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      m_Output = orvtest::CapturingLogOutput::New();
      Logbook::addAdditionalLogOutput(m_Output);
    }
    void TearDown() override { Logbook::setLogbookToInfoMode(); }

    /** The messages between "'>" and "</logentry>" of the entries received so far. */
    std::vector<std::string> Messages()
    {
      // Entries may still be pending in the logger; without the flush the list could miss the
      // latest ones.
      Logbook::flush();
      std::vector<std::string> messages;
      for (const std::string &entry : m_Output->Entries())
      {
        // The first "'>" ends the opening tag and the last "</logentry>" closes the entry, so
        // markup inside a message does not cut it short. With begin at 10 and end at 16, the
        // message starts at 12 and is 4 characters long.
        const auto begin = entry.find("'>");
        const auto end = entry.rfind("</logentry>");
        messages.push_back(entry.substr(begin + 2, end - begin - 2));
      }
      return messages;
    }

    orvtest::CapturingLogOutput::Pointer m_Output;
  };

  // Gets the active implementation by exporting the logbook state into an empty synchronization
  // object. The result is a plain pointer that owns nothing: once sync is gone, it is valid only
  // while the logbook or another holder keeps the object. A missing key makes at() throw, and a
  // failed unwrap leaves the null.
  orv::core::LogbookImplementation *CurrentImplementation()
  {
    orv::deployment::SyncObject sync;
    Logbook::getSynchronization(sync);
    orv::core::LogbookImplementation *implementation = nullptr;
    orv::core::unwrapCastedMetaProperty(sync._properties.at("Logbook_Impl").GetPointer(), implementation);
    return implementation;
  }
} // namespace

TEST_F(LogbookTest, ModesGateTheConvenienceWriters)
{
  const struct
  {
    Level mode;
    const char *passed;
  } cases[] = {
    {Level::INFO, "info warning error critical fatal"},
    {Level::DEBUG, "debug info warning error critical fatal"},
    {Level::CRITICAL, "error critical fatal"},
    // The gate lets info through; the logger's own level drops it.
    {Level::WARNING, "warning error critical fatal"},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Logbook::setLogbookMode(c.mode);
    EXPECT_EQ(c.mode, Logbook::getLogbookMode());
    EXPECT_EQ(c.mode, Logbook::_currentPriorityLevel.load());
    // Drops the entries of the previous case, so that the comparison covers this mode alone.
    m_Output->Clear();
    Logbook::debug("debug");
    Logbook::info("info");
    Logbook::warning("warning");
    Logbook::error("error");
    Logbook::critical("critical");
    Logbook::fatal("fatal");
    // Joining the messages with spaces lets one comparison check which levels passed, that none
    // came twice and that their order held.
    std::string passed;
    for (const std::string &message : Messages())
      passed += (passed.empty() ? "" : " ") + message;
    EXPECT_EQ(c.passed, passed);
  }
  Logbook::setLogbookToCriticalMode();
  EXPECT_EQ(Level::CRITICAL, Logbook::getLogbookMode());
  Logbook::setLogbookToDebugMode();
  EXPECT_EQ(Level::DEBUG, Logbook::getLogbookMode());
}

TEST_F(LogbookTest, EntriesKeepOrderLevelsAndMessagesUnchanged)
{
  m_Output->Clear();
  Logbook::write(Level::FATAL, "a<b&c");
  // The length 12 counts 6 characters, the null and 5 more; without it the string would already
  // end at the null when constructed.
  Logbook::write(Level::WARNING, std::string("before\0after", 12));
  Logbook::write(Level::CRITICAL, "third");
  Logbook::flush();
  const std::vector<std::string> entries = m_Output->Entries();
  // The loop below indexes three entries, so a wrong count has to stop the test here.
  ASSERT_EQ(3u, entries.size());
  // The whole entry must match, and the timestamp class also admits scientific notation such as
  // 1.7e+09. The two groups capture the level and the message.
  const std::regex format("<logentry datetime='\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d' timestamp='[0-9.e+]+' "
                          "priorityLevel='([A-Z]+)' logger='[^']*'>(.*)</logentry>");
  const char *levels[] = {"FATAL", "WARNING", "CRITICAL"};
  // Markup characters arrive unescaped. The second message ends at its embedded null, yet the
  // closing tag still follows it.
  const char *messages[] = {"a<b&c", "before", "third"};
  for (std::size_t i = 0; i < 3; ++i)
  {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(entries[i], match, format)) << entries[i];
    EXPECT_EQ(levels[i], match[1].str());
    EXPECT_EQ(messages[i], match[2].str());
  }
}

TEST(XMLLogger, NamesEveryLevelAndNumbersOthers)
{
  orv::core::XMLLogger::Pointer logger = orv::core::XMLLogger::New();
  // The position in this array is the numeric value of the level, so the order must follow the
  // enum from 0 to 6.
  const char *names[] = {"MUSTFLUSH", "FATAL", "CRITICAL", "WARNING", "INFO", "DEBUG", "NOTSET"};
  for (int level = 0; level <= 6; ++level)
    EXPECT_NE(std::string::npos, logger->BuildFormattedEntry(static_cast<Level>(level), "m")
                                   .find(std::string("priorityLevel='") + names[level] + "'"));
  // 9 lies beyond the named levels, so the number itself is written in place of a name.
  const std::string outside = logger->BuildFormattedEntry(static_cast<Level>(9), "m");
  EXPECT_NE(std::string::npos, outside.find("priorityLevel='9'")) << outside;
  EXPECT_TRUE(orvtest::EndsWith(outside, "'>m</logentry>"));
}

TEST_F(LogbookTest, AnOutputAddedTwiceReceivesEachEntryOnce)
{
  // SetUp has already added this output, so this is the second registration.
  Logbook::addAdditionalLogOutput(m_Output);
  m_Output->Clear();
  Logbook::error("once");
  EXPECT_EQ(std::vector<std::string>{"once"}, Messages());
}

TEST_F(LogbookTest, DefaultFileChangesOnlyWhenTheNewFileOpens)
{
  vexotest::ScratchFolder folder("orvcore-logbook");
  // Declared after folder, so its destructor runs before that of folder.
  orvtest::DefaultLogFileGuard restore;
  const std::string first = (folder.Path() / "first.log").string();
  Logbook::setDefaultLogFileName(first);
  Logbook::error("into the first file");
  orv::core::LogbookImplementation *before = CurrentImplementation();
  // Naming the file already in use must keep the implementation instead of building a new one.
  Logbook::setDefaultLogFileName(first);
  EXPECT_EQ(before, CurrentImplementation());

  // "plain" is a regular file, so a path that treats it as a folder cannot be opened, whatever the
  // access rights.
  orvtest::WriteBytes(folder.Path() / "plain", "x");
  const std::string impossible = (folder.Path() / "plain" / "x.log").string();
  try
  {
    Logbook::setDefaultLogFileName(impossible);
    ADD_FAILURE() << "no exception";
  }
  catch (const orv::core::ExceptionObject &e)
  {
    // Only the end is compared, because text that precedes the message is part of the description
    // too.
    EXPECT_TRUE(orvtest::EndsWith(e.GetDescription(),
                                  "): Error: cannot open specified file as default logbook output file. Filename: " + impossible));
  }
  EXPECT_EQ(before, CurrentImplementation());
  Logbook::error("still into the first file");
  Logbook::flush();
  const std::string log = orvtest::ReadBytes(first);
  // The leading ">" ties the text to the start of a message; without it, "still into the first
  // file" would match as well.
  EXPECT_NE(std::string::npos, log.find(">into the first file</logentry>"));
  EXPECT_NE(std::string::npos, log.find(">still into the first file</logentry>"));
  // The failed attempt was logged into the current file before it was thrown.
  EXPECT_NE(std::string::npos, log.find("Throw exception: "));
}

TEST_F(LogbookTest, SynchronizationHandsOverImplementationAndMode)
{
  orv::deployment::SyncObject kept;
  // An int under the implementation key stands out from anything the logbook would store there.
  // Export must leave this existing entry alone and still add the missing priority.
  auto marker = orv::core::MetaProperty<int>::New(7);
  kept._properties["Logbook_Impl"] = marker.GetPointer();
  Logbook::getSynchronization(kept);
  EXPECT_EQ(marker.GetPointer(), kept._properties["Logbook_Impl"].GetPointer());
  EXPECT_EQ(1u, kept._properties.count("Logbook_Priority"));

  orv::deployment::SyncObject state;
  Logbook::getSynchronization(state);
  // A smart pointer is needed here: it keeps the implementation alive after deSynchronize() makes
  // the logbook drop it, so the address comparisons stay meaningful.
  orv::core::LogbookImplementation::Pointer current = CurrentImplementation();

  // Without "Logbook_Impl" nothing is taken over, not even the mode.
  orv::deployment::SyncObject modeOnly;
  modeOnly._properties["Logbook_Priority"] = orv::core::MetaProperty<Level>::New(Level::DEBUG).GetPointer();
  Logbook::setSynchronization(modeOnly);
  EXPECT_EQ(Level::INFO, Logbook::getLogbookMode());
  EXPECT_EQ(current.GetPointer(), CurrentImplementation());

  // Another implementation (as another module would hand over) and its mode are taken over.
  Logbook::deSynchronize();
  EXPECT_NE(current.GetPointer(), CurrentImplementation());
  // Replaces the exported INFO with CRITICAL, so that the last check can tell a mode taken over
  // from one left unchanged.
  state._properties["Logbook_Priority"] = orv::core::MetaProperty<Level>::New(Level::CRITICAL).GetPointer();
  Logbook::setSynchronization(state);
  EXPECT_EQ(current.GetPointer(), CurrentImplementation());
  EXPECT_EQ(Level::CRITICAL, Logbook::getLogbookMode());
}

TEST_F(LogbookTest, ITKMessagesReachTheLogbookAcrossReplacements)
{
  Logbook::attachITKOutputWindow();
  m_Output->Clear();
  itk::OutputWindow::GetInstance()->DisplayText("from ITK");
  // Adding an output replaces the implementation. The second ITK text must reach the new one,
  // which must also still hold the output of the fixture.
  Logbook::addAdditionalLogOutput(orvtest::CapturingLogOutput::New());
  itk::OutputWindow::GetInstance()->DisplayText("after a replacement");
  EXPECT_EQ((std::vector<std::string>{"from ITK", "after a replacement"}), Messages());
}

TEST_F(LogbookTest, ConcurrentWritesSurviveReplacementsAndArriveOnce)
{
  // 8 writers with 250 messages each give 2000 distinct texts, from "0:0" to "7:249".
  constexpr int writers = 8;
  constexpr int messagesPerWriter = 250;
  constexpr int replacements = 100;
  // Critical mode keeps the replacements' own diagnostics out of the count.
  Logbook::setLogbookToCriticalMode();
  m_Output->Clear();
  std::vector<std::thread> threads;
  for (int writer = 0; writer < writers; ++writer)
    threads.emplace_back([writer] {
      for (int i = 0; i < messagesPerWriter; ++i)
        Logbook::error(std::to_string(writer) + ":" + std::to_string(i));
    });
  // Runs alongside the writers and alternates 50 added outputs with 50 calls of deSynchronize(),
  // so that writes meet both kinds of replacement.
  threads.emplace_back([] {
    for (int i = 0; i < replacements; ++i)
      if (i % 2 == 0)
        Logbook::addAdditionalLogOutput(orvtest::CapturingLogOutput::New());
      else
        Logbook::deSynchronize();
  });
  for (auto &thread : threads)
    thread.join();

  std::vector<std::string> messages = Messages();
  // Threads interleave freely, so arrival order means nothing. Sorting both lists as text, where
  // "0:10" precedes "0:2", makes a lost or doubled message show up as a difference.
  std::sort(messages.begin(), messages.end());
  std::vector<std::string> expected;
  for (int writer = 0; writer < writers; ++writer)
    for (int i = 0; i < messagesPerWriter; ++i)
      expected.push_back(std::to_string(writer) + ":" + std::to_string(i));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected.size(), messages.size());
  EXPECT_TRUE(expected == messages);
}

TEST_F(LogbookTest, DiagnosticsFollowTheLoggingConventionInDebugModeOnly)
{
  m_Output->Clear();
  Logbook::addAdditionalLogOutput(orvtest::CapturingLogOutput::New());
  EXPECT_TRUE(Messages().empty());
  Logbook::setLogbookToDebugMode();
  Logbook::addAdditionalLogOutput(orvtest::CapturingLogOutput::New());
  const std::vector<std::string> messages = Messages();
  // Counting starts at the Clear() above, so a single entry also shows that switching to debug
  // mode writes none itself.
  ASSERT_EQ(1u, messages.size());
  // The line number is left open so that edits to the source do not break the test, while path,
  // text and line breaks must match exactly.
  const std::regex diagnostic("In code/core/source/orvlogbook\\.cpp, line \\d+\nAdd output to logbook\\. Output: "
                              "CapturingLogOutput\n");
  EXPECT_TRUE(std::regex_match(messages[0], diagnostic)) << messages[0];
}
