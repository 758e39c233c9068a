// The logbook of the test program writes into a scratch folder, not into the build tree.
#include "orvcoretesthelpers.h"
#include "orvlogbook.h"
#include "vexoprogramtesthelpers.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
  // Empty until SetUp has run; DefaultLogFile and the guard's destructor read it afterwards.
  std::string defaultLogFile;

  class LogbookInScratchFolder : public ::testing::Environment
  {
  public:
    void SetUp() override
    {
      m_Folder = std::make_unique<vexotest::ScratchFolder>("orvcore-log");
      defaultLogFile = (m_Folder->Path() / "Orvane.log").string();
      orv::core::Logbook::setDefaultLogFileName(defaultLogFile);
    }

    void TearDown() override { m_Folder.reset(); }

  private:
    std::unique_ptr<vexotest::ScratchFolder> m_Folder;
  };

  // Registered during static initialization, so it is in place before the tests run. GoogleTest
  // takes ownership of the environment and deletes it.
  [[maybe_unused]] ::testing::Environment *const environment =
    ::testing::AddGlobalTestEnvironment(new LogbookInScratchFolder);
} // namespace

std::string orvtest::DefaultLogFile() { return defaultLogFile; }

orvtest::DefaultLogFileGuard::~DefaultLogFileGuard()
{
  // An exception leaving a destructor would end the program, so a failure to restore the log file
  // is swallowed here.
  try
  {
    orv::core::Logbook::setDefaultLogFileName(defaultLogFile);
  }
  catch (...)
  {
  }
}
