#include "qvexodatastoragecombobox.h"

#include <QAbstractItemView>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>

QvexoDataStorageComboBox::QvexoDataStorageComboBox(vexo::DataStorage *dataStorage,
                                                   const vexo::NodePredicateBase *predicate,
                                                   QWidget *parent,
                                                   bool autoSelectNewNodes)
  : QComboBox(parent), m_DataStorage(dataStorage), m_Predicate(predicate), m_AutoSelectNewNodes(autoSelectNewNodes)
{
  // The box's width follows its layout, not its longest name, which would push a view wider than
  // its dock or under a scroll bar.
  this->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  this->setMinimumContentsLength(MinimumShownCharacters);
  this->view()->setTextElideMode(Qt::ElideMiddle);
  connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { this->setToolTip(this->currentText()); });
  if (m_DataStorage.IsNull())
    return;
  const vexo::DataStorage::SetOfObjects::ConstPointer listed = m_DataStorage->GetSubset(m_Predicate);
  for (const vexo::DataNode::Pointer &node : *listed)
    this->AddItem(node);
  this->setCurrentIndex(m_Nodes.empty() ? -1 : 0);
  m_ObserverTags.push_back(m_DataStorage->AddObserver(vexo::NodeAddedEvent(), [this](const itk::EventObject &event) {
    this->NodeAdded(static_cast<const vexo::NodeAddedEvent &>(event).GetNode());
  }));
  m_ObserverTags.push_back(m_DataStorage->AddObserver(vexo::NodeRemovedEvent(), [this](const itk::EventObject &event) {
    this->NodeRemoved(static_cast<const vexo::NodeRemovedEvent &>(event).GetNode());
  }));
  // Names may change with the nodes: the storage's Modified() tells.
  m_ObserverTags.push_back(m_DataStorage->AddObserver(itk::ModifiedEvent(), [this](const itk::EventObject &) { this->UpdateNames(); }));
}

QvexoDataStorageComboBox::~QvexoDataStorageComboBox()
{
  if (m_DataStorage.IsNotNull())
    for (unsigned long tag : m_ObserverTags)
      m_DataStorage->RemoveObserver(tag);
}

vexo::DataNode::Pointer QvexoDataStorageComboBox::GetSelectedNode() const
{
  const int index = this->currentIndex();
  return index >= 0 && static_cast<std::size_t>(index) < m_Nodes.size() ? m_Nodes[index] : nullptr;
}

void QvexoDataStorageComboBox::NodeAdded(const vexo::DataNode *node)
{
  if (node == nullptr || (m_Predicate.IsNotNull() && !m_Predicate->CheckNode(node)))
    return;
  const int selected = this->currentIndex();
  this->AddItem(node);
  // QComboBox selects the first item put into an empty box; a new node is listed, not selected.
  this->setCurrentIndex(m_AutoSelectNewNodes ? this->count() - 1 : selected);
}

void QvexoDataStorageComboBox::NodeRemoved(const vexo::DataNode *node)
{
  const auto found = std::find(m_Nodes.begin(), m_Nodes.end(), node);
  if (found == m_Nodes.end())
    return;
  const int index = static_cast<int>(found - m_Nodes.begin());
  const int selected = this->currentIndex();
  m_Nodes.erase(found);
  this->removeItem(index);
  // Removing the selected node clears the selection instead of moving it to another node.
  this->setCurrentIndex(selected == index ? -1 : selected > index ? selected - 1 : selected);
}

void QvexoDataStorageComboBox::UpdateNames()
{
  for (std::size_t i = 0; i < m_Nodes.size(); ++i)
  {
    const QString name = QString::fromStdString(m_Nodes[i]->GetName());
    if (this->itemText(static_cast<int>(i)) != name)
    {
      this->setItemText(static_cast<int>(i), name);
      this->setItemData(static_cast<int>(i), name, Qt::ToolTipRole);
    }
  }
  this->setToolTip(this->currentText());
}

void QvexoDataStorageComboBox::AddItem(const vexo::DataNode *node)
{
  m_Nodes.push_back(const_cast<vexo::DataNode *>(node));
  const QString name = QString::fromStdString(node->GetName());
  this->addItem(name);
  this->setItemData(this->count() - 1, name, Qt::ToolTipRole);
}

void QvexoDataStorageComboBox::paintEvent(QPaintEvent *)
{
  QStylePainter painter(this);
  painter.setPen(this->palette().color(QPalette::Text));
  QStyleOptionComboBox option;
  this->initStyleOption(&option);
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  // The style draws the label into the text field less a pixel on each side, clipped, not elided.
  const QRect field = this->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  option.currentText = option.fontMetrics.elidedText(option.currentText, Qt::ElideMiddle, field.width() - 2);
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
