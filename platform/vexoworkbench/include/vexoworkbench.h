#ifndef VEXOWORKBENCH_H
#define VEXOWORKBENCH_H

#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

#include "VexoWorkbenchExport.h"
#include "vexodatastorage.h"

class ctkPluginFramework;

namespace veltra
{
  class ExtensionRegistry;
  class WorkbenchWindow;
} // namespace veltra

namespace vexo
{
  /** The plug-ins built into the program, started before any plug-in library (the third,
   *  "org.vexo.orvane.core.helper" with the algorithm browser, is vexoorvanecorehelper.h's). */
  constexpr const char *CommonPluginId = "org.vexo.gui.qt.common";
  constexpr const char *DataManagerPluginId = "org.vexo.gui.qt.datamanager";
  /** The size VexoWorkbench opens its window at. */
  constexpr QSize WorkbenchWindowSize(1280, 960);

  /** The desktop application without its event loop: the plug-in framework with the built-in
   *  plug-ins, the registry of the started plug-ins' declarations, and the workbench window (not
   *  shown) with the data manager open and vexo::StatusBar's texts in its status bar, all on one
   *  data storage. Needs the QApplication; one at a time; GUI thread only. */
  class VEXOWORKBENCH_EXPORT Workbench
  {
  public:
    /** Works on `storage` (a new one when null), which becomes the views' data storage. */
    explicit Workbench(DataStorage *storage = nullptr);
    /** Closes every view (each part before its widgets), stops the plug-ins and clears the views'
     *  data storage. */
    ~Workbench();
    Workbench(const Workbench &) = delete;
    Workbench &operator=(const Workbench &) = delete;

    /** Installs the plug-in libraries of each folder, then starts every plug-in that can start.
     *  A plug-in that fails is logged and left out; a folder that does not exist throws
     *  ctkPluginException. */
    void LoadPlugins(const QStringList &folders);

    /** True when a started plug-in declares the view. */
    bool IsViewDeclared(const QString &viewId) const;

    DataStorage *GetDataStorage() const { return m_DataStorage; }
    ctkPluginFramework &GetPluginFramework() const { return *m_Framework; }
    veltra::ExtensionRegistry &GetExtensionRegistry() const { return *m_Registry; }
    veltra::WorkbenchWindow &GetWindow() const { return *m_Window; }

  private:
    struct BuiltIns;
    // Destroyed in reverse: the window (and its views), then the plug-ins stop, then the built-in
    // plug-ins' activators go.
    DataStorage::Pointer m_DataStorage;
    std::unique_ptr<BuiltIns> m_BuiltIns;
    std::unique_ptr<ctkPluginFramework> m_Framework;
    std::unique_ptr<veltra::ExtensionRegistry> m_Registry;
    std::unique_ptr<veltra::WorkbenchWindow> m_Window;
  };
} // namespace vexo

#endif
