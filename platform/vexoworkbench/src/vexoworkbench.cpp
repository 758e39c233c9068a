/*
 * Assembles the application around one data storage: the constructor installs the built-in
 * plug-ins, creates the window and opens the data manager in it, and the destructor takes this
 * down in a fixed order. BuiltIns owns the activators and the status bar object, which are handed
 * out by plain address and so must outlive their users.
 */
#include "vexoworkbench.h"

#include "ctkpluginactivator.h"
#include "ctkpluginframework.h"
#include "qvexoabstractview.h"
#include "qvexodatamanagerview.h"
#include "veltraextensionregistry.h"
#include "veltraextensiontype.h"
#include "veltraworkbenchwindow.h"
#include "vexoorvanecorehelper.h"
#include "vexostatusbar.h"

#include <QStatusBar>

namespace vexo
{
  namespace
  {
    /** The data manager's plug-in: registers its view class. */
    class DataManagerActivator : public ctkPluginActivator
    {
    public:
      void start(ctkPluginContext *) override
      {
        // The view is registered under its meta-object class name.
        veltra::ExtensionType::registerType(QvexoDataManagerView::staticMetaObject.className(),
                                            veltra::ExtensionDestructor,
                                            veltra::ExtensionConstructor<QvexoDataManagerView>);
      }
      void stop(ctkPluginContext *) override {}
    };

    /** The status bar's texts in the window's status bar. The toolkit passes Latin-1 texts. */
    class WindowStatusBar : public StatusBarImplementation
    {
    public:
      QMainWindow *window = nullptr;
      // window must be set before this object is installed, as it is used without a null check.
      void DisplayText(const char *text) override { window->statusBar()->showMessage(QString::fromLatin1(text)); }
      void DisplayErrorText(const char *text) override { window->statusBar()->showMessage(QString::fromLatin1(text)); }
    };
  } // namespace

  struct Workbench::BuiltIns
  {
    DataManagerActivator dataManager;
    OrvaneCoreHelperActivator orvaneCoreHelper;
    WindowStatusBar statusBar;
  };

  Workbench::Workbench(DataStorage *storage)
    : m_DataStorage(storage != nullptr ? storage : StandaloneDataStorage::New().GetPointer()),
      m_BuiltIns(std::make_unique<BuiltIns>()),
      m_Framework(std::make_unique<ctkPluginFramework>()),
      m_Registry(std::make_unique<veltra::ExtensionRegistry>(m_Framework.get()))
  {
    // Must precede ShowView: the data manager fetches its storage once, while its controls are
    // created.
    SetWorkbenchDataStorage(m_DataStorage);
    m_Framework->installBuiltIn(QString::fromLatin1(CommonPluginId));
    m_Framework->installBuiltIn(QString::fromLatin1(DataManagerPluginId), &m_BuiltIns->dataManager);
    m_Framework->installBuiltIn(QString::fromLatin1(OrvaneCoreHelperPluginId), &m_BuiltIns->orvaneCoreHelper);
    m_Window = std::make_unique<veltra::WorkbenchWindow>(m_Registry.get());
    m_Window->setWindowTitle(QStringLiteral("Vexo Workbench"));
    m_BuiltIns->statusBar.window = m_Window.get();
    StatusBar::SetImplementation(&m_BuiltIns->statusBar);
    m_Window->ShowView(QString::fromLatin1(DataManagerViewId), Qt::LeftDockWidgetArea);
  }

  Workbench::~Workbench()
  {
    m_Window->CloseAllViews();
    // Disconnected before the window goes, since the status bar object keeps a plain pointer to
    // it.
    StatusBar::SetImplementation(nullptr);
    m_Window.reset();
    SetWorkbenchDataStorage(nullptr);
  }

  void Workbench::LoadPlugins(const QStringList &folders)
  {
    // All folders are installed before the first start, so startAll covers the plug-ins of every
    // folder.
    for (const QString &folder : folders)
      m_Framework->installFolder(folder);
    m_Framework->startAll();
  }

  bool Workbench::IsViewDeclared(const QString &viewId) const { return m_Window->IsViewDeclared(viewId); }
} // namespace vexo
