#ifndef QVEXODATAMANAGERVIEW_H
#define QVEXODATAMANAGERVIEW_H

#include <QHash>
#include <QList>

#include "VexoWorkbenchExport.h"
#include "qvexoabstractview.h"

class QTreeWidget;
class QTreeWidgetItem;

/** The data manager ("org.vexo.views.datamanager"): the data storage's nodes as a tree, each node
 *  under the node it was derived from. Selecting nodes sets their "selected" flags and publishes
 *  them, in the order they were selected, as a vexo::DataNodeSelection. When the storage is
 *  modified the tree is read again, the selection from the nodes' flags, and a changed selection
 *  is published: a view that deselects a node and calls the storage's Modified() drops it. */
class VEXOWORKBENCH_EXPORT QvexoDataManagerView : public QvexoAbstractView
{
  Q_OBJECT

public:
  QvexoDataManagerView();
  ~QvexoDataManagerView() override;

  void SetFocus() override;

protected:
  void CreateQtPartControl(QWidget *parent) override;

private:
  void Refresh();
  void AddItem(vexo::DataNode *node, QTreeWidgetItem *parent);
  void TreeSelectionChanged();
  /** The selected nodes: those still selected in their earlier order, then the new ones in the
   *  tree's order. */
  QList<vexo::DataNode::Pointer> OrderedSelection() const;
  void Publish();

  QTreeWidget *m_Tree = nullptr;
  vexo::DataStorage::Pointer m_Storage;
  unsigned long m_ObserverTag = 0;
  QHash<QTreeWidgetItem *, vexo::DataNode *> m_Items;
  QList<vexo::DataNode::Pointer> m_Selected;
  bool m_Updating = false;
};

#endif
