/*
 * Opens, docks and closes the views that plug-ins declare, and passes selections between them.
 * ShowView looks the declaration up in the registry, makes the part through ExtensionType,
 * initialises it, lets it fill a container widget and docks that; a failure before docking
 * releases what was made and returns null. m_Views lists the open views in opening order and is
 * what lookups, tabbing and closing work from. Closing takes the view off that list first, then
 * drops its selection, its part and its widgets, in that order.
 */
#include "veltraworkbenchwindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QList>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <functional>

#include "quolog.h"
#include "veltraextensionregistry.h"
#include "veltraextensiontype.h"

namespace veltra
{
  namespace
  {
    class ViewSite : public IViewSite
    {
    public:
      ViewSite(const QString &id, const QString &pluginId, IWorkbenchWindow *window) : m_Id(id), m_PluginId(pluginId), m_Window(window) {}
      QString GetId() const override { return m_Id; }
      QString GetPluginId() const override { return m_PluginId; }
      IWorkbenchWindow::Pointer GetWorkbenchWindow() const override { return IWorkbenchWindow::Pointer(m_Window); }

    private:
      QString m_Id;
      QString m_PluginId;
      IWorkbenchWindow *m_Window;
    };

    /** A dock whose close button asks the window to close the view (part first, then widgets)
     *  once the close event is over. */
    class ViewDock : public QDockWidget
    {
    public:
      ViewDock(const QString &title, QWidget *parent, std::function<void()> closeView) : QDockWidget(title, parent), m_CloseView(std::move(closeView)) {}

    protected:
      void closeEvent(QCloseEvent *event) override
      {
        // Ignored so that Qt does not hide or close the dock itself.
        event->ignore();
        // CloseView deletes this dock, which must not happen inside the dock's own event handler,
        // so it waits for the event loop. With the window as context, the call is dropped if the
        // window is destroyed first.
        QTimer::singleShot(0, this->parentWidget(), m_CloseView);
      }

    private:
      std::function<void()> m_CloseView;
    };

    /** Runs `step`; an exception is logged with `what` and the view id, and false returned. */
    template <class Step>
    bool Guarded(const char *what, const QString &viewId, Step step)
    {
      try
      {
        step();
        return true;
      }
      catch (const std::exception &error)
      {
        QUOLOG_ERROR << what << " of the view \"" << viewId.toStdString() << "\" failed: " << error.what();
      }
      catch (...)
      {
        QUOLOG_ERROR << what << " of the view \"" << viewId.toStdString() << "\" failed";
      }
      return false;
    }
  } // namespace

  class WorkbenchWindow::SelectionService : public ISelectionService
  {
  public:
    ISelection::ConstPointer GetSelection() const override { return m_Last; }

    ISelection::ConstPointer GetSelection(const QString &partId) const override { return m_Selections.value(partId); }

    void AddSelectionListener(ISelectionListener *listener) override
    {
      // Listeners are not owned and must be removed before they are destroyed. A second
      // registration is ignored, so a listener is told once per selection.
      if (listener != nullptr && std::find(m_Listeners.begin(), m_Listeners.end(), listener) == m_Listeners.end())
        m_Listeners.push_back(listener);
    }

    void RemoveSelectionListener(ISelectionListener *listener) override
    {
      m_Listeners.erase(std::remove(m_Listeners.begin(), m_Listeners.end(), listener), m_Listeners.end());
    }

    void Publish(const IWorkbenchPart::Pointer &part, const ISelection::ConstPointer &selection) override
    {
      const IWorkbenchPartSite::Pointer site = part.IsNotNull() ? part->GetSite() : IWorkbenchPartSite::Pointer();
      if (site.IsNull())
      {
        QUOLOG_ERROR << "A selection of a part without a site is not published";
        return;
      }
      // Stored before the listeners are told, so one that asks GetSelection gets the new
      // selection.
      m_Selections.insert(site->GetId(), selection);
      m_Last = selection;
      m_LastPartId = site->GetId();
      // A listener may add or remove listeners (open or close views) while it is told.
      const std::vector<ISelectionListener *> listeners = m_Listeners;
      for (ISelectionListener *listener : listeners)
      {
        // Listeners removed since the copy was taken may be destroyed already and are skipped;
        // ones added meanwhile hear from the next selection on.
        if (std::find(m_Listeners.begin(), m_Listeners.end(), listener) == m_Listeners.end())
          continue;
        Guarded("A selection listener", site->GetId(), [&] { listener->SelectionChanged(part, selection); });
      }
    }

    void PartClosed(const QString &partId)
    {
      m_Selections.remove(partId);
      // The overall selection is cleared only when it came from this part; it does not fall back
      // to another part's selection.
      if (m_LastPartId == partId)
      {
        m_Last = nullptr;
        m_LastPartId.clear();
      }
    }

  private:
    std::vector<ISelectionListener *> m_Listeners;
    QMap<QString, ISelection::ConstPointer> m_Selections;
    ISelection::ConstPointer m_Last;
    QString m_LastPartId;
  };

  struct WorkbenchWindow::OpenView
  {
    QString id;
    IViewPart::Pointer part;
    QDockWidget *dock = nullptr;
  };

  WorkbenchWindow::WorkbenchWindow(ExtensionRegistry *registry, QWidget *parent)
    : QMainWindow(parent), m_Registry(registry), m_SelectionService(std::make_unique<SelectionService>())
  {
    // Held by its owner: the smart pointers that sites hand out never delete it.
    this->Register();
    this->setObjectName(QStringLiteral("WorkbenchWindow"));
    this->setDockNestingEnabled(true);
    m_ViewsMenu = this->menuBar()->addMenu(tr("&Views"));
    m_ViewsMenu->setObjectName(QStringLiteral("viewsMenu"));
    if (m_Registry != nullptr)
      connect(m_Registry, &ExtensionRegistry::registryChanged, this, &WorkbenchWindow::RebuildViewsMenu);
    this->RebuildViewsMenu();
  }

  // Runs while the members and child widgets still exist, so the destructors of parts can still
  // reach the selection service.
  WorkbenchWindow::~WorkbenchWindow() { this->CloseAllViews(); }

  ISelectionService *WorkbenchWindow::GetSelectionService() const { return m_SelectionService.get(); }

  bool WorkbenchWindow::IsViewDeclared(const QString &viewId) const
  {
    if (m_Registry == nullptr)
      return false;
    for (const ConfigurationElement &element : m_Registry->GetConfigurationElementsFor(QString::fromLatin1(ViewsExtensionPoint)))
      if (element.GetName() == QLatin1String("view") && element.GetAttribute(QStringLiteral("id")) == viewId)
        return true;
    return false;
  }

  void WorkbenchWindow::RebuildViewsMenu()
  {
    m_ViewsMenu->clear();
    if (m_Registry == nullptr)
      return;
    for (const ConfigurationElement &element : m_Registry->GetConfigurationElementsFor(QString::fromLatin1(ViewsExtensionPoint)))
    {
      if (element.GetName() != QLatin1String("view"))
        continue;
      const QString id = element.GetAttribute(QStringLiteral("id"));
      QAction *action = m_ViewsMenu->addAction(element.GetAttribute(QStringLiteral("name")));
      action->setObjectName(id);
      connect(action, &QAction::triggered, this, [this, id] { this->ShowView(id); });
    }
  }

  IViewPart::Pointer WorkbenchWindow::ShowView(const QString &viewId) { return this->ShowView(viewId, Qt::RightDockWidgetArea); }

  IViewPart::Pointer WorkbenchWindow::ShowView(const QString &viewId, Qt::DockWidgetArea area)
  {
    // An open view is only brought to the front: it stays where it is docked, whatever `area`
    // says, and SetFocus is not called.
    if (IViewPart::Pointer open = this->FindView(viewId))
    {
      QDockWidget *dock = this->GetViewDock(viewId);
      dock->show();
      dock->raise();
      return open;
    }
    const ConfigurationElement *declaration = nullptr;
    // `declaration` points into this list, so the list must live as long as it is used. Being a
    // copy, it does not change when the registry does. The first match wins when an id is declared
    // twice.
    const std::vector<ConfigurationElement> views =
      m_Registry != nullptr ? m_Registry->GetConfigurationElementsFor(QString::fromLatin1(ViewsExtensionPoint)) : std::vector<ConfigurationElement>();
    for (const ConfigurationElement &element : views)
      if (element.GetName() == QLatin1String("view") && element.GetAttribute(QStringLiteral("id")) == viewId)
      {
        declaration = &element;
        break;
      }
    if (declaration == nullptr)
    {
      QUOLOG_ERROR << "No started plug-in declares the view \"" << viewId.toStdString() << "\"";
      return nullptr;
    }
    const QString className = declaration->GetAttribute(QStringLiteral("class"));
    const int type = ExtensionType::type(className.toLatin1().constData());
    if (type == 0)
    {
      QUOLOG_ERROR << "The class \"" << className.toStdString() << "\" of the view \"" << viewId.toStdString() << "\" is not registered";
      return nullptr;
    }

    void *object = nullptr;
    if (!Guarded("Making the part", viewId, [&] { object = ExtensionType::construct(type); }) || object == nullptr)
      return nullptr;
    // The registered constructor must return a QObject pointer, since a void pointer has to be
    // cast back to the type it came from; dynamic_cast then finds the IViewPart side of the
    // object, or gives null.
    auto *view = dynamic_cast<IViewPart *>(static_cast<QObject *>(object));
    if (view == nullptr)
    {
      ExtensionType::destroy(type, object);
      QUOLOG_ERROR << "The class \"" << className.toStdString() << "\" of the view \"" << viewId.toStdString() << "\" is not a view";
      return nullptr;
    }
    // Until here the object is freed with destroy(); from here on reference counting owns it, so
    // an early return releases it.
    IViewPart::Pointer part(view);
    const bool initialised = Guarded("Initialising the part", viewId, [&] {
      // Parts that take initialisation data get it before Init, so Init can already use the
      // declaration.
      if (auto *extension = dynamic_cast<IExecutableExtension *>(view))
        extension->SetInitializationData(*declaration, QStringLiteral("class"), QVariant());
      part->Init(IViewSite::Pointer(new ViewSite(viewId, declaration->GetContributor(), this)));
    });
    if (!initialised)
      return nullptr;

    auto *dock = new ViewDock(declaration->GetAttribute(QStringLiteral("name")), this, [this, viewId] { this->CloseView(viewId); });
    dock->setObjectName(viewId);
    auto *container = new QWidget(dock);
    container->setObjectName(viewId + QStringLiteral(".container"));
    dock->setWidget(container);
    // Run before the dock joins the layout and m_Views, so FindView does not return the view yet.
    if (!Guarded("CreatePartControl", viewId, [&] { part->CreatePartControl(container); }))
    {
      // The part may have published a selection already. It is then released before the dock, as
      // in CloseView.
      m_SelectionService->PartClosed(viewId);
      part = nullptr;
      delete dock;
      return nullptr;
    }
    QDockWidget *neighbour = nullptr;
    // Keeps the last match, so the new view becomes a tab on the most recently opened one in that
    // area.
    for (const auto &open : m_Views)
      if (this->dockWidgetArea(open->dock) == area)
        neighbour = open->dock;
    this->addDockWidget(area, dock);
    if (neighbour != nullptr)
      this->tabifyDockWidget(neighbour, dock);
    else if (area == Qt::RightDockWidgetArea)
      this->NarrowLeftColumn(dock);
    dock->show();
    dock->raise();
    m_Views.push_back(std::make_unique<OpenView>(OpenView{viewId, part, dock}));
    // The view is in m_Views by now, so the part can look itself up; a failure here is only logged
    // and the view stays open.
    Guarded("SetFocus", viewId, [&] { part->SetFocus(); });
    return part;
  }

  void WorkbenchWindow::NarrowLeftColumn(QDockWidget *rightDock)
  {
    // Without a central widget the window shares its width evenly between the two dock areas,
    // which gives the data manager half of it.
    QList<QDockWidget *> docks;
    QList<int> widths;
    int left = 0;
    for (const auto &open : m_Views)
      if (this->dockWidgetArea(open->dock) == Qt::LeftDockWidgetArea && !open->dock->isHidden())
      {
        docks.append(open->dock);
        left = std::max(left, open->dock->sizeHint().width());
      }
    if (docks.isEmpty())
      return;
    // resizeDocks takes one width per dock. In a window 1200 wide with left views that prefer 250
    // and 300, both get 300 and the right one 900; the lower limit of 1 applies when the left
    // views want the whole window or more.
    for (int i = 0; i < docks.size(); ++i)
      widths.append(left);
    docks.append(rightDock);
    widths.append(std::max(this->width() - left, 1));
    this->resizeDocks(docks, widths, Qt::Horizontal);
  }

  IViewPart::Pointer WorkbenchWindow::FindView(const QString &viewId) const
  {
    for (const auto &open : m_Views)
      if (open->id == viewId)
        return open->part;
    return nullptr;
  }

  QDockWidget *WorkbenchWindow::GetViewDock(const QString &viewId) const
  {
    for (const auto &open : m_Views)
      if (open->id == viewId)
        return open->dock;
    return nullptr;
  }

  QStringList WorkbenchWindow::GetOpenViewIds() const
  {
    QStringList ids;
    for (const auto &open : m_Views)
      ids.append(open->id);
    return ids;
  }

  void WorkbenchWindow::HideView(const IViewPart::Pointer &view)
  {
    // A null or already closed part matches no entry, and nothing happens.
    for (const auto &open : m_Views)
      if (open->part == view)
      {
        this->CloseView(open->id);
        return;
      }
  }

  void WorkbenchWindow::CloseView(const QString &viewId)
  {
    const auto found = std::find_if(m_Views.begin(), m_Views.end(), [&](const auto &open) { return open->id == viewId; });
    if (found == m_Views.end())
      return;
    // viewId may refer to the id inside this entry, as HideView and CloseAllViews pass it, so
    // keeping the entry alive in `view` keeps that string valid to the end.
    std::unique_ptr<OpenView> view = std::move(*found);
    // Off the list before the part is destroyed, so a close request from its destructor finds
    // nothing.
    m_Views.erase(found);
    m_SelectionService->PartClosed(viewId);
    // The part goes first: its destructor may still use its widgets. When the caller still holds
    // the part (HideView(FindView(id))), the widgets go once control is back in the event loop.
    const bool held = view->part->GetReferenceCount() > 1;
    // A count of 1 is the entry's own reference, and this line then destroys the part; with
    // HideView(FindView(id)) the count is at least 2 and the part lives on.
    view->part = nullptr;
    if (held)
    {
      // Out of sight and out of lookups by name until then.
      this->removeDockWidget(view->dock);
      // Without a name, a search by object name finds a reopened view of the same id and not this
      // dock.
      view->dock->setObjectName(QString());
      view->dock->widget()->setObjectName(QString());
      // QPointer turns null if the dock is destroyed before the timer fires, and deleting null
      // does nothing.
      QTimer::singleShot(0, this, [dock = QPointer<QDockWidget>(view->dock)] { delete dock.data(); });
    }
    else
      delete view->dock;
  }

  void WorkbenchWindow::CloseAllViews()
  {
    // Reads the list afresh each time, as closing one view may close others.
    while (!m_Views.empty())
      this->CloseView(m_Views.back()->id);
  }
} // namespace veltra
