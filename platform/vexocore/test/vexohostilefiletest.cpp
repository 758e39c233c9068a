/*
 * Loads a set of damaged files one by one and expects each load to throw a vexo::Exception whose
 * description holds the quoted path and the reason listed for that file.
 */
#include "vexoiotesthelpers.h"

#include "vexoexception.h"
#include "vexohostilefiles.h"
#include "vexoioutil.h"

#include <gmock/gmock.h>

using ::testing::HasSubstr;

namespace
{
  using VexoHostileFileTest = vexo_io_test::TemporaryFolderTest;
} // namespace

TEST_F(VexoHostileFileTest, EveryDamagedFileIsRefusedWithItsNameAndTheReason)
{
  for (const vexo_hostile::HostileFile &file : vexo_hostile::WriteHostileFiles(m_Folder))
  {
    SCOPED_TRACE(file.label);
    try
    {
      vexo::IOUtil::Load(file.path.string());
      // ADD_FAILURE does not leave the test, so the files after this one are still tried.
      ADD_FAILURE() << file.path << " loaded";
    }
    catch (const vexo::Exception &error)
    {
      EXPECT_THAT(error.GetDescription(), HasSubstr("\"" + file.path.string() + "\""));
      EXPECT_THAT(error.GetDescription(), HasSubstr(file.reason));
    }
  }
}
