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
 *  Removing the selected node leaves nothing selected. A long name does not widen the box: it asks
 *  for the room of MinimumShownCharacters characters and shows the selected name shortened in the
 *  middle to the width its layout gives it; the box's tooltip and each item's carry the whole name.
 *  GUI thread only. */
class VEXOQTWIDGETS_EXPORT QvexoDataStorageComboBox : public QComboBox
{
  Q_OBJECT

public:
  /** The characters the box's size hint leaves room for, whatever the names. */
  static constexpr int MinimumShownCharacters = 16;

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

protected:
  /** As QComboBox's, with the selected name shortened in the middle to the box's text field. */
  void paintEvent(QPaintEvent *event) override;

private:
  void NodeAdded(const vexo::DataNode *node);
  void NodeRemoved(const vexo::DataNode *node);
  void UpdateNames();
  /** Lists `node` last, its name as text and tooltip. */
  void AddItem(const vexo::DataNode *node);

  vexo::DataStorage::Pointer m_DataStorage;
  vexo::NodePredicateBase::ConstPointer m_Predicate;
  bool m_AutoSelectNewNodes;
  std::vector<vexo::DataNode::Pointer> m_Nodes;
  std::vector<unsigned long> m_ObserverTags;
};

#endif
