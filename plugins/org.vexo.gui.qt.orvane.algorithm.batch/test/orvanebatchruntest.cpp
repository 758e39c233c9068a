// Batch runs: the demo algorithm over shifted blobs (the result nodes, the mapped voxels, the
// progress and the log), job failures, the iterative test algorithm driven through its latch
// (progress, locks and selections changed mid-run, closing the view mid-run), escaping, and
// screenshots of the four pages.

#include "orvanebatchtesthelpers.h"

#include <itkCommand.h>

#include <QDockWidget>
#include <QTextBlock>
#include <QThread>
#include <QThreadPool>

#include <atomic>

#include "qvexoorvanebatchprocessor.h"
#include "qvexoregistrationjob.h"
#include "vexoimagetesthelpers.h"
#include "vexoregistrationhelper.h"
#include "vexoresultnodegenerator.h"
#include "vexouidhelper.h"

namespace
{
  using namespace orvanebatchtest;
  using namespace vexo::orvanebatch;

  /** The values a progress bar was set to, in order. */
  struct ProgressRecorder
  {
    // The connection lives as long as the bar, but its lambda holds this recorder's address: the
    // recorder must not be copied or moved while connected. Only changes are recorded; setting the
    // same value again, or reset(), emits no valueChanged and leaves no entry.
    explicit ProgressRecorder(QProgressBar *bar)
    {
      QObject::connect(bar, &QProgressBar::valueChanged, bar, [this](int value) { values.push_back(value); });
    }
    std::vector<int> values;
  };

  // QProgressBar::reset() puts the value one below the minimum, for example -1 for a range
  // starting at 0. No value set within the range can be mistaken for it.
  bool IsReset(const QProgressBar *bar) { return bar->value() == bar->minimum() - 1; }

  /** The colour of the log's first line that holds `text`; invalid when none does. */
  QColor LogColor(const QString &text)
  {
    // A fragment is a stretch of text in one format, so `text` must lie wholly within one colour
    // to be found. A line that holds it split over several fragments is passed over and the search
    // goes on.
    const QTextDocument *log = vexotest::FindWidget<QTextEdit>(QStringLiteral("m_teLog"))->document();
    for (QTextBlock block = log->begin(); block.isValid(); block = block.next())
      if (block.text().contains(text))
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
          if (fragment.fragment().text().contains(text))
            return fragment.fragment().charFormat().foreground().color();
    return QColor();
  }

  std::string StringProperty(const vexo::BaseData *data, const char *key)
  {
    // The start value shows up in a failed comparison when the property is absent, which keeps a
    // missing property apart from an empty one.
    std::string value = "<missing>";
    data->GetPropertyList()->GetStringProperty(key, value);
    return value;
  }

  class OrvaneBatchRunTest : public BatchTest
  {
  protected:
    /** The target and three moving blobs shifted by whole voxels. */
    void AddBlobs()
    {
      target = AddImage("target", Blob(TargetCorner));
      for (std::size_t i = 0; i < 3; ++i)
      {
        // Moving image i has its blob at the target's corner plus Shifts[i]; the third shift (2,
        // 1, -1) puts it at (5, 4, 2). The nodes are named from 1, so moving[0] is "m1".
        itk::Index<3> corner = TargetCorner;
        for (unsigned int axis = 0; axis < 3; ++axis)
          corner[axis] += Shifts[i][axis];
        moving.push_back(AddImage("m" + std::to_string(i + 1), Blob(corner)));
      }
    }

    /** The mapped blob of a moving image shifted by `shift`, on the target's 10^3 grid: voxel p
     *  takes the moving image at p + shift, 100 (the view's first pair) where that lies outside. */
    static std::vector<short> ExpectedMapped(const itk::Offset<3> &shift)
    {
      // x runs fastest and z slowest, the order in which ITK stores voxels, so the result can be
      // compared directly with the image's buffer.
      std::vector<short> expected;
      for (int z = 0; z < 10; ++z)
        for (int y = 0; y < 10; ++y)
          for (int x = 0; x < 10; ++x)
          {
            const int p[3] = {x, y, z};
            bool outside = false, inBlob = true;
            for (unsigned int axis = 0; axis < 3; ++axis)
            {
              // One axis outside 0 to 9 is enough. With the shift (2, 1, -1), voxel (8, 4, 4)
              // would read x = 10 and gets the padding value, while (7, 4, 4) reads x = 9 and is
              // still inside.
              outside = outside || p[axis] + shift[axis] < 0 || p[axis] + shift[axis] > 9;
              // The shift drops out here: the moving blob begins at TargetCorner + shift and is
              // read at p + shift, so after a correct registration it covers voxels 3 to 5 on each
              // axis, like the target's own blob.
              inBlob = inBlob && p[axis] >= TargetCorner[axis] && p[axis] < TargetCorner[axis] + 3;
            }
            expected.push_back(outside ? 100 : inBlob ? 50 : 0);
          }
      return expected;
    }

    // Order matters: the view takes the first selected node as the target and the others as moving
    // images.
    void SelectBlobs() { Select({target, moving[0], moving[1], moving[2]}); }

    static constexpr itk::Index<3> TargetCorner = {{3, 3, 3}};
    const itk::Offset<3> Shifts[3] = {{{1, 0, 0}}, {{0, 2, 0}}, {{2, 1, -1}}};
    vexo::DataNode::Pointer target;
    std::vector<vexo::DataNode::Pointer> moving;
  };
  // Before C++17 a static constexpr member that is bound to a reference, as in copying it into
  // `corner`, also needs this definition outside the class.
  constexpr itk::Index<3> OrvaneBatchRunTest::TargetCorner;

  TEST_F(OrvaneBatchRunTest, TheDemoMapsEachShiftedBlobOntoTheTargetsBlob)
  {
    AddBlobs();
    Load(Demo);
    SelectBlobs();
    ProgressRecorder jobs(Widget<QProgressBar>("m_progBarJob"));
    EXPECT_EQ(Widget<QLineEdit>("m_leRegJobName")->text(), QStringLiteral("Reg #1"));
    Click(Widget<QPushButton>("m_pbStartReg"));
    // Ten nodes are the four inputs, three registrations and three mapped images. Mapping results
    // may still arrive when the last registration is done, so the nodes are awaited as well as the
    // end of the run.
    ASSERT_TRUE(WaitFor([&] { return NodeNames().size() == 10; })) << Log().toStdString();
    ASSERT_TRUE(WaitForRunEnd());

    EXPECT_EQ(NodeNames(), (std::multiset<std::string>{"target", "m1", "m2", "m3", "Reg #1 m1", "Reg #1 m2", "Reg #1 m3",
                                                       "Reg #1 m1 mapped", "Reg #1 m2 mapped", "Reg #1 m3 mapped"}));
    // The first start leaves the job bar reset; the second and third set it.
    EXPECT_EQ(jobs.values, (std::vector<int>{2, 3}));
    for (const char *bar : {"m_progBarJob", "m_progBarLevel", "m_progBarIteration"})
      EXPECT_TRUE(IsReset(Widget<QProgressBar>(bar))) << bar;
    // Three jobs give two of these lines, in step with the two recorded values of the job bar,
    // whereas storing and mapping are logged once for each job.
    EXPECT_EQ(Log().count(QStringLiteral("Commencing new registration job...")), 2);
    EXPECT_EQ(Log().count(QStringLiteral("Storing registration object in data manager ...")), 3);
    EXPECT_EQ(Log().count(QStringLiteral("Started mapping input data...")), 3);
    EXPECT_EQ(LogColor(QStringLiteral("Commencing new registration job...")), QColor(QStringLiteral("purple")));

    const std::string targetUID = vexo::EnsureUID(target->GetData());
    // Declared before the observers that refer to it, and atomic because a registration is deleted
    // on whichever thread drops its last reference.
    std::atomic<int> registrationsDeleted{0};
    for (std::size_t i = 0; i < 3; ++i)
    {
      const std::string name = "Reg #1 m" + std::to_string(i + 1);
      SCOPED_TRACE(name);
      vexo::DataNode *regNode = storage->GetNamedNode(name);
      ASSERT_TRUE(vexo::VEXORegistrationHelper::IsRegNode(regNode));
      const vexo::BaseData *wrapper = regNode->GetData();
      EXPECT_EQ(StringProperty(wrapper, vexo::RegistrationAlgorithmUIDPropertyKey), orv::demo::AlgorithmName);
      EXPECT_EQ(StringProperty(wrapper, vexo::RegistrationTargetDataUIDPropertyKey), targetUID);
      EXPECT_EQ(StringProperty(wrapper, vexo::RegistrationMovingDataUIDPropertyKey), vexo::EnsureUID(moving[i]->GetData()));
      auto *registration = const_cast<orv::core::RegistrationBase *>(vexo::VEXORegistrationHelper::GetRegistration(regNode));
      ASSERT_NE(registration, nullptr);
      // ITK sends DeleteEvent when the object itself goes, not when a node leaves the storage. The
      // count therefore reveals a registration that something still holds after the removal below.
      registration->AddObserver(itk::DeleteEvent(), [&](const itk::EventObject &) { ++registrationsDeleted; });

      vexo::DataNode *mappedNode = storage->GetNamedNode(name + " mapped");
      ASSERT_NE(mappedNode, nullptr);
      const auto *mapped = dynamic_cast<const vexo::Image *>(mappedNode->GetData());
      ASSERT_NE(mapped, nullptr);
      EXPECT_EQ(vexotest::ImageVoxels<short>(mapped), ExpectedMapped(Shifts[i]));
      EXPECT_EQ(StringProperty(mapped, vexo::MappingRegistrationUIDPropertyKey), registration->getRegistrationUID());
      EXPECT_EQ(StringProperty(mapped, vexo::MappingInputDataUIDPropertyKey), vexo::EnsureUID(moving[i]->GetData()));
      EXPECT_EQ(StringProperty(mapped, vexo::MappingInterpolatorPropertyKey), "Linear Interpolation");
    }
    // The default name is one above the number of stored registrations: three are in the storage,
    // so the next is 4. Mapped images do not count.
    EXPECT_EQ(Widget<QLineEdit>("m_leRegJobName")->text(), QStringLiteral("Reg #4")) << "three registrations stored";

    // The stored registrations outlive the view, its algorithm and its library, and go cleanly.
    workbench->GetWindow().HideView(workbench->GetWindow().FindView(BatchView));
    {
      // The set holds a reference to each node, so the registrations can go only when this block
      // ends; that is why the count is read after it.
      const vexo::DataStorage::SetOfObjects::ConstPointer all = storage->GetAll();
      for (const vexo::DataNode::Pointer &node : *all)
        storage->Remove(node);
    }
    moving.clear();
    target = nullptr;
    EXPECT_EQ(registrationsDeleted.load(), 3);
  }

  TEST_F(OrvaneBatchRunTest, TheSwitchesDecideWhatIsStoredAndTheLogIsClearedOnRequest)
  {
    AddBlobs();
    Load(Demo);
    const struct
    {
      const char *what;
      bool store, map, clearLog;
      std::vector<std::string> added; // after the job name and a blank
    } cases[] = {
      {"store off, map on", false, true, false, {"m1 mapped"}},
      {"both off", false, false, false, {}},
      {"store on, map off, log cleared", true, false, true, {"m1"}},
    };
    int runs = 0;
    for (const auto &c : cases)
    {
      SCOPED_TRACE(c.what);
      Select({target, moving[0]});
      vexotest::SetTicked(Widget<QCheckBox>("m_checkStoreReg"), c.store);
      vexotest::SetTicked(Widget<QCheckBox>("m_checkMapEntity"), c.map);
      vexotest::SetTicked(Widget<QCheckBox>("m_checkClearLog"), c.clearLog);
      // Read before the start, because storing a registration changes the default name and the new
      // nodes carry the name that was valid when the run began.
      const std::string jobName = Widget<QLineEdit>("m_leRegJobName")->text().toStdString();
      // Nodes of earlier cases stay in the storage, so each case expects what is there now plus
      // its own additions.
      std::multiset<std::string> expected = NodeNames();
      for (const std::string &name : c.added)
        expected.insert(jobName + " " + name);
      Click(Widget<QPushButton>("m_pbStartReg"));
      ++runs;
      // The awaited counts are 1, 2 and 1. The last case begins with two such lines in the log, so
      // waiting for 1 cannot succeed before the start has cleared it and the new run has reported.
      ASSERT_TRUE(WaitFor([&] { return Log().count(QStringLiteral("Registration determined.")) == (c.clearLog ? 1 : runs); }));
      ASSERT_TRUE(WaitForRunEnd());
      ASSERT_TRUE(WaitFor([&] { return NodeNames() == expected; })) << Log().toStdString();
      // With both switches off the expected names are present from the start, so the wait above
      // proves nothing about late results. Emptying the pool and then delivering the queued
      // signals gives an unwanted node the chance to appear before the second comparison.
      QThreadPool::globalInstance()->waitForDone();
      QApplication::processEvents();
      EXPECT_EQ(NodeNames(), expected);
      // Runs append to one log until it is cleared at a start.
      EXPECT_EQ(Log().count(QStringLiteral("Started registration job: ")), c.clearLog ? 1 : runs);
    }
  }

  TEST_F(OrvaneBatchRunTest, AMovingImageOfAnotherDimensionIsAnErrorAndTheNextJobRuns)
  {
    AddBlobs();
    const auto flat = AddImage("flat", Flat());
    Load(Demo);
    // The two-dimensional image comes before the valid one, so a result for m1 shows that the
    // batch went on after the error rather than having finished before it.
    Select({target, flat, moving[0]});
    Click(Widget<QPushButton>("m_pbStartReg"));
    ASSERT_TRUE(WaitFor([&] { return NodeNames().count("Reg #1 m1 mapped") == 1; })) << Log().toStdString();
    ASSERT_TRUE(WaitForRunEnd());

    const QString error = QString::fromLatin1(RegistrationJobDimensionText) +
                          QStringLiteral("the moving image has 2 dimensions, the algorithm registers 3-D images");
    EXPECT_TRUE(Log().contains(error)) << Log().toStdString();
    EXPECT_EQ(LogColor(error), QColor(Qt::red));
    // The status text has to equal the message exactly, while the log needs only to contain it.
    EXPECT_EQ(StatusText(), error);
    EXPECT_EQ(NodeNames().count("Reg #1 flat"), 0u);
    EXPECT_EQ(NodeNames().count("Reg #1 m1"), 1u);
  }

  TEST_F(OrvaneBatchRunTest, NamesWithMarkupReadLiterallyInTheLogAndTheTargetLabel)
  {
    const auto marked = AddImage("a<b>&c", Blob(TargetCorner));
    // The names hold tags and ampersands that rich text would interpret: unescaped, the "<b>" in
    // the target's name would vanish from the label. The corner (4, 3, 3) is the target's moved by
    // one voxel in x.
    const auto movingMarked = AddImage("x<i>&y", Blob({4, 3, 3}));
    Load(Demo);
    Select({marked, movingMarked});
    EXPECT_EQ(Shown("m_lbTargetName"), QStringLiteral("a<b>&c"));
    Click(Widget<QPushButton>("m_pbStartReg"));
    // The stored node keeps its raw name; escaping belongs to the display only, so escaped
    // characters in this name would make the wait fail.
    ASSERT_TRUE(WaitFor([&] { return NodeNames().count("Reg #1 x<i>&y mapped") == 1; })) << Log().toStdString();
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_TRUE(Log().contains(QStringLiteral("Started registration job: Reg #1 x<i>&y"))) << Log().toStdString();
    EXPECT_TRUE(Log().contains(QStringLiteral("Mapped entity stored. Name: Reg #1 x<i>&y mapped"))) << Log().toStdString();
    EXPECT_EQ(LogColor(QStringLiteral("Started registration job: Reg #1 x<i>&y")), QColor(QStringLiteral("gray")));
  }

  TEST_F(OrvaneBatchRunTest, TheIterationAndLevelBarsFollowTheAlgorithm)
  {
    AddBlobs();
    Load(Iterative);
    Select({target, moving[0]});
    auto *iterations = Widget<QProgressBar>("m_progBarIteration");
    auto *levels = Widget<QProgressBar>("m_progBarLevel");
    ProgressRecorder iterationValues(iterations), levelValues(levels);
    Click(Widget<QPushButton>("m_pbStartReg"));

    // Level 1 begins before the first iteration; each released iteration shows, then level 2.
    ASSERT_TRUE(WaitFor([&] { return levels->value() == 1; }));
    const struct
    {
      int iteration, level;
    } steps[] = {{1, 1}, {2, 1}, {3, 2}, {1, 2}, {2, 2}};
    // Each release lets one iteration through. After the third, level 2 begins at once while the
    // iteration bar still shows 3, hence the step {3, 2}; the fourth release brings iteration 1 of
    // level 2.
    for (const auto &step : steps)
    {
      orv::testlatch::Release();
      ASSERT_TRUE(WaitFor([&] { return iterations->value() == step.iteration && levels->value() == step.level; }))
        << "iteration " << iterations->value() << ", level " << levels->value();
      // Integer division matches the bar's own rounding: iterations 1, 2 and 3 read 33%, 66% and
      // 100%.
      EXPECT_EQ(iterations->text(), QStringLiteral("%1% (%2/3)").arg(100 * step.iteration / 3).arg(step.iteration));
    }
    // The sixth and last release ends the run, which resets both bars, so its state may be gone
    // before it could be awaited. The recorders still catch the final 3.
    orv::testlatch::Release();
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(iterationValues.values, (std::vector<int>{1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(levelValues.values, (std::vector<int>{1, 2}));
    EXPECT_TRUE(IsReset(iterations));
    EXPECT_TRUE(IsReset(levels));
    EXPECT_EQ(LogColor(QStringLiteral("Resolution level 2")), QColor(QStringLiteral("green")));
    EXPECT_TRUE(Log().contains(QStringLiteral("Iteration 3")));
  }

  TEST_F(OrvaneBatchRunTest, LocksAndSelectionsChangedMidRunLeaveTheRunsImagesAlone)
  {
    AddBlobs();
    const auto otherTarget = AddImage("other target", Blob(TargetCorner));
    Load(Iterative);
    Select({target, moving[0], moving[1]});
    Click(Widget<QPushButton>("m_pbStartReg"));
    // The first job now stands inside an iteration and cannot finish, so the changes that follow
    // surely happen during the run, with m2 still to be started.
    ASSERT_TRUE(orv::testlatch::WaitUntilWaiting(1, 30000));

    // The Input page stays in use: a new selection, the target locked and unlocked, the moving
    // side locked. Each change shows at once.
    EXPECT_TRUE(Widget<QWidget>("m_pageInput")->isEnabled());
    // The page for loading an algorithm is closed during a run, while the input page stays open
    // because the run works on what Start took.
    EXPECT_FALSE(Widget<QWidget>("m_pageSelection")->isEnabled());
    Select({otherTarget, moving[2]});
    Click(Widget<QPushButton>("m_pbLockTarget"));
    // While the target is locked, the whole selection counts as moving images, so "other target"
    // appears here too. Unlocking below makes the first selected node the target again and leaves
    // only m3.
    EXPECT_EQ(MovingNames(), (QStringList{"other target", "m3"}));
    Click(Widget<QPushButton>("m_pbLockTarget"));
    Click(Widget<QPushButton>("m_pbLockMoving"));
    EXPECT_EQ(Shown("m_lbTargetName"), QStringLiteral("other target"));
    EXPECT_EQ(MovingNames(), QStringList{"m3"});
    EXPECT_FALSE(Widget<QPushButton>("m_pbStartReg")->isEnabled()) << "running";

    // From here on iterations pass without single releases, so both jobs can run to their end.
    orv::testlatch::Open();
    ASSERT_TRUE(WaitFor([&] { return NodeNames().count("Reg #1 m2 mapped") == 1 && NodeNames().count("Reg #1 m1 mapped") == 1; }))
      << Log().toStdString();
    ASSERT_TRUE(WaitForRunEnd());
    // The run's two jobs, each with the run's target.
    const std::string targetUID = vexo::EnsureUID(target->GetData());
    for (const char *name : {"Reg #1 m1", "Reg #1 m2"})
    {
      vexo::DataNode *regNode = storage->GetNamedNode(name);
      ASSERT_NE(regNode, nullptr) << name;
      EXPECT_EQ(StringProperty(regNode->GetData(), vexo::RegistrationTargetDataUIDPropertyKey), targetUID) << name;
    }
    EXPECT_EQ(NodeNames().count("Reg #1 m3"), 0u);
    EXPECT_EQ(NodeNames().count("Reg #1 other target"), 0u);
  }

  /** Records, at the algorithm's destruction, whether the GUI thread destroyed it. */
  struct DestructionRecord
  {
    std::atomic<bool> inGuiThread{false};
    std::atomic<int> calls{0};
    // The probe keeps this record's address, so the record must live until the algorithm is
    // destroyed. Both tests declare it before the start and close the view before it goes out of
    // scope.
    void Install()
    {
      orv::testlatch::SetDestructionProbe([this] {
        inGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        ++calls;
      });
    }
  };

  TEST_F(OrvaneBatchRunTest, ClosingWhileAJobWaitsInsideAnIterationStopsTheAlgorithmFirst)
  {
    AddBlobs();
    Load(Iterative);
    SelectBlobs();
    DestructionRecord destruction;
    destruction.Install();
    // The browser's scan made and let go of one algorithm already.
    const unsigned int constructed = orv::testlatch::Constructed(), destroyed = orv::testlatch::Destroyed();
    Click(Widget<QPushButton>("m_pbStartReg"));
    ASSERT_TRUE(orv::testlatch::WaitUntilWaiting(1, 30000));
    // Taken while the first job is held, so nothing of the run is stored yet and the later
    // comparison is against the inputs alone.
    const auto inputs = NodeNames();
    {
      const DeadlockGuard guard("closing the view while its job waits inside an iteration");
      // Closing returns only after the waiting job has left its run(), and nobody releases the
      // latch: if the view waited without stopping the algorithm first, this call would hang and
      // the guard would report it.
      workbench->GetWindow().HideView(workbench->GetWindow().FindView(BatchView));
    }
    EXPECT_EQ(orv::testlatch::PassedIterations(), 0u) << "stopped, not let through";
    // One return for three moving images: the waiting job ended and neither of the other two was
    // started.
    EXPECT_EQ(orv::testlatch::Returned(), 1u);
    EXPECT_EQ(orv::testlatch::Constructed(), constructed);
    EXPECT_EQ(orv::testlatch::Destroyed(), destroyed + 1);
    EXPECT_EQ(orv::testlatch::DestroyedWhileObserved(), 0u) << "destroyed after its last job let go of it";
    EXPECT_EQ(destruction.calls.load(), 1);
    EXPECT_TRUE(destruction.inGuiThread);
    // First the pool is emptied, then events are processed, so a signal still queued from the
    // stopped job would be delivered before the nodes are compared.
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(30000));
    QApplication::processEvents();
    EXPECT_EQ(NodeNames(), inputs) << "a closed view stores nothing";
  }

  TEST_F(OrvaneBatchRunTest, ClosingWhileAWorkerWaitsInItsBlockingResultCallFreesIt)
  {
    AddBlobs();
    Load(Iterative);
    SelectBlobs();
    DestructionRecord destruction;
    destruction.Install();
    const unsigned int destroyed = orv::testlatch::Destroyed();
    orv::testlatch::Open();
    Click(Widget<QPushButton>("m_pbStartReg"));
    // No event is processed from here on: the job's result call stays posted, its worker waits.
    const auto returned = [] {
      // Plain sleeping, up to 3000 times 10 ms or 30 seconds, keeps the GUI thread from handling
      // events. Processing them here would deliver the result call and undo the situation under
      // test.
      for (int wait = 0; wait < 3000 && orv::testlatch::Returned() == 0; ++wait)
        QThread::msleep(10);
      return orv::testlatch::Returned() == 1;
    };
    ASSERT_TRUE(returned());
    // The worker goes on from the algorithm's return to its result call in far less than this.
    QThread::msleep(300);
    const auto inputs = NodeNames();
    {
      const DeadlockGuard guard("closing the view while its worker waits in a blocking result call");
      // The worker waits for the GUI thread to take its result while closing waits for the worker.
      // The view has to release that blocking call, or the two would wait for each other for ever.
      workbench->GetWindow().HideView(workbench->GetWindow().FindView(BatchView));
    }
    EXPECT_EQ(orv::testlatch::Returned(), 1u) << "the second job never started";
    EXPECT_EQ(orv::testlatch::Destroyed(), destroyed + 1);
    EXPECT_EQ(orv::testlatch::DestroyedWhileObserved(), 0u);
    EXPECT_TRUE(destruction.inGuiThread);
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(30000));
    // Gives a result call that might still be posted its chance to run; the closed view must not
    // store anything from it.
    QApplication::processEvents();
    EXPECT_EQ(NodeNames(), inputs);
  }

  TEST_F(OrvaneBatchRunTest, ScreenshotsOfTheFourPagesAfterARun)
  {
    AddBlobs();
    Load(Demo);
    SelectBlobs();
    Click(Widget<QPushButton>("m_pbStartReg"));
    ASSERT_TRUE(WaitFor([&] { return NodeNames().size() == 10; }));
    ASSERT_TRUE(WaitForRunEnd());
    QDockWidget *dock = workbench->GetWindow().GetViewDock(BatchView);
    ASSERT_NE(dock, nullptr);
    const char *const pages[] = {"selection", "input", "execution", "settings"};
    for (int page = 0; page < 4; ++page)
    {
      Widget<QToolBox>("m_tabs")->setCurrentIndex(page);
      // The page switch has to be laid out and painted before the dock is captured. The index goes
      // into the file name with the page's name, as in "orvanebatch-0-selection".
      QApplication::processEvents();
      const std::string path = vexotest::SaveScreenshot(dock, std::string("orvanebatch-") + std::to_string(page) + "-" + pages[page]);
      ASSERT_FALSE(path.empty()) << pages[page];
      const QSize size = vexotest::PngSize(path);
      // Only lower bounds are checked, since the exact size depends on the platform's style and
      // fonts; they still catch an empty or collapsed view.
      EXPECT_GT(size.width(), 200) << path;
      EXPECT_GT(size.height(), 300) << path;
    }
  }
} // namespace
