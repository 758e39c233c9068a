/*
 * Builds the view from its designer form plus two data storage selectors, and turns button clicks
 * and selection changes into a stored node, clipboard text or label text. CreateQtPartControl adds
 * the selectors to the input group's layout, and the button handlers find them again by position
 * through Selector, so the order of the added widgets matters. Focus and selection calls check
 * m_Controls because it stays null until the form is built.
 */
#include "qvexotestview.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>

#include "qvexodatastoragecombobox.h"
#include "ui_QvexoTestViewControls.h"
#include "vexocoreimage.h"
#include "vexolabelsetimage.h"
#include "vexonodepredicatedatatype.h"

namespace
{
  constexpr const char *MissingInputText = "Please specify the images that shlould be used.";

  /** The selector of the j-th input of the input group: layout item 2j + 1. */
  QvexoDataStorageComboBox *Selector(QLayout *group, int input)
  {
    // Each input adds a label and then its selector: the image (0) sits at item 1, the mask (1) at
    // item 3. This holds only while the form's group starts out empty.
    QLayoutItem *item = group->itemAt(2 * input + 1);
    return item != nullptr ? dynamic_cast<QvexoDataStorageComboBox *>(item->widget()) : nullptr;
  }

  QString NameOf(const vexo::DataNode::Pointer &node)
  {
    return node.IsNotNull() ? QString::fromStdString(node->GetName()) : QString();
  }
} // namespace

QvexoTestView::QvexoTestView() = default;

// Frees only the form object; the widgets that setupUi made belong to their Qt parent.
QvexoTestView::~QvexoTestView() { delete m_Controls; }

void QvexoTestView::SetFocus()
{
  if (m_Controls != nullptr)
    m_Controls->m_StoreButton->setFocus();
}

void QvexoTestView::CreateQtPartControl(QWidget *parent)
{
  // Counted before the early return, so the property also shows repeated calls, which build
  // nothing.
  ++m_CreateCalls;
  if (m_Controls != nullptr)
    return;
  m_Controls = new Ui::QvexoTestViewControls;
  m_Controls->setupUi(parent);
  auto *imageSelector = new QvexoDataStorageComboBox(this->GetDataStorage(), vexo::TNodePredicateDataType<vexo::Image>::New());
  imageSelector->setObjectName(QStringLiteral("m_ImageSelector"));
  auto *maskSelector = new QvexoDataStorageComboBox(this->GetDataStorage(), vexo::TNodePredicateDataType<vexo::LabelSetImage>::New());
  maskSelector->setObjectName(QStringLiteral("m_MaskSelector"));
  m_Controls->m_InputImageGroup->addWidget(new QLabel(tr("Image: ")));
  m_Controls->m_InputImageGroup->addWidget(imageSelector);
  m_Controls->m_InputImageGroup->addWidget(new QLabel(tr("Mask: ")));
  m_Controls->m_InputImageGroup->addWidget(maskSelector);
  connect(m_Controls->m_StoreButton, &QAbstractButton::clicked, this, &QvexoTestView::StoreButtonPressed);
  connect(m_Controls->m_CopyButton, &QAbstractButton::clicked, this, &QvexoTestView::CopyButtonPressed);
}

void QvexoTestView::OnSelectionChanged(veltra::IWorkbenchPart::Pointer source, const QList<vexo::DataNode::Pointer> &nodes)
{
  m_SelectionSource = source.IsNotNull() && source->GetSite().IsNotNull() ? source->GetSite()->GetId() : QString();
  m_SelectedNodes.clear();
  // A null node adds an empty name, so the list stays as long as the selection.
  for (const vexo::DataNode::Pointer &node : nodes)
    m_SelectedNodes.append(NameOf(node));
  if (m_Controls != nullptr)
    m_Controls->m_SelectionLabel->setText(tr("Data manager selection: %1")
                                            .arg(m_SelectedNodes.isEmpty() ? tr("none") : m_SelectedNodes.join(QStringLiteral(", "))));
}

void QvexoTestView::StoreButtonPressed()
{
  const vexo::DataNode::Pointer imageNode = Selector(m_Controls->m_InputImageGroup, 0)->GetSelectedNode();
  // A node without data is treated like no selection: the message box blocks until closed and
  // nothing is stored.
  if (imageNode.IsNull() || imageNode->GetData() == nullptr)
  {
    QMessageBox box;
    box.setText(QString::fromLatin1(MissingInputText));
    box.exec();
    return;
  }
  auto result = vexo::DataNode::New();
  // An image "ct" with the suffix "-x" gives "ct-x".
  result->SetProperty("name", vexo::StringProperty::New(imageNode->GetName() + m_Controls->m_Suffix->text().toStdString()));
  result->SetData(imageNode->GetData());
  this->GetDataStorage()->Add(result, imageNode);
}

void QvexoTestView::CopyButtonPressed()
{
  // A selector without a node leaves its side empty: "ct;" without a mask, ";" without either.
  const QString image = NameOf(Selector(m_Controls->m_InputImageGroup, 0)->GetSelectedNode());
  const QString mask = NameOf(Selector(m_Controls->m_InputImageGroup, 1)->GetSelectedNode());
  QApplication::clipboard()->setText(image + QLatin1Char(';') + mask);
}
