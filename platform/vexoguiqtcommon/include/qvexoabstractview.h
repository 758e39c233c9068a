#ifndef QVEXOABSTRACTVIEW_H
#define QVEXOABSTRACTVIEW_H

#include <QList>

#include <memory>

#include "VexoGuiQtCommonExport.h"
#include "veltraselection.h"
#include "veltraworkbenchpart.h"
#include "vexodatanode.h"
#include "vexodatastorage.h"

namespace vexo
{
  /** What a view of the render windows offers the other views; this workbench has none. */
  class VEXOGUIQTCOMMON_EXPORT IRenderWindowPart
  {
  public:
    virtual ~IRenderWindowPart();
    /** Asks every render window to draw again. */
    virtual void RequestUpdate() = 0;
  };

  /** The view id of the data manager, whose node selection the views hear of. */
  constexpr const char *DataManagerViewId = "org.vexo.views.datamanager";

  /** The data storage the views of the application work on. The application sets it before it
   *  opens views and clears it when it ends. GUI thread only. */
  VEXOGUIQTCOMMON_EXPORT void SetWorkbenchDataStorage(DataStorage *storage);
  VEXOGUIQTCOMMON_EXPORT DataStorage::Pointer GetWorkbenchDataStorage();
} // namespace vexo

/** Base of the toolkit's views: a Qt view part with the application's data storage that hears of
 *  the data nodes other parts select (the data manager). A view builds its widgets in
 *  CreateQtPartControl and gives the focus in SetFocus. */
class VEXOGUIQTCOMMON_EXPORT QvexoAbstractView : public veltra::QtViewPart
{
  Q_OBJECT

public:
  QvexoAbstractView();
  /** Stops listening to the selection service. */
  ~QvexoAbstractView() override;

  /** Starts listening to the selection service of the site's window. */
  void Init(veltra::IViewSite::Pointer site) override;
  /** CreateQtPartControl, then OnSelectionChanged with the data manager's current selection, when
   *  it has one. */
  void CreatePartControl(QWidget *parent) override;

protected:
  /** The data nodes another part selected (a vexo::DataNodeSelection), with that part; never the
   *  view's own selections. Does nothing unless overridden. */
  virtual void OnSelectionChanged(veltra::IWorkbenchPart::Pointer source, const QList<vexo::DataNode::Pointer> &nodes);

  /** The application's data storage; null when the application has set none. */
  vexo::DataStorage::Pointer GetDataStorage() const;
  /** The view of the render windows; null: this workbench has none. */
  vexo::IRenderWindowPart *GetRenderWindowPart() const;
  /** The selection service of the window that shows the view; null before Init. */
  veltra::ISelectionService *GetSelectionService() const;

private:
  class SelectionListener;
  std::unique_ptr<SelectionListener> m_SelectionListener;
};

#endif
