#ifndef VEXODATANODESELECTION_H
#define VEXODATANODESELECTION_H

#include <QList>

#include "VexoGuiQtCommonExport.h"
#include "veltraselection.h"
#include "vexodatanode.h"

namespace vexo
{
  /** A selection of data nodes, in the order they were selected: what the data manager publishes. */
  class VEXOGUIQTCOMMON_EXPORT DataNodeSelection : public veltra::ISelection
  {
  public:
    using Pointer = veltra::SmartPointer<DataNodeSelection>;
    using ConstPointer = veltra::SmartPointer<const DataNodeSelection>;

    DataNodeSelection() = default;
    explicit DataNodeSelection(const QList<DataNode::Pointer> &nodes) : m_Nodes(nodes) {}
    ~DataNodeSelection() override;

    QList<DataNode::Pointer> GetSelectedNodes() const { return m_Nodes; }
    bool IsEmpty() const override { return m_Nodes.isEmpty(); }
    int Size() const { return m_Nodes.size(); }

  private:
    QList<DataNode::Pointer> m_Nodes;
  };
} // namespace vexo

#endif
