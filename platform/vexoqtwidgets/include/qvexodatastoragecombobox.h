#ifndef QVEXODATASTORAGECOMBOBOX_H
#define QVEXODATASTORAGECOMBOBOX_H

#include <QComboBox>

#include <vector>

#include "VexoQtWidgetsExport.h"
#include "vexodatastorage.h"
#include "vexonodepredicatebase.h"

/** A selector of the data storage's nodes that a predicate accepts, listed by name in the order
 *  they were added. The nodes present at construction are listed and the first is selected; later
 *  nodes are listed without changing the selection, unless new nodes are selected automatically.
 *  Removing the selected node leaves nothing selected. GUI thread only. */
class VEXOQTWIDGETS_EXPORT QvexoDataStorageComboBox : public QComboBox
{
  Q_OBJECT

public:
  /** Lists the nodes of `dataStorage` that `predicate` accepts (every node when it is null); both
   *  are shared, not copied. */
  QvexoDataStorageComboBox(vexo::DataStorage *dataStorage,
                           const vexo::NodePredicateBase *predicate,
                           QWidget *parent = nullptr,
                           bool autoSelectNewNodes = false);
  ~QvexoDataStorageComboBox() override;

  /** The selected node; null when nothing is selected. */
  vexo::DataNode::Pointer GetSelectedNode() const;
  /** The listed nodes, in the order shown. */
  std::vector<vexo::DataNode::Pointer> GetNodes() const { return m_Nodes; }

private:
  void NodeAdded(const vexo::DataNode *node);
  void NodeRemoved(const vexo::DataNode *node);
  void UpdateNames();

  vexo::DataStorage::Pointer m_DataStorage;
  vexo::NodePredicateBase::ConstPointer m_Predicate;
  bool m_AutoSelectNewNodes;
  std::vector<vexo::DataNode::Pointer> m_Nodes;
  std::vector<unsigned long> m_ObserverTags;
};

#endif
