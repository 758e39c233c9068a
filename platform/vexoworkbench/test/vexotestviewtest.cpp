/*
 * Drives the view of the test plug-in as a user would: picks nodes in its combo boxes, types a
 * suffix, and clicks its buttons. The results are read from the data storage, the data manager's
 * tree and the clipboard. The node GTV is added before the view opens and CT after it, so both
 * ways of filling the combo boxes are covered.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCommandLinkButton>
#include <QDockWidget>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <string>

#include "qvexodatastoragecombobox.h"
#include "veltraworkbenchwindow.h"
#include "vexocoreimage.h"
#include "vexoguitesting.h"
#include "vexolabelsetimage.h"
#include "vexoworkbenchfixture.h"

namespace
{
  const QString TestViewId = QStringLiteral("org.vexo.views.testview");
  // Compared for equality with the text of the message box, so it has to repeat that text letter
  // for letter.
  constexpr const char *MissingInputText = "Please specify the images that shlould be used.";

  vexo::DataNode::Pointer AddNode(vexo::DataStorage *storage, const std::string &name, vexo::BaseData *data, vexo::DataNode *parent = nullptr)
  {
    auto node = vexo::DataNode::New();
    node->SetName(name);
    node->SetData(data);
    storage->Add(node, parent);
    return node;
  }

  using TestViewTest = vexotest::WorkbenchTest;

  TEST_F(TestViewTest, StoresAResultUnderTheImageOrShowsTheMissingInputMessage)
  {
    AddNode(storage, "GTV", vexo::LabelSetImage::New());
    ASSERT_TRUE(OpenView(TestViewId).IsNotNull());
    auto *images = vexotest::FindWidget<QvexoDataStorageComboBox>(QStringLiteral("m_ImageSelector"));
    auto *masks = vexotest::FindWidget<QvexoDataStorageComboBox>(QStringLiteral("m_MaskSelector"));
    auto *store = vexotest::FindWidget<QCommandLinkButton>(QStringLiteral("m_StoreButton"));
    auto *suffix = vexotest::FindWidget<QLineEdit>(QStringLiteral("m_Suffix"));
    auto *copy = vexotest::FindWidget<QPushButton>(QStringLiteral("m_CopyButton"));
    ASSERT_TRUE(images && masks && store && suffix && copy);
    EXPECT_EQ(images->count(), 1) << "a segmentation is an image too";
    EXPECT_EQ(masks->count(), 1);

    // A new image is listed, not selected: storing asks for an image, in a message box.
    const auto ct = AddNode(storage, "CT", vexo::Image::New());
    // No current entry is the state in which storing must ask for an image.
    images->setCurrentIndex(-1);
    EXPECT_EQ(images->count(), 2);
    {
      // The catcher has to exist before the click, because a modal message box would otherwise
      // hold up the test.
      vexotest::MessageBoxCatcher catcher;
      QTest::mouseClick(store, Qt::LeftButton);
      EXPECT_EQ(catcher.Texts(), QStringList{MissingInputText});
    }
    // Still just GTV and CT: the refused store added nothing.
    EXPECT_EQ(storage->GetAll()->size(), 2u);

    // With CT picked and a suffix typed, the result goes under CT with its name.
    images->setCurrentIndex(1);
    // Emptied first so that the name is exactly "CT" followed by the typed "::Twin".
    suffix->clear();
    QTest::keyClicks(suffix, "::Twin");
    QTest::mouseClick(store, Qt::LeftButton);
    const vexo::DataNode::Pointer result = storage->GetNamedNode("CT::Twin");
    ASSERT_TRUE(result.IsNotNull());
    EXPECT_EQ(storage->GetSources(result)->front(), ct);
    // The result shares the data object of CT; the pointers are equal.
    EXPECT_EQ(result->GetData(), ct->GetData());
    auto *tree = vexotest::FindWidget<QTreeWidget>(QStringLiteral("m_NodeTreeView"));
    ASSERT_NE(tree, nullptr);
    // GTV was added first and is item 0, so CT is item 1.
    ASSERT_EQ(tree->topLevelItem(1)->childCount(), 1);
    EXPECT_EQ(tree->topLevelItem(1)->child(0)->text(0), QStringLiteral("CT::Twin"));
    EXPECT_EQ(images->GetSelectedNode(), ct) << "the result is listed, not selected";

    // Cleared so that text left from earlier cannot satisfy the check.
    QApplication::clipboard()->clear();
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("CT;GTV"));

    QDockWidget *dock = workbench->GetWindow().GetViewDock(TestViewId);
    ASSERT_NE(dock, nullptr);
    const std::string shot = vexotest::SaveScreenshot(dock, "testview");
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(vexotest::PngSize(shot), dock->grab().size());
  }
} // namespace
