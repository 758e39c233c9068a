/*
 * Drives a real workbench window for the GUI tests and inspects what it shows. SetUp() builds the
 * workbench on the fixture's storage, loads the plugins and waits for the window, after which
 * OpenView() and ViewObject() can reach views by id. The message box catcher works beside this by
 * polling from a timer, while the picture functions write and measure PNG files.
 */
#include "vexoguitesting.h"
#include "vexoworkbenchfixture.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QMessageBox>
#include <QPixmap>
#include <QTest>

#include "ctkpluginframework.h"
#include "veltraworkbenchwindow.h"

namespace vexotest
{
  MessageBoxCatcher::MessageBoxCatcher(int intervalMilliseconds)
  {
    m_Timer.setInterval(intervalMilliseconds);
    QObject::connect(&m_Timer, &QTimer::timeout, this, [this] { this->Check(); });
    m_Timer.start();
  }

  MessageBoxCatcher::~MessageBoxCatcher() = default;

  void MessageBoxCatcher::Check()
  {
    // A modal exec() runs its own event loop, so the timer still fires while the code under test
    // waits in it.
    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
    {
      m_Texts.append(box->text());
      box->done(QMessageBox::Ok);
    }
  }

  std::string SaveScreenshot(QWidget *widget, const std::string &name)
  {
    if (widget == nullptr || !QDir().mkpath(QStringLiteral("screenshots")))
      return std::string();
    const QString path = QDir(QStringLiteral("screenshots")).absoluteFilePath(QString::fromStdString(name) + QStringLiteral(".png"));
    return widget->grab().save(path, "PNG") ? path.toStdString() : std::string();
  }

  QSize PngSize(const std::string &path)
  {
    QImageReader reader(QString::fromStdString(path));
    if (reader.format() != "png")
      return QSize();
    // A recognised PNG that cannot be decoded gives 0 x 0, the size of a null image, not an
    // invalid size.
    return reader.read().size();
  }

  QString TestPluginFolder() { return QStringLiteral(VEXO_TEST_PLUGIN_FOLDER); }

  void WorkbenchTest::SetUp()
  {
    workbench = std::make_unique<vexo::Workbench>(storage);
    workbench->LoadPlugins({ctkPluginFramework::defaultPluginFolder(), TestPluginFolder()});
    veltra::WorkbenchWindow &window = workbench->GetWindow();
    window.resize(1200, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  // Destroys the workbench before the fixture's own members go.
  void WorkbenchTest::TearDown() { workbench.reset(); }

  veltra::IViewPart::Pointer WorkbenchTest::OpenView(const QString &viewId)
  {
    veltra::IViewPart::Pointer view = workbench->GetWindow().ShowView(viewId);
    QApplication::processEvents();
    return view;
  }

  QObject *WorkbenchTest::ViewObject(const QString &viewId) const
  {
    // Casts across to QObject; the result is null when the view's class does not also derive from
    // it.
    return dynamic_cast<QObject *>(workbench->GetWindow().FindView(viewId).GetPointer());
  }
} // namespace vexotest
