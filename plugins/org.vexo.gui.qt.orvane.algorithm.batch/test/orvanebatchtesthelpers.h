#ifndef ORVANEBATCHTESTHELPERS_H
#define ORVANEBATCHTESTHELPERS_H

// What the tests of the batch registration view share: the workbench with the algorithm browser
// pointed at a folder of test algorithm libraries (and an empty home folder), small 3-D images
// built in code, selections made in the data manager, and the view's widgets by name.

#include <itkImage.h>
#include <itkImageRegionIteratorWithIndex.h>

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolBox>
#include <QTreeWidget>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "orvdemocentroidalgorithm.h"
#include "orvtestlatch.h"
#include "veltraworkbenchwindow.h"
#include "vexocoreimage.h"
#include "vexoguiclicks.h"
#include "vexoguitesting.h"
#include "vexoimagebridgeinstances.h"
#include "vexoimagecast.h"
#include "vexoorvanecorehelper.h"
#include "vexoprogramtesthelpers.h"
#include "vexoworkbenchfixture.h"

namespace orvanebatchtest
{
  namespace fs = std::filesystem;
  using vexotest::Click;
  using vexotest::Widget;

  const QString BatchView = QStringLiteral("org.vexo.views.orvane.algorithm.batch");
  const QString BrowserViewId = QString::fromLatin1(vexo::AlgorithmBrowserViewId);
  const fs::path TestLibraries(TEST_ALGORITHM_FOLDER);
  constexpr const char *Demo = "orvdemocentroid.orvalg.so";
  constexpr const char *NullFactory = "orvnullfactory.orvalg.so";
  constexpr const char *Iterative = "orvtestiterative.orvalg.so";

  /** A 3-D image of short on a size^3 grid (spacing 1, origin 0): `value` in the cube of side 3
   *  whose lowest corner is `corner`, 0 elsewhere. */
  inline vexo::Image::Pointer Blob(const itk::Index<3> &corner, short value = 50, unsigned int size = 10)
  {
    using ImageType = itk::Image<short, 3>;
    auto image = ImageType::New();
    ImageType::SizeType sizes;
    sizes.Fill(size);
    image->SetRegions(sizes);
    image->Allocate();
    for (itk::ImageRegionIteratorWithIndex<ImageType> it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
    {
      bool in = true;
      for (unsigned int axis = 0; axis < 3; ++axis)
        in = in && it.GetIndex()[axis] >= corner[axis] && it.GetIndex()[axis] < corner[axis] + 3;
      it.Set(in ? value : 0);
    }
    vexo::Image::Pointer result;
    vexo::ItkImageToVexoImage(image.GetPointer(), result);
    return result;
  }

  /** A 2-D image of short, 6 x 6, all 1. */
  inline vexo::Image::Pointer Flat()
  {
    using ImageType = itk::Image<short, 2>;
    auto image = ImageType::New();
    ImageType::SizeType sizes;
    sizes.Fill(6);
    image->SetRegions(sizes);
    image->Allocate();
    image->FillBuffer(1);
    vexo::Image::Pointer result;
    vexo::ItkImageToVexoImage(image.GetPointer(), result);
    return result;
  }

  /** Fails the test process when it does not end within `seconds`: a guard against a deadlock
   *  (a hang would otherwise last until CTest's time-out), not a measure of speed. */
  class DeadlockGuard
  {
  public:
    DeadlockGuard(const char *what, int seconds = 30) : m_Thread([this, what, seconds] {
        std::unique_lock<std::mutex> lock(m_Mutex);
        if (!m_Done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_Finished; }))
        {
          std::fprintf(stderr, "Deadlock: %s did not return within %d s\n", what, seconds);
          std::_Exit(3);
        }
      })
    {
    }
    ~DeadlockGuard()
    {
      {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Finished = true;
      }
      m_Done.notify_all();
      m_Thread.join();
    }

  private:
    std::mutex m_Mutex;
    std::condition_variable m_Done;
    bool m_Finished = false;
    std::thread m_Thread;
  };

  /** The workbench with the plug-ins of the build's plug-in folder, the algorithm browser searching
   *  `algorithms` (the libraries the test copies there), HOME pointing at an empty folder, and the
   *  latch of the iterative test algorithm closed. */
  class BatchTest : public vexotest::WorkbenchTest
  {
  protected:
    void SetUp() override
    {
      const char *home = std::getenv("HOME");
      if (home != nullptr)
        m_PreviousHome = home;
      ::setenv("HOME", m_Home.Path().c_str(), 1);
      for (const char *library : {Demo, NullFactory, Iterative})
        this->AddLibrary(library);
      vexo::SetAdditionalAlgorithmFolders({m_Algorithms.Path().string()});
      orv::testlatch::Reset();
      vexotest::WorkbenchTest::SetUp();
    }

    void TearDown() override
    {
      // A run that a test left waiting ends when its view closes.
      orv::testlatch::Open();
      vexotest::WorkbenchTest::TearDown();
      vexo::SetAdditionalAlgorithmFolders({});
      if (m_PreviousHome)
        ::setenv("HOME", m_PreviousHome->c_str(), 1);
      else
        ::unsetenv("HOME");
    }

    /** Copies a test library into the algorithm folder, under `as` when given. */
    fs::path AddLibrary(const char *library, const std::string &as = std::string())
    {
      const fs::path target = m_Algorithms.Path() / (as.empty() ? std::string(library) : as);
      fs::copy_file(TestLibraries / library, target, fs::copy_options::overwrite_existing);
      return target;
    }

    /** Picks the browser's row of the library file `library` (opening the browser). */
    void Pick(const fs::path &library)
    {
      ASSERT_TRUE(OpenView(BrowserViewId).IsNotNull());
      auto *list = Widget<QTreeWidget>("m_AlgorithmList");
      ASSERT_NE(list, nullptr);
      for (int row = 0; row < list->topLevelItemCount(); ++row)
        if (list->topLevelItem(row)->text(1) == QString::fromStdString(library.string()))
        {
          list->clearSelection();
          list->topLevelItem(row)->setSelected(true);
          return;
        }
      FAIL() << "the browser does not list " << library;
    }
    void Pick(const char *library) { Pick(m_Algorithms.Path() / library); }

    QObject *OpenBatchView()
    {
      EXPECT_TRUE(OpenView(BatchView).IsNotNull());
      return ViewObject(BatchView);
    }

    /** Opens the batch view, picks `library` and loads it. */
    void Load(const char *library)
    {
      OpenBatchView();
      Pick(library);
      Click(Widget<QPushButton>("m_pbLoadSelected"));
    }

    /** Selects `nodes` in the data manager, in this order. */
    void Select(const std::vector<vexo::DataNode::Pointer> &nodes)
    {
      auto *tree = Widget<QTreeWidget>("m_NodeTreeView");
      ASSERT_NE(tree, nullptr);
      tree->clearSelection();
      bool first = true;
      for (const vexo::DataNode::Pointer &node : nodes)
      {
        const QList<QTreeWidgetItem *> items = tree->findItems(QString::fromStdString(node->GetName()), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1) << node->GetName();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, first ? Qt::NoModifier : Qt::ControlModifier,
                          tree->visualItemRect(items.front()).center());
        first = false;
      }
    }

    vexo::DataNode::Pointer AddImage(const std::string &name, const vexo::Image::Pointer &image)
    {
      return vexotest::AddNode(storage, name, image);
    }

    /** The names of the storage's nodes. */
    std::multiset<std::string> NodeNames() const
    {
      std::multiset<std::string> names;
      const vexo::DataStorage::SetOfObjects::ConstPointer all = storage->GetAll();
      for (const vexo::DataNode::Pointer &node : *all)
        names.insert(node->GetName());
      return names;
    }

    /** Processes events until `condition` holds, at most 30 s. */
    static bool WaitFor(const std::function<bool()> &condition, int milliseconds = 30000)
    {
      return QTest::qWaitFor(condition, milliseconds);
    }

    /** The end of a run: the view is idle again, its algorithm selection page enabled. */
    bool WaitForRunEnd() { return WaitFor([] { return vexotest::FindWidget<QWidget>(QStringLiteral("m_pageSelection"))->isEnabled(); }); }

    static QString Log() { return vexotest::FindWidget<QTextEdit>(QStringLiteral("m_teLog"))->toPlainText(); }
    QString StatusText() const { return workbench->GetWindow().statusBar()->currentMessage(); }
    /** A label's rich text as the user reads it. */
    static QString Shown(const char *label) { return QTextDocumentFragment::fromHtml(Widget<QLabel>(label)->text()).toPlainText(); }
    static QStringList MovingNames()
    {
      QStringList names;
      auto *list = Widget<QListWidget>("m_listMovingNames");
      for (int row = 0; row < list->count(); ++row)
        names.append(list->item(row)->text());
      return names;
    }

    vexotest::ScratchFolder m_Home{"vexo-orvanebatch-home"};
    vexotest::ScratchFolder m_Algorithms{"vexo-orvanebatch-algorithms"};

  private:
    std::optional<std::string> m_PreviousHome;
  };
} // namespace orvanebatchtest

#endif
