#ifndef VEXOGUICLICKS_H
#define VEXOGUICLICKS_H

// What GUI tests do with a view as a user would: find its widgets by name, bring a widget on a
// hidden tab or tool-box page into sight, click buttons and check boxes; and add nodes to the
// data storage.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolBox>

#include <string>

#include "vexodatanode.h"
#include "vexodatastorage.h"
#include "vexoguitesting.h"

namespace vexotest
{
  /** Adds a node named `name` holding `data` to `storage`, below `parent` when one is given. */
  inline vexo::DataNode::Pointer AddNode(vexo::DataStorage *storage, const std::string &name, vexo::BaseData *data,
                                         vexo::DataNode *parent = nullptr)
  {
    auto node = vexo::DataNode::New();
    node->SetName(name);
    node->SetData(data);
    storage->Add(node, parent);
    return node;
  }

  /** A widget of the open views by object name; fails the test when there is none. */
  template <class T>
  T *Widget(const char *objectName)
  {
    T *widget = vexotest::FindWidget<T>(QString::fromLatin1(objectName));
    EXPECT_NE(widget, nullptr) << objectName;
    return widget;
  }

  /** Brings `widget` onto the screen: the tab, tool-box page and scrolled place that hold it. */
  inline void Reveal(QWidget *widget)
  {
    for (QWidget *child = widget, *parent = widget->parentWidget(); parent != nullptr; child = parent, parent = parent->parentWidget())
    {
      if (auto *pages = qobject_cast<QStackedWidget *>(parent))
      {
        if (auto *tabs = qobject_cast<QTabWidget *>(pages->parentWidget()))
          tabs->setCurrentWidget(child);
        else
          pages->setCurrentWidget(child);
      }
      if (auto *toolBox = qobject_cast<QToolBox *>(parent->parentWidget() != nullptr ? parent->parentWidget()->parentWidget() : nullptr))
        if (toolBox->indexOf(child) >= 0)
          toolBox->setCurrentWidget(child);
    }
    QApplication::processEvents();
    for (QWidget *parent = widget->parentWidget(); parent != nullptr; parent = parent->parentWidget())
      if (auto *scroll = qobject_cast<QScrollArea *>(parent))
        scroll->ensureWidgetVisible(widget);
    QApplication::processEvents();
  }

  /** A user's click on a button or check box (on its indicator), wherever the view shows it. */
  inline void Click(QAbstractButton *button)
  {
    ASSERT_NE(button, nullptr);
    Reveal(button);
    ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString() << " " << button->text().toStdString();
    if (qobject_cast<QCheckBox *>(button) != nullptr)
      QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(button->height() / 2, button->height() / 2));
    else
      QTest::mouseClick(button, Qt::LeftButton);
  }

  /** Clicks `box` when its state differs from `checked`. */
  inline void SetTicked(QAbstractButton *box, bool checked)
  {
    if (box->isChecked() != checked)
      Click(box);
    EXPECT_EQ(box->isChecked(), checked) << box->text().toStdString();
  }
} // namespace vexotest

#endif
