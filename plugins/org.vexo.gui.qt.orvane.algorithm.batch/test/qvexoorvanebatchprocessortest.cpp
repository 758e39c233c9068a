// The batch view before a run: following the browser's pick, loading algorithms, the input taken
// from the data manager's selection with its locks, the default job name and the progress bars'
// limits.

#include "orvanebatchtesthelpers.h"

#include <QMetaObject>
#include <QTableWidget>

#include <limits>

#include "quolog.h"
#include "qvexoorvanebatchprocessor.h"
#include "vexoorvregistrationwrapper.h"

namespace
{
  using namespace orvanebatchtest;
  using namespace vexo::orvanebatch;

  using OrvaneBatchLoadingTest = BatchTest;

  TEST_F(OrvaneBatchLoadingTest, LoadsThePickedAlgorithmAndAFailedLoadKeepsTheLoadedOne)
  {
    // Opened while the browser shows no algorithm; a selection elsewhere repeats the error.
    QObject *view = OpenBatchView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Log().count(QLatin1String(NoAlgorithmSelectedText)), 1) << Log().toStdString();
    EXPECT_FALSE(Widget<QPushButton>("m_pbLoadSelected")->isEnabled());
    const auto ct = AddImage("ct", Blob({3, 3, 3}));
    Select({ct});
    EXPECT_EQ(Log().count(QLatin1String(NoAlgorithmSelectedText)), 2) << Log().toStdString();
    EXPECT_EQ(Shown("m_lbLoadedAlgorithmName"), QStringLiteral("no algorithm loaded!"));
    EXPECT_FALSE(Widget<QWidget>("m_pageExecution")->isEnabled());
    EXPECT_FALSE(Widget<QWidget>("m_pageSettings")->isEnabled());

    {
      // An error is also a quolog error record of the view's Error.
      quolog::ScopedCapture log;
      ASSERT_TRUE(QMetaObject::invokeMethod(view, "OnLoadAlgorithmButtonPushed"));
      ASSERT_EQ(log.Messages().size(), 1u);
      EXPECT_EQ(log.Messages()[0].level, quolog::Error);
      EXPECT_EQ(log.Messages()[0].function, "QvexoOrvaneBatchProcessor::Error");
      EXPECT_EQ(log.Messages()[0].text, NoAlgorithmToLoadText);
    }

    const fs::path gone = AddLibrary(Demo, "orvdemogone.orvalg.so");
    // A library of no algorithm is listed under its file name: here one with markup.
    const std::string marked = "x<b>y&amp;.orvalg.so";
    AddLibrary(NullFactory, marked);
    const struct
    {
      const char *what;
      fs::path library; // empty: no pick
      bool deleteBeforeLoad;
      std::string selectedName;
      std::string error; // empty: loads
      const char *loadedName;
    } cases[] = {
      {"no pick yet", fs::path(), false, "TextLabel", NoAlgorithmToLoadText, "no algorithm loaded!"},
      {"the demo", m_Algorithms.Path() / Demo, false, orv::demo::AlgorithmName, "", orv::demo::AlgorithmName},
      {"a library whose factory gives none", m_Algorithms.Path() / NullFactory, false, NullFactory, CannotLoadAlgorithmText,
       orv::demo::AlgorithmName},
      {"the same with markup in its name", m_Algorithms.Path() / marked, false, marked, CannotLoadAlgorithmText, orv::demo::AlgorithmName},
      {"a library deleted after the pick", gone, true, orv::demo::AlgorithmName,
       "Cannot open the algorithm library \"" + gone.string() + "\": it is no regular file", orv::demo::AlgorithmName},
      {"the iterative algorithm", m_Algorithms.Path() / Iterative, false, orv::testlatch::AlgorithmName, "", orv::testlatch::AlgorithmName},
    };
    for (const auto &c : cases)
    {
      SCOPED_TRACE(c.what);
      Widget<QToolBox>("m_tabs")->setCurrentIndex(0);
      if (c.library.empty())
        // The button is disabled without a pick: its slot is what a click would reach.
        ASSERT_TRUE(QMetaObject::invokeMethod(view, "OnLoadAlgorithmButtonPushed"));
      else
      {
        Pick(c.library);
        if (c.deleteBeforeLoad)
          fs::remove(c.library);
        Click(Widget<QPushButton>("m_pbLoadSelected"));
      }
      EXPECT_EQ(Shown("m_lbSelectedAlgorithm").toStdString(), c.selectedName);
      EXPECT_EQ(Shown("m_lbLoadedAlgorithmName").toStdString(), c.loadedName);
      if (c.error.empty())
      {
        EXPECT_EQ(Widget<QToolBox>("m_tabs")->currentIndex(), 1) << "the Input page";
        EXPECT_TRUE(Widget<QWidget>("m_pageExecution")->isEnabled());
        EXPECT_TRUE(Widget<QWidget>("m_pageSettings")->isEnabled());
        auto *settings = Widget<QTableWidget>("m_Settings");
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->item(0, 1)->text().toStdString(), c.loadedName);
        EXPECT_EQ(settings->editTriggers(), QAbstractItemView::NoEditTriggers) << "read-only";
      }
      else
      {
        EXPECT_EQ(StatusText().toStdString(), c.error);
        EXPECT_TRUE(Log().endsWith(QString::fromStdString(c.error))) << Log().toStdString();
      }
    }
  }

  TEST_F(OrvaneBatchLoadingTest, TheProgressBarsFollowTheLoadedAlgorithmsFacets)
  {
    const auto target = AddImage("target", Blob({3, 3, 3}));
    const auto moving = AddImage("moving", Blob({4, 3, 3}));
    OpenBatchView();
    Select({target, moving});
    auto *iterations = Widget<QProgressBar>("m_progBarIteration");
    auto *levels = Widget<QProgressBar>("m_progBarLevel");
    auto *jobs = Widget<QProgressBar>("m_progBarJob");

    Pick(Iterative);
    Click(Widget<QPushButton>("m_pbLoadSelected"));
    vexotest::Reveal(iterations);
    EXPECT_TRUE(iterations->isVisible());
    EXPECT_TRUE(Widget<QLabel>("m_lbProgBarIteration")->isVisible());
    EXPECT_EQ(iterations->maximum(), 3);
    EXPECT_EQ(iterations->format(), QStringLiteral("%p% (%v/%m)"));
    EXPECT_EQ(levels->maximum(), 2);
    EXPECT_EQ(jobs->maximum(), 1);
    for (QProgressBar *bar : {iterations, levels, jobs})
      EXPECT_EQ(bar->value(), bar->minimum() - 1) << bar->objectName().toStdString() << " is reset";

    // The demo counts neither iterations nor levels.
    Widget<QToolBox>("m_tabs")->setCurrentIndex(0);
    Pick(Demo);
    Click(Widget<QPushButton>("m_pbLoadSelected"));
    vexotest::Reveal(levels);
    EXPECT_FALSE(iterations->isVisible());
    EXPECT_FALSE(Widget<QLabel>("m_lbProgBarIteration")->isVisible());
    EXPECT_EQ(levels->maximum(), 1);
  }

  using OrvaneBatchInputTest = BatchTest;

  TEST_F(OrvaneBatchInputTest, TheSelectionGivesTargetAndMovingImages)
  {
    const auto first = AddImage("first", Blob({3, 3, 3}));
    const auto second = AddImage("second", Blob({4, 3, 3}));
    const auto third = AddImage("third", Blob({3, 4, 3}));
    const auto flat = AddImage("flat", Flat());
    const auto marked = AddImage("a<b>&c", Blob({3, 3, 4}));
    const auto registration = vexotest::AddNode(storage, "registration", vexo::GenerateIdentityRegistration3D());
    Load(Demo);

    const QString none = QString::fromLatin1(NoDataSelectedText);
    const struct
    {
      const char *what;
      std::vector<vexo::DataNode::Pointer> selection;
      QString target;
      QStringList moving;
      bool targetLock, movingLock, start;
    } cases[] = {
      {"no image", {registration}, none, {none}, false, false, false},
      {"one image", {first}, "first", {none}, true, false, false},
      {"two images, in selection order", {second, first}, "second", {"first"}, true, true, true},
      {"three images; other data is left out", {first, registration, third, second}, "first", {"third", "second"}, true, true, true},
      {"a 2-D target for the 3-D algorithm", {flat, first}, "wrong image dimension. 3D needed", {"first"}, true, true, false},
      {"a name with markup", {marked, first}, "a<b>&c", {"first"}, true, true, true},
    };
    for (const auto &c : cases)
    {
      SCOPED_TRACE(c.what);
      Select(c.selection);
      EXPECT_EQ(Shown("m_lbTargetName"), c.target);
      EXPECT_EQ(MovingNames(), c.moving);
      EXPECT_EQ(Widget<QPushButton>("m_pbLockTarget")->isEnabled(), c.targetLock);
      EXPECT_EQ(Widget<QPushButton>("m_pbLockMoving")->isEnabled(), c.movingLock);
      EXPECT_EQ(Widget<QPushButton>("m_pbStartReg")->isEnabled(), c.start);
    }
  }

  TEST_F(OrvaneBatchInputTest, LockedSidesKeepTheirImages)
  {
    const auto flat = AddImage("flat", Flat());
    const auto first = AddImage("first", Blob({3, 3, 3}));
    const auto second = AddImage("second", Blob({4, 3, 3}));
    const auto third = AddImage("third", Blob({3, 4, 3}));
    Load(Demo);

    // A target of the wrong dimension is still the target; locked, it counts as valid.
    Select({flat, first});
    EXPECT_EQ(Widget<QLabel>("m_lbTargetName")->text(), QStringLiteral("<font color='red'>wrong image dimension. 3D needed</font>"));
    EXPECT_FALSE(Widget<QPushButton>("m_pbStartReg")->isEnabled());
    Click(Widget<QPushButton>("m_pbLockTarget"));
    EXPECT_TRUE(Widget<QPushButton>("m_pbLockTarget")->isChecked());
    EXPECT_FALSE(flat->IsSelected()) << "the locked target leaves the data manager's selection";
    EXPECT_EQ(MovingNames(), QStringList{"first"});
    EXPECT_TRUE(Widget<QPushButton>("m_pbStartReg")->isEnabled());

    // Target locked: every selected image is a moving image, the first included.
    Select({third, first, second});
    EXPECT_EQ(Shown("m_lbTargetName"), QStringLiteral("wrong image dimension. 3D needed"));
    EXPECT_EQ(MovingNames(), (QStringList{"third", "first", "second"}));

    // Moving locked too: a new selection changes nothing.
    Click(Widget<QPushButton>("m_pbLockMoving"));
    EXPECT_FALSE(third->IsSelected() || first->IsSelected() || second->IsSelected());
    Select({second});
    EXPECT_EQ(MovingNames(), (QStringList{"third", "first", "second"}));
    EXPECT_TRUE(Widget<QPushButton>("m_pbStartReg")->isEnabled());

    // Unlocked, both sides follow the selection again.
    Click(Widget<QPushButton>("m_pbLockMoving"));
    Click(Widget<QPushButton>("m_pbLockTarget"));
    Select({first, third});
    EXPECT_EQ(Shown("m_lbTargetName"), QStringLiteral("first"));
    EXPECT_EQ(MovingNames(), QStringList{"third"});
  }

  TEST_F(OrvaneBatchInputTest, TheDefaultJobNameCountsRegistrationsAndSkipsNamesInUse)
  {
    // Two registration nodes: "Reg #3" would be next, but a node has that name.
    vexotest::AddNode(storage, "r1", vexo::GenerateIdentityRegistration3D());
    vexotest::AddNode(storage, "r2", vexo::GenerateIdentityRegistration3D());
    vexotest::AddNode(storage, "Reg #3", Blob({3, 3, 3}));
    const auto image = AddImage("image", Blob({3, 3, 3}));
    Load(Demo);
    auto *name = Widget<QLineEdit>("m_leRegJobName");
    EXPECT_EQ(name->text(), QStringLiteral("Reg #4"));

    // A typed name lasts until the next refresh while idle.
    name->setText(QStringLiteral("mine"));
    Select({image});
    EXPECT_EQ(name->text(), QStringLiteral("Reg #4"));
  }
  using OrvaneBatchSlotTest = BatchTest;

  TEST_F(OrvaneBatchSlotTest, ASecondPartControlReplacesItsListenerAndBigCountsAreClamped)
  {
    QObject *object = OpenBatchView();
    ASSERT_NE(object, nullptr);
    // Built again on another parent: the first listener is unregistered before it goes (a pick
    // in the browser would otherwise reach a deleted listener).
    QWidget other;
    workbench->GetWindow().FindView(BatchView)->CreatePartControl(&other);
    Pick(Demo);
    auto *selected = other.findChild<QLabel *>(QStringLiteral("m_lbSelectedAlgorithm"));
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(QTextDocumentFragment::fromHtml(selected->text()).toPlainText().toStdString(), orv::demo::AlgorithmName);

    // An iteration count beyond int shows as int's largest, not as a wrapped negative number.
    auto *iterations = other.findChild<QProgressBar *>(QStringLiteral("m_progBarIteration"));
    ASSERT_NE(iterations, nullptr);
    iterations->setRange(0, 0); // an iterative algorithm without a maximum
    ASSERT_TRUE(QMetaObject::invokeMethod(object, "OnAlgorithmIterated", Q_ARG(QString, QStringLiteral("far on")), Q_ARG(bool, true),
                                          Q_ARG(unsigned long, 1ul << 40)));
    EXPECT_EQ(iterations->value(), std::numeric_limits<int>::max());
    // The view goes before the widgets it was built on last.
    workbench->GetWindow().HideView(workbench->GetWindow().FindView(BatchView));
  }
} // namespace
