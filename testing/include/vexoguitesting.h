#ifndef VEXOGUITESTING_H
#define VEXOGUITESTING_H

// What the GUI tests share: widget lookup by object name, a catcher of modal message boxes,
// screenshots in the build folder and the texts a widget paints. The tests' main (VexoGuiTesting) makes the QApplication, off
// screen unless QT_QPA_PLATFORM is set.

#include <QApplication>
#include <QObject>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <ostream>
#include <string>
#include <vector>

/** GoogleTest prints a QString (and so a QStringList) as its text, not as UTF-16 code units. */
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace vexotest
{
  /** The widget of type T named `objectName` among the top-level widgets and their children; null
   *  when there is none. */
  template <class T = QWidget>
  T *FindWidget(const QString &objectName)
  {
    for (QWidget *top : QApplication::topLevelWidgets())
    {
      if (top->objectName() == objectName)
        if (auto *widget = qobject_cast<T *>(top))
          return widget;
      if (auto *child = top->findChild<T *>(objectName))
        return child;
    }
    return nullptr;
  }

  /** While it lives, a timer closes the active modal QMessageBox (other modal widgets are left
   *  alone) and records its text; the code under test runs the real exec(). */
  class MessageBoxCatcher : public QObject
  {
  public:
    explicit MessageBoxCatcher(int intervalMilliseconds = 20);
    ~MessageBoxCatcher() override;
    /** The texts of the boxes closed so far, in order. */
    const QStringList &Texts() const { return m_Texts; }

  private:
    void Check();
    QTimer m_Timer;
    QStringList m_Texts;
  };

  /** Saves `widget`'s grab() as "screenshots/<name>.png" in the working folder (the test's build
   *  folder) and returns the path; empty when the picture could not be written. */
  std::string SaveScreenshot(QWidget *widget, const std::string &name);

  /** The size of the PNG picture at `path`; an invalid size when it is no PNG. */
  QSize PngSize(const std::string &path);

  /** A text as a widget paints it: the characters drawn, shortened as they are shown, and the
   *  start of their baseline in the widget's coordinates. */
  struct PaintedText
  {
    QString text;
    QPointF at;
  };

  /** What `widget` itself (not its children) paints as text when it is drawn at its present size,
   *  in the order it draws it; the view of an item view paints its visible cells. */
  std::vector<PaintedText> PaintedTexts(QWidget *widget);
} // namespace vexotest

#endif
