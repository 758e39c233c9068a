#ifndef VELTRAWORKBENCHWINDOW_H
#define VELTRAWORKBENCHWINDOW_H

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "VeltraExport.h"
#include "veltraiworkbenchwindow.h"

class QDockWidget;
class QMenu;

namespace veltra
{
  class ExtensionRegistry;

  /** The main window of the workbench: views declared under "org.veltra.ui.views" open by id (from
   *  code or from its Views menu) in dock widgets named after their view ids, and its selection
   *  service passes the parts' selections around. Exceptions from making a part, CreatePartControl,
   *  SetFocus and selection listeners are caught and logged. GUI thread only. */
  class VELTRA_EXPORT WorkbenchWindow : public QMainWindow, public IWorkbenchWindow
  {
    Q_OBJECT

  public:
    explicit WorkbenchWindow(ExtensionRegistry *registry, QWidget *parent = nullptr);
    /** Closes every view first. */
    ~WorkbenchWindow() override;

    ISelectionService *GetSelectionService() const override;
    IViewPart::Pointer ShowView(const QString &viewId) override;
    /** As ShowView, docked in `area` when it opens. */
    IViewPart::Pointer ShowView(const QString &viewId, Qt::DockWidgetArea area);
    IViewPart::Pointer FindView(const QString &viewId) const override;
    void HideView(const IViewPart::Pointer &view) override;
    /** Closes every open view, the last opened first. */
    void CloseAllViews();

    /** True when a started plug-in declares a view `viewId`. */
    bool IsViewDeclared(const QString &viewId) const;
    /** The ids of the open views, in the order they opened. */
    QStringList GetOpenViewIds() const;
    /** The dock widget that holds the open view `viewId` (title bar and the part's widgets), or null. */
    QDockWidget *GetViewDock(const QString &viewId) const;
    /** The "Views" menu: one action per declared view, named after its view id. */
    QMenu *GetViewsMenu() const { return m_ViewsMenu; }

  private:
    struct OpenView;
    class SelectionService;
    void RebuildViewsMenu();
    /** The first view on the right leaves the left column the width its views prefer and takes
     *  the rest of the window. */
    void NarrowLeftColumn(QDockWidget *rightDock);
    void CloseView(const QString &viewId);

    ExtensionRegistry *m_Registry;
    std::unique_ptr<SelectionService> m_SelectionService;
    std::vector<std::unique_ptr<OpenView>> m_Views;
    QMenu *m_ViewsMenu;
  };
} // namespace veltra

#endif
