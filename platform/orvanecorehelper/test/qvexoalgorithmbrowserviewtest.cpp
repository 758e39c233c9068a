// The algorithm browser in the workbench: what it lists (the home folder, the program's folder and
// the additional folders, never the working folder) and the selection it publishes.

#include "qvexoalgorithmbrowserview.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTextBrowser>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "orvdemocentroidalgorithm.h"
#include "veltraworkbenchwindow.h"
#include "vexoguiclicks.h"
#include "vexoorvalgorithminfoselection.h"
#include "vexoorvanecorehelper.h"
#include "vexoprogramtesthelpers.h"
#include "vexoworkbenchfixture.h"

namespace
{
  namespace fs = std::filesystem;
  // TEST_ALGORITHM_FOLDER is a macro set outside this file. The libraries there are copied into
  // scratch folders, so each test decides which folder holds which library.
  const fs::path TestLibraries(TEST_ALGORITHM_FOLDER);
  constexpr const char *Demo = "orvdemocentroid.orvalg.so";
  constexpr const char *NullFactory = "orvnullfactory.orvalg.so";

  /** The browser with HOME, the working folder and one additional folder of the test's own. */
  class AlgorithmBrowserTest : public vexotest::WorkbenchTest
  {
  protected:
    // Sets the three folders before the base class starts the workbench, so whatever the workbench
    // reads while starting already finds the test's folders and not the user's.
    void SetUp() override
    {
      // Copied, because setenv may invalidate the text getenv points to.
      if (const char *home = std::getenv("HOME"))
        m_PreviousHome = home;
      m_PreviousWorkingFolder = fs::current_path();
      ::setenv("HOME", m_Home.Path().c_str(), 1);
      fs::current_path(m_Working.Path());
      vexo::SetAdditionalAlgorithmFolders({m_Folder.Path().string()});
      vexotest::WorkbenchTest::SetUp();
    }
    // Undoes SetUp in reverse: the workbench ends while its folders are still set, then the
    // process-wide state goes back, which later tests in the same process would otherwise inherit.
    // The scratch folders are members and end only after this, when the process has already left
    // m_Working.
    void TearDown() override
    {
      vexotest::WorkbenchTest::TearDown();
      vexo::SetAdditionalAlgorithmFolders({});
      fs::current_path(m_PreviousWorkingFolder);
      if (m_PreviousHome)
        ::setenv("HOME", m_PreviousHome->c_str(), 1);
      else
        ::unsetenv("HOME");
    }

    // Keeps the library's file name when `as` is empty. copy_file throws when the target exists,
    // so one folder cannot take the same name twice.
    static void Copy(const char *library, const fs::path &folder, const std::string &as = std::string())
    {
      fs::copy_file(TestLibraries / library, folder / (as.empty() ? std::string(library) : as));
    }

    // The rows from top to bottom as pairs of the first two columns, name and library file. A
    // missing list gives no rows, so the comparison fails instead of crashing.
    static std::vector<std::pair<std::string, std::string>> Rows()
    {
      std::vector<std::pair<std::string, std::string>> rows;
      auto *list = vexotest::Widget<QTreeWidget>("m_AlgorithmList");
      for (int row = 0; list != nullptr && row < list->topLevelItemCount(); ++row)
        rows.emplace_back(list->topLevelItem(row)->text(0).toStdString(), list->topLevelItem(row)->text(1).toStdString());
      return rows;
    }

    vexotest::ScratchFolder m_Home{"vexo-browser-home"};
    vexotest::ScratchFolder m_Working{"vexo-browser-working"};
    vexotest::ScratchFolder m_Folder{"vexo-browser-folder"};

  private:
    // Empty when HOME was not set, which TearDown must tell apart from a HOME set to an empty
    // text.
    std::optional<std::string> m_PreviousHome;
    fs::path m_PreviousWorkingFolder;
  };

  TEST_F(AlgorithmBrowserTest, ListsTheHomeAndAdditionalFoldersButNeverTheWorkingFolder)
  {
    Copy(NullFactory, m_Home.Path());
    Copy(Demo, m_Folder.Path());
    // The same library as in the additional folder, so a search of the working folder would show
    // as a further row with this path.
    Copy(Demo, m_Working.Path());
    const std::vector<std::string> folders = vexo::GetAlgorithmFolders();
    // Home, the program's folder and the additional one. The middle one is not compared, as it
    // depends on where the test program lies.
    ASSERT_EQ(folders.size(), 3u);
    EXPECT_EQ(folders.front(), m_Home.Path().string());
    EXPECT_EQ(folders.back(), m_Folder.Path().string());

    ASSERT_TRUE(OpenView(QString::fromLatin1(vexo::AlgorithmBrowserViewId)).IsNotNull());
    // The library whose factory gives none is listed under its file name.
    const std::vector<std::pair<std::string, std::string>> expected{
      {NullFactory, (m_Home.Path() / NullFactory).string()},
      {orv::demo::AlgorithmName, (m_Folder.Path() / Demo).string()}};
    // Compares the whole list, so the test also needs the program's own folder to hold no
    // algorithm library.
    EXPECT_EQ(Rows(), expected);
    const QString searched = vexotest::Widget<QLabel>("m_Folders")->text();
    EXPECT_TRUE(searched.contains(QString::fromStdString(m_Folder.Path().string()))) << searched.toStdString();
    EXPECT_FALSE(searched.contains(QString::fromStdString(m_Working.Path().string()))) << searched.toStdString();
  }

  // Listens to the selection service and keeps only what the algorithm browser publishes. A
  // cleared selection is kept too, as an empty list of files.
  struct SelectionRecorder
  {
    std::vector<std::vector<std::string>> picks; // the library files of each published selection
    void Changed(const veltra::IWorkbenchPart::Pointer &part, const veltra::ISelection::ConstPointer &selection)
    {
      const auto infos = selection.Cast<const vexo::ORVAlgorithmInfoSelection>();
      // The null test of the part must come first, since the site is asked of it next. A selection
      // of another type gives a null `infos` and is ignored.
      if (part.IsNull() || part->GetSite()->GetId() != QLatin1String(vexo::AlgorithmBrowserViewId) || infos.IsNull())
        return;
      std::vector<std::string> files;
      for (const auto &info : infos->GetSelectedAlgorithmInfo())
        files.push_back(info->getLibraryFilePath());
      picks.push_back(files);
    }
  };

  TEST_F(AlgorithmBrowserTest, APickIsPublishedAndShownAsText)
  {
    Copy(Demo, m_Folder.Path());
    // A name with markup: the library of no algorithm is listed under its file's name.
    Copy(NullFactory, m_Folder.Path(), "x<b>y&amp;.orvalg.so");
    SelectionRecorder recorder;
    veltra::SelectionChangedAdapter<SelectionRecorder> adapter(&recorder, &SelectionRecorder::Changed);
    veltra::ISelectionService *service = workbench->GetWindow().GetSelectionService();
    // Added before the view opens, so a selection published on opening would also be recorded and
    // break the comparison of picks.
    service->AddSelectionListener(&adapter);
    ASSERT_TRUE(OpenView(QString::fromLatin1(vexo::AlgorithmBrowserViewId)).IsNotNull());
    auto *list = vexotest::Widget<QTreeWidget>("m_AlgorithmList");
    ASSERT_EQ(list->topLevelItemCount(), 2);

    const std::string demo = (m_Folder.Path() / Demo).string(), marked = (m_Folder.Path() / "x<b>y&amp;.orvalg.so").string();
    // The row is found by its file, so the test does not depend on the order of the two libraries.
    // With exactly two rows, 1 - demoRow is the other one.
    const int demoRow = list->topLevelItem(0)->text(1).toStdString() == demo ? 0 : 1;
    list->topLevelItem(demoRow)->setSelected(true);
    // Clearing in between publishes a selection of its own, the empty entry between {demo} and
    // {marked}.
    list->clearSelection();
    list->topLevelItem(1 - demoRow)->setSelected(true);
    service->RemoveSelectionListener(&adapter);
    EXPECT_EQ(recorder.picks, (std::vector<std::vector<std::string>>{{demo}, {}, {marked}}));
    // The plain text equals the file name only if the view escaped it: taken as HTML, <b> would
    // vanish as a tag and &amp; would turn into &.
    const QString profile = vexotest::Widget<QTextBrowser>("m_AlgorithmProfile")->toPlainText();
    EXPECT_TRUE(profile.contains(QStringLiteral("x<b>y&amp;.orvalg.so"))) << profile.toStdString();

    // Asked after the listener is gone: the service must also keep the last pick for those who ask
    // later, not just announce it.
    const auto current = service->GetSelection(QString::fromLatin1(vexo::AlgorithmBrowserViewId)).Cast<const vexo::ORVAlgorithmInfoSelection>();
    ASSERT_TRUE(current.IsNotNull());
    ASSERT_EQ(current->GetSelectedAlgorithmInfo().size(), 1u);
    EXPECT_EQ(current->GetSelectedAlgorithmInfo().front()->getLibraryFilePath(), marked);
  }
} // namespace
