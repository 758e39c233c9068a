/*
 * Tests of how selections travel between the parts of a workbench window, and of how views are
 * opened, laid out and closed. A part publishes through the selection service of its window; the
 * service passes the selection to its listeners, and a view based on QvexoAbstractView receives
 * the nodes in it through OnSelectionChanged. Small parts defined here publish, record or throw on
 * purpose, and DeclareTestParts makes them known to a workbench, so it has to run before such a
 * part is opened. The last test follows texts of the toolkit's status bar into the window.
 */
#include <gtest/gtest.h>

#include <QDockWidget>
#include <QPointer>
#include <QStatusBar>
#include <QStyle>
#include <QTest>
#include <QTreeWidget>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "qvexoabstractview.h"
#include "quolog.h"
#include "veltraextensionregistry.h"
#include "veltraextensiontype.h"
#include "veltraworkbenchwindow.h"
#include "vexocoreimage.h"
#include "vexodatanodeselection.h"
#include "vexoguitesting.h"
#include "vexolabelsetimage.h"
#include "vexostatusbar.h"
#include "vexoworkbenchfixture.h"

namespace
{
  const QString TestViewId = QStringLiteral("org.vexo.views.testview");
  const QString DataManagerId = QStringLiteral("org.vexo.views.datamanager");

  /** A part that publishes what the test gives it. */
  class PublishingPart : public veltra::ViewPart
  {
  public:
    void CreatePartControl(QWidget *) override {}
    void SetFocus() override {}
    void Publish(const veltra::ISelection::ConstPointer &selection)
    {
      // The service is reached through the site, so a part can publish only once the window has
      // opened it and given it one.
      this->GetSite()->GetWorkbenchWindow()->GetSelectionService()->Publish(veltra::IWorkbenchPart::Pointer(this), selection);
    }
  };

  /** Whether the last ListeningView destroyed found the widget it was built on still alive. */
  bool WidgetsAliveAtDestruction = false;

  /** A view that records the node selections it is given. */
  class ListeningView : public QvexoAbstractView
  {
  public:
    // The QPointer becomes null when the widget is deleted, so it tells whether the widget was
    // still there when the part's destructor ran.
    ~ListeningView() override { WidgetsAliveAtDestruction = !m_Parent.isNull(); }
    // One entry per call, in order: the id of the part the selection came from and the names of
    // its nodes.
    std::vector<std::pair<QString, QStringList>> heard;
    void SetFocus() override {}
    void Publish(const veltra::ISelection::ConstPointer &selection)
    {
      this->GetSite()->GetWorkbenchWindow()->GetSelectionService()->Publish(veltra::IWorkbenchPart::Pointer(this), selection);
    }

  protected:
    // It builds no controls and merely remembers the parent, whose lifetime the destructor checks.
    void CreateQtPartControl(QWidget *parent) override { m_Parent = parent; }
    void OnSelectionChanged(veltra::IWorkbenchPart::Pointer source, const QList<vexo::DataNode::Pointer> &nodes) override
    {
      QStringList names;
      for (const auto &node : nodes)
        names.append(QString::fromStdString(node->GetName()));
      heard.emplace_back(source->GetSite()->GetId(), names);
    }

  private:
    QPointer<QWidget> m_Parent;
  };

  // Its text "thrown on purpose" is looked for in the log, which shows that the message of the
  // exception is passed on and not just the failure.
  class ThrowingView : public QvexoAbstractView
  {
  public:
    void SetFocus() override {}

  protected:
    void CreateQtPartControl(QWidget *) override { throw std::runtime_error("thrown on purpose"); }
  };

  /** A selection that is not one of nodes. */
  class TextSelection : public veltra::ISelection
  {
  public:
    // It claims to have content, so a view that ignores it does so because of its type and not
    // because it is empty.
    bool IsEmpty() const override { return false; }
  };

  /** Records what a selection adapter forwards. */
  struct Recorder
  {
    // The raw pointers serve to compare identity and keep no selection alive, so they should not
    // be dereferenced later.
    std::vector<std::pair<QString, const veltra::ISelection *>> heard;
    void Changed(const veltra::IWorkbenchPart::Pointer &part, const veltra::ISelection::ConstPointer &selection)
    {
      heard.emplace_back(part->GetSite()->GetId(), selection.GetPointer());
    }
  };

  // Stands for a faulty listener: its exception must reach neither the publisher nor the other
  // listeners.
  struct ThrowingListener : veltra::ISelectionListener
  {
    void SelectionChanged(const veltra::IWorkbenchPart::Pointer &, const veltra::ISelection::ConstPointer &) override
    {
      throw std::runtime_error("listener failed");
    }
  };

  /** The test's own parts, declared like a plug-in's. */
  void DeclareTestParts(vexo::Workbench &workbench)
  {
    // The names registered here are the ones the class attributes below refer to. Types belong to
    // the whole process, while the contribution belongs to one workbench, so each test that needs
    // the parts calls this for its own.
    veltra::ExtensionType::registerType("VexoTestPublishingPart", veltra::ExtensionDestructor, veltra::ExtensionConstructor<PublishingPart>);
    veltra::ExtensionType::registerType("VexoTestListeningView", veltra::ExtensionDestructor, veltra::ExtensionConstructor<ListeningView>);
    veltra::ExtensionType::registerType("VexoTestThrowingView", veltra::ExtensionDestructor, veltra::ExtensionConstructor<ThrowingView>);
    // Two view ids share PublishingPart, which gives the tests a second publisher. ASSERT_TRUE
    // leaves just this helper when it fails, and the calling test goes on to its own checks.
    ASSERT_TRUE(workbench.GetExtensionRegistry().AddContribution(QStringLiteral("org.vexo.test.parts"), R"(<?xml version="1.0"?>
<plugin>
  <extension point="org.veltra.ui.views">
    <view id="org.vexo.test.publisher" name="Publisher" class="VexoTestPublishingPart"/>
    <view id="org.vexo.test.other" name="Other publisher" class="VexoTestPublishingPart"/>
    <view id="org.vexo.test.listener" name="Listener" class="VexoTestListeningView"/>
    <view id="org.vexo.test.throwing" name="Throwing" class="VexoTestThrowingView"/>
  </extension>
</plugin>)"));
  }

  // Without a parent the node goes to the top level. Callers may pass data straight from New(),
  // held by a temporary, so the node has to take it over before the call ends. Name and data are
  // set before Add, so that whoever reacts to the new node finds it complete.
  vexo::DataNode::Pointer AddNode(vexo::DataStorage *storage, const std::string &name, vexo::BaseData *data, vexo::DataNode *parent = nullptr)
  {
    auto node = vexo::DataNode::New();
    node->SetName(name);
    node->SetData(data);
    storage->Add(node, parent);
    return node;
  }

  using SelectionTest = vexotest::WorkbenchTest;

  // Three receivers are compared: a recorder and a throwing listener attached directly to the
  // service, and a view that listens by virtue of its base class. The service passes on every
  // selection, while the view leaves out its own and those that hold no nodes.
  TEST_F(SelectionTest, ListenersHearOtherPartsSelectionsWithTheirSource)
  {
    DeclareTestParts(*workbench);
    veltra::WorkbenchWindow &window = workbench->GetWindow();
    veltra::ISelectionService *service = window.GetSelectionService();
    // The casts also check that the registered class was built. The raw pointers are borrowed from
    // the open views, so `publisher` must not be used once its view is hidden near the end.
    auto *publisher = dynamic_cast<PublishingPart *>(OpenView(QStringLiteral("org.vexo.test.publisher")).GetPointer());
    auto *listener = dynamic_cast<ListeningView *>(OpenView(QStringLiteral("org.vexo.test.listener")).GetPointer());
    ASSERT_NE(publisher, nullptr);
    ASSERT_NE(listener, nullptr);
    Recorder recorder;
    veltra::SelectionChangedAdapter<Recorder> adapter(&recorder, &Recorder::Changed);
    // The service is given the address of a local object, as with `throwing` below, so both are
    // removed again before the test ends.
    service->AddSelectionListener(&adapter);
    ThrowingListener throwing;
    service->AddSelectionListener(&throwing);

    auto ct = vexo::DataNode::New();
    ct->SetName("CT");
    // The node is in no storage: a selection travels by itself, whether or not the data manager
    // knows its nodes.
    const veltra::ISelection::ConstPointer nodes(new vexo::DataNodeSelection({ct}));
    quolog::ScopedCapture log;
    publisher->Publish(nodes);
    // Every listener hears it, the one that throws is logged, the views get the nodes.
    EXPECT_EQ(recorder.heard, (decltype(recorder.heard){{"org.vexo.test.publisher", nodes.GetPointer()}}));
    EXPECT_EQ(listener->heard, (decltype(listener->heard){{"org.vexo.test.publisher", {"CT"}}}));
    EXPECT_NE(log.Text().find("listener failed"), std::string::npos) << log.Text();
    service->RemoveSelectionListener(&throwing);
    EXPECT_EQ(service->GetSelection(QStringLiteral("org.vexo.test.publisher")), nodes);
    // Asked without an id, the service answers with the selection just published.
    EXPECT_EQ(service->GetSelection(), nodes);
    // A part that is declared but has published nothing gives a null selection, which differs from
    // an empty one.
    EXPECT_TRUE(service->GetSelection(QStringLiteral("org.vexo.test.other")).IsNull());

    // Its own selection does not come back to a view; a selection of other things is no node list.
    const veltra::ISelection::ConstPointer own(new vexo::DataNodeSelection());
    listener->Publish(own);
    publisher->Publish(veltra::ISelection::ConstPointer(new TextSelection));
    // Three selections have been published by now: `nodes`, `own` and the text selection. The
    // recorder heard all three, the view just the first.
    EXPECT_EQ(listener->heard.size(), 1u);
    EXPECT_EQ(recorder.heard.size(), 3u);
    EXPECT_EQ(recorder.heard[1].first, QStringLiteral("org.vexo.test.listener"));
    EXPECT_EQ(service->GetSelection(QStringLiteral("org.vexo.test.listener")), own);

    // A removed listener hears nothing more; a closed part has no selection.
    service->RemoveSelectionListener(&adapter);
    publisher->Publish(nodes);
    EXPECT_EQ(recorder.heard.size(), 3u);
    // Closing the part must also make the service forget its selection, or later listeners would
    // be given that of a part that is gone.
    window.HideView(window.FindView(QStringLiteral("org.vexo.test.publisher")));
    EXPECT_TRUE(service->GetSelection(QStringLiteral("org.vexo.test.publisher")).IsNull());
  }

  // Follows a real click from the data manager's tree to the view of the test plug-in, then goes
  // the other way, from a node's selected state back to the tree.
  TEST_F(SelectionTest, ViewGetsTheDataManagersNodesAndLosesADeselectedNode)
  {
    // GTV is added under CT, so the tree has two top-level items: CT at 0 with GTV below it, and
    // PET at 1.
    const auto ct = AddNode(storage, "CT", vexo::Image::New());
    AddNode(storage, "GTV", vexo::LabelSetImage::New(), ct);
    const auto pet = AddNode(storage, "PET", vexo::Image::New());
    ASSERT_TRUE(OpenView(TestViewId).IsNotNull());
    QObject *view = ViewObject(TestViewId);

    // Nodes under the node they were derived from.
    auto *tree = vexotest::FindWidget<QTreeWidget>(QStringLiteral("m_NodeTreeView"));
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("CT"));
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("GTV"));
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("PET"));

    // PET, then CT with Ctrl: the view gets both, in that order, from the data manager.
    const auto click = [&](QTreeWidgetItem *item, Qt::KeyboardModifiers modifiers) {
      // visualItemRect gives coordinates of the viewport, so the click has to go to the viewport
      // and not to the tree widget.
      QTest::mouseClick(tree->viewport(), Qt::LeftButton, modifiers, tree->visualItemRect(item).center());
    };
    // The lower item is clicked first, so the expected list PET, CT follows the order of the
    // clicks and not that of the tree.
    click(tree->topLevelItem(1), Qt::NoModifier);
    click(tree->topLevelItem(0), Qt::ControlModifier);
    EXPECT_EQ(view->property("selectedNodes").toStringList(), (QStringList{"PET", "CT"}));
    EXPECT_EQ(view->property("selectionSource").toString(), DataManagerId);
    // The data manager also marks the nodes themselves, and views can read or change that state.
    EXPECT_TRUE(ct->IsSelected());
    EXPECT_TRUE(pet->IsSelected());

    // A view deselects CT and tells the storage: the data manager drops it and says so.
    ct->SetSelected(false);
    // SetSelected changes the node; this call is what makes the data manager look again. No events
    // are processed before the expectations, so the update has to reach the view within the call.
    storage->Modified();
    EXPECT_EQ(view->property("selectedNodes").toStringList(), QStringList{"PET"});
    EXPECT_FALSE(tree->topLevelItem(0)->isSelected());
    EXPECT_TRUE(tree->topLevelItem(1)->isSelected());

    // A view opened later gets the current selection at once.
    workbench->GetWindow().HideView(workbench->GetWindow().FindView(TestViewId));
    ASSERT_TRUE(OpenView(TestViewId).IsNotNull());
    // The part is a new one, so its object is looked up again; `view` belonged to the part just
    // closed.
    EXPECT_EQ(ViewObject(TestViewId)->property("selectedNodes").toStringList(), QStringList{"PET"});
  }

  // A part may use its widgets in its destructor, so they have to outlive it, whichever way the
  // view is closed.
  TEST_F(SelectionTest, ClosingAViewDestroysThePartBeforeItsWidgets)
  {
    DeclareTestParts(*workbench);
    veltra::WorkbenchWindow &window = workbench->GetWindow();
    const QString listener = QStringLiteral("org.vexo.test.listener");
    ASSERT_TRUE(OpenView(listener).IsNotNull());
    // Reset while the view is open. The flag becomes true only if the destructor runs and finds
    // the widget alive, so one check covers both.
    WidgetsAliveAtDestruction = false;
    window.HideView(window.FindView(listener));
    EXPECT_TRUE(WidgetsAliveAtDestruction);
    EXPECT_EQ(window.GetViewDock(listener), nullptr);

    // The dock's close button closes the view the same way, once its close event is over.
    ASSERT_TRUE(OpenView(listener).IsNotNull());
    WidgetsAliveAtDestruction = false;
    window.GetViewDock(listener)->close();
    // The view goes after the close event has been handled, so this keeps processing events until
    // the window no longer finds it.
    QTRY_VERIFY(window.FindView(listener).IsNull());
    EXPECT_TRUE(WidgetsAliveAtDestruction);
    EXPECT_EQ(window.GetOpenViewIds(), QStringList{DataManagerId});
  }

  TEST_F(SelectionTest, TheFirstViewOnTheRightLeavesTheDataManagerItsPreferredWidth)
  {
    DeclareTestParts(*workbench);
    veltra::WorkbenchWindow &window = workbench->GetWindow();
    window.resize(vexo::WorkbenchWindowSize);
    // Lets the layout settle before a width is read; the same is done after each later change of
    // the docks that relies on it.
    QApplication::processEvents();
    QDockWidget *manager = window.GetViewDock(DataManagerId);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->width(), window.width()) << "alone, the data manager takes the window";

    // Without the narrowing the window would share its width evenly between the two.
    ASSERT_TRUE(OpenView(QStringLiteral("org.vexo.test.listener")).IsNotNull());
    QDockWidget *view = window.GetViewDock(QStringLiteral("org.vexo.test.listener"));
    // The strip between two docks belongs to neither of them, and its width depends on the style,
    // so it is asked for instead of assumed.
    const int separator = window.style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, &window);
    // The data manager may lose up to one separator of its preferred width. With a size hint of
    // 250 and a separator of 4, widths from 246 to 250 pass.
    EXPECT_LE(manager->width(), manager->sizeHint().width());
    EXPECT_GE(manager->width(), manager->sizeHint().width() - separator);
    EXPECT_EQ(manager->width() + separator + view->width(), window.width());

    // A second view is tabbed with the first and changes no width, nor one the user chose.
    window.resizeDocks({manager}, {400}, Qt::Horizontal);
    QApplication::processEvents();
    // The 400 is a request that the layout may adjust, so the width it really gave is the one to
    // compare with.
    const int chosen = manager->width();
    // If the chosen width were no larger than the preferred one, a second narrowing could go
    // unnoticed.
    ASSERT_GT(chosen, manager->sizeHint().width());
    ASSERT_TRUE(OpenView(QStringLiteral("org.vexo.test.publisher")).IsNotNull());
    QApplication::processEvents();
    EXPECT_EQ(manager->width(), chosen);
    EXPECT_EQ(window.tabifiedDockWidgets(view), QList<QDockWidget *>{window.GetViewDock(QStringLiteral("org.vexo.test.publisher"))});
  }

  // A view that fails while it is built must leave neither an open view nor a dock behind, and the
  // window must still open others afterwards.
  TEST_F(SelectionTest, ThrowingCreateQtPartControlIsLoggedAndTheWorkbenchRunsOn)
  {
    DeclareTestParts(*workbench);
    quolog::ScopedCapture log;
    EXPECT_TRUE(OpenView(QStringLiteral("org.vexo.test.throwing")).IsNull());
    EXPECT_NE(log.Text().find("CreatePartControl of the view \"org.vexo.test.throwing\" failed: thrown on purpose"), std::string::npos) << log.Text();
    EXPECT_EQ(workbench->GetWindow().GetOpenViewIds(), QStringList{DataManagerId});
    EXPECT_EQ(workbench->GetWindow().GetViewDock(QStringLiteral("org.vexo.test.throwing")), nullptr);
    EXPECT_TRUE(OpenView(TestViewId).IsNotNull());
    // An id that no plug-in declares gives a null part too, not an exception.
    EXPECT_TRUE(OpenView(QStringLiteral("org.vexo.test.unknown")).IsNull());
  }
} // namespace

namespace
{
  using StatusBarTest = vexotest::WorkbenchTest;

  // The toolkit's status bar is one object for the whole process, while the window comes and goes
  // with the workbench. A newer text replaces the one shown.
  TEST_F(StatusBarTest, TextsOfTheToolkitsStatusBarShowInTheWindow)
  {
    vexo::StatusBar::GetInstance()->DisplayErrorText("No valid algorithm is selected. ABORTING.");
    EXPECT_EQ(workbench->GetWindow().statusBar()->currentMessage(), QStringLiteral("No valid algorithm is selected. ABORTING."));
    vexo::StatusBar::GetInstance()->DisplayText("Ready");
    EXPECT_EQ(workbench->GetWindow().statusBar()->currentMessage(), QStringLiteral("Ready"));
    // Destroys the window that showed the texts. The call after it has no expectation: it passes
    // by returning normally.
    workbench.reset();
    vexo::StatusBar::GetInstance()->DisplayText("no window: nowhere");
  }
} // namespace
