/*
 * Shows the storage's nodes as a tree and keeps three states in step: the items selected in the
 * tree, the nodes' selected flags and m_Selected, the ordered list that is published. A modified
 * storage rebuilds the tree from the flags, while a selection made in the tree is written back to
 * them. m_Updating keeps these two directions apart, as building the tree changes its selection
 * too. Both end in OrderedSelection and Publish.
 */
#include "qvexodatamanagerview.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <exception>

#include "quolog.h"
#include "veltraiworkbenchwindow.h"
#include "vexodatanodeselection.h"

QvexoDataManagerView::QvexoDataManagerView() = default;

QvexoDataManagerView::~QvexoDataManagerView()
{
  // The observer's lambda holds this, so it must not stay on a storage that outlives the view.
  if (m_Storage.IsNotNull())
    m_Storage->RemoveObserver(m_ObserverTag);
}

void QvexoDataManagerView::CreateQtPartControl(QWidget *parent)
{
  // A second run would add another tree and another observer, whose tag would overwrite the first
  // one's.
  if (m_Tree != nullptr)
    return;
  auto *layout = new QVBoxLayout(parent);
  layout->setContentsMargins(0, 0, 0, 0);
  m_Tree = new QTreeWidget(parent);
  m_Tree->setObjectName(QStringLiteral("m_NodeTreeView"));
  m_Tree->setHeaderHidden(true);
  m_Tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  layout->addWidget(m_Tree);
  connect(m_Tree, &QTreeWidget::itemSelectionChanged, this, &QvexoDataManagerView::TreeSelectionChanged);

  m_Storage = this->GetDataStorage();
  if (m_Storage.IsNotNull())
    m_ObserverTag = m_Storage->AddObserver(itk::ModifiedEvent(), [this](const itk::EventObject &) {
      // Called inside the storage's Add, Remove and Modified: nothing may escape.
      try
      {
        this->Refresh();
      }
      catch (const std::exception &error)
      {
        QUOLOG_ERROR << "The data manager failed to follow the data storage: " << error.what();
      }
    });
  this->Refresh();
}

void QvexoDataManagerView::SetFocus()
{
  if (m_Tree != nullptr)
    m_Tree->setFocus();
}

void QvexoDataManagerView::AddItem(vexo::DataNode *node, QTreeWidgetItem *parent)
{
  auto *item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_Tree);
  const std::string name = node->GetName();
  item->setText(0, name.empty() ? tr("(no name)") : QString::fromStdString(name));
  m_Items.insert(item, node);
  // The item's constructor has already put it into the tree, without which setSelected has no
  // effect.
  item->setSelected(node->IsSelected());
  const vexo::DataStorage::SetOfObjects::ConstPointer children = m_Storage->GetDerivations(node);
  for (const vexo::DataNode::Pointer &child : *children)
    this->AddItem(child, item);
}

void QvexoDataManagerView::Refresh()
{
  if (m_Tree == nullptr)
    return;
  // Clearing and filling the tree emits itemSelectionChanged. Unguarded, TreeSelectionChanged
  // would write the half-built tree's selection over the flags still to be read.
  m_Updating = true;
  m_Tree->clear();
  // clear() has deleted the items, so the keys of m_Items are dangling until this line.
  m_Items.clear();
  if (m_Storage.IsNotNull())
  {
    const vexo::DataStorage::SetOfObjects::ConstPointer all = m_Storage->GetAll();
    for (const vexo::DataNode::Pointer &node : *all)
      if (m_Storage->GetSources(node)->empty())
        this->AddItem(node, nullptr);
  }
  m_Tree->expandAll();
  m_Updating = false;

  const QList<vexo::DataNode::Pointer> selection = this->OrderedSelection();
  if (selection != m_Selected)
  {
    m_Selected = selection;
    this->Publish();
  }
}

QList<vexo::DataNode::Pointer> QvexoDataManagerView::OrderedSelection() const
{
  QList<vexo::DataNode::Pointer> selectedInTree;
  for (QTreeWidgetItemIterator it(m_Tree, QTreeWidgetItemIterator::Selected); *it != nullptr; ++it)
    selectedInTree.append(m_Items.value(*it));
  QList<vexo::DataNode::Pointer> ordered;
  // With m_Selected holding B, A and the tree now selecting A, B, C, the result is B, A, C.
  for (const vexo::DataNode::Pointer &node : m_Selected)
    if (selectedInTree.contains(node))
      ordered.append(node);
  for (const vexo::DataNode::Pointer &node : selectedInTree)
    if (!ordered.contains(node))
      ordered.append(node);
  return ordered;
}

void QvexoDataManagerView::TreeSelectionChanged()
{
  if (m_Updating)
    return;
  m_Selected = this->OrderedSelection();
  if (m_Storage.IsNotNull())
  {
    const vexo::DataStorage::SetOfObjects::ConstPointer all = m_Storage->GetAll();
    // Deselected nodes are written too; otherwise the next Refresh would select them again.
    for (const vexo::DataNode::Pointer &node : *all)
      node->SetSelected(m_Selected.contains(node));
  }
  this->Publish();
}

void QvexoDataManagerView::Publish()
{
  const veltra::IViewSite::Pointer site = this->GetViewSite();
  // Without a site nothing is published, but m_Selected keeps the new selection.
  if (site.IsNull())
    return;
  const veltra::IWorkbenchWindow::Pointer window = site->GetWorkbenchWindow();
  if (window.IsNotNull())
    window->GetSelectionService()->Publish(veltra::IWorkbenchPart::Pointer(this),
                                           veltra::ISelection::ConstPointer(new vexo::DataNodeSelection(m_Selected)));
}
