/*
 * Connects a view to its window's selection service, so that data nodes selected in other parts
 * reach OnSelectionChanged. Init registers a listener that filters what the service reports,
 * CreatePartControl sends the data manager's existing selection through the same listener, and the
 * destructor unregisters it. The data storage is a single shared pointer that views read afresh on
 * each call, so a later SetWorkbenchDataStorage shows at their next GetDataStorage.
 */
#include "qvexoabstractview.h"

#include "veltraiworkbenchwindow.h"
#include "vexodatanodeselection.h"

namespace vexo
{
  IRenderWindowPart::~IRenderWindowPart() = default;

  DataNodeSelection::~DataNodeSelection() = default;

  namespace
  {
    DataStorage::Pointer &WorkbenchDataStorage()
    {
      // Constructed on first use, so callers don't depend on the initialisation order of other
      // statics.
      static DataStorage::Pointer storage;
      return storage;
    }
  } // namespace

  void SetWorkbenchDataStorage(DataStorage *storage) { WorkbenchDataStorage() = storage; }

  DataStorage::Pointer GetWorkbenchDataStorage() { return WorkbenchDataStorage(); }
} // namespace vexo

namespace
{
  veltra::ISelectionService *SelectionServiceOf(const veltra::IViewSite::Pointer &site)
  {
    if (site.IsNull())
      return nullptr;
    const veltra::IWorkbenchWindow::Pointer window = site->GetWorkbenchWindow();
    return window.IsNotNull() ? window->GetSelectionService() : nullptr;
  }
} // namespace

/** Passes other parts' data-node selections to the view. */
class QvexoAbstractView::SelectionListener : public veltra::ISelectionListener
{
public:
  explicit SelectionListener(QvexoAbstractView *view) : m_View(view) {}

  void SelectionChanged(const veltra::IWorkbenchPart::Pointer &part, const veltra::ISelection::ConstPointer &selection) override
  {
    if (part == m_View)
      return;
    const auto nodes = selection.Cast<const vexo::DataNodeSelection>();
    // Other kinds of selection stop here; an empty node selection still passes, so the view can
    // react to a deselection.
    if (nodes.IsNotNull())
      m_View->OnSelectionChanged(part, nodes->GetSelectedNodes());
  }

private:
  // Not owning: the view owns this listener and so outlives it.
  QvexoAbstractView *m_View;
};

QvexoAbstractView::QvexoAbstractView() : m_SelectionListener(std::make_unique<SelectionListener>(this)) {}

QvexoAbstractView::~QvexoAbstractView()
{
  // The service was given a plain pointer, so it must drop it before the listener is destroyed
  // with the view.
  if (veltra::ISelectionService *service = this->GetSelectionService())
    service->RemoveSelectionListener(m_SelectionListener.get());
}

void QvexoAbstractView::Init(veltra::IViewSite::Pointer site)
{
  // Runs before the base class takes the new site, so a repeated Init leaves no registration with
  // the earlier window.
  if (veltra::ISelectionService *service = this->GetSelectionService())
    service->RemoveSelectionListener(m_SelectionListener.get());
  QtViewPart::Init(site);
  if (veltra::ISelectionService *service = SelectionServiceOf(site))
    service->AddSelectionListener(m_SelectionListener.get());
}

void QvexoAbstractView::CreatePartControl(QWidget *parent)
{
  QtViewPart::CreatePartControl(parent);
  const veltra::IViewSite::Pointer site = this->GetViewSite();
  veltra::ISelectionService *service = SelectionServiceOf(site);
  // A non-null service implies a non-null site and window, which the calls below rely on.
  if (service == nullptr || site->GetId() == QLatin1String(vexo::DataManagerViewId))
    return;
  const veltra::IWorkbenchPart::Pointer dataManager = site->GetWorkbenchWindow()->FindView(QString::fromLatin1(vexo::DataManagerViewId));
  const veltra::ISelection::ConstPointer selection = service->GetSelection(QString::fromLatin1(vexo::DataManagerViewId));
  if (dataManager.IsNotNull() && selection.IsNotNull())
    m_SelectionListener->SelectionChanged(dataManager, selection);
}

void QvexoAbstractView::OnSelectionChanged(veltra::IWorkbenchPart::Pointer, const QList<vexo::DataNode::Pointer> &) {}

vexo::DataStorage::Pointer QvexoAbstractView::GetDataStorage() const { return vexo::GetWorkbenchDataStorage(); }

vexo::IRenderWindowPart *QvexoAbstractView::GetRenderWindowPart() const { return nullptr; }

veltra::ISelectionService *QvexoAbstractView::GetSelectionService() const { return SelectionServiceOf(this->GetViewSite()); }
