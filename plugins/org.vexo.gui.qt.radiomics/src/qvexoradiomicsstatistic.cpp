#include "qvexoradiomicsstatistic.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QScrollBar>
#include <QSet>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <vector>

#include "qvexogifconfigurationpanel.h"
#include "qvexoradiomicsviewcommon.h"
#include "radiomicsfeatureclasses.h"
#include "ui_QvexoRadiomicsStatisticViewControls.h"
#include "vexolabelsetimage.h"
#include "vexonodepredicatedatatype.h"

namespace
{
  /** A name cell: its tooltip shows the whole name when the column elides it. */
  QTableWidgetItem *NameItem(const QString &name)
  {
    auto *item = new QTableWidgetItem(name);
    item->setToolTip(name);
    return item;
  }

  /** Widths that show the table without a horizontal scroll bar: the image and mask names up to a
   *  quarter of the viewport each, the values as wide as the widest, the feature names the rest; no
   *  column narrower than its header. Names beyond their width are elided in the middle. */
  void FitColumns(QTableWidget *table)
  {
    QHeaderView *header = table->horizontalHeader();
    // The row count just changed: the vertical header's width, and so the viewport's, follows now.
    table->doItemsLayout();
    const QSize room = table->maximumViewportSize();
    int width = room.width();
    if (table->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && table->verticalHeader()->length() > room.height())
      width -= table->verticalScrollBar()->sizeHint().width();

    // A cell needs what the table's delegate measures and the grid line. Each text is measured
    // once, and no further than the limit: the names repeat, and long ones reach it at once.
    const int grid = table->showGrid() ? 1 : 0;
    const auto fit = [&](int column, int limit) {
      int needed = 0;
      QSet<QString> measured;
      for (int row = 0; row < table->rowCount() && needed < limit; ++row)
      {
        const QTableWidgetItem *item = table->item(row, column);
        if (item == nullptr || measured.contains(item->text()))
          continue;
        measured.insert(item->text());
        needed = std::max(needed, table->sizeHintForIndex(table->model()->index(row, column)).width() + grid);
      }
      return std::max(header->sectionSizeHint(column), std::min(needed, limit));
    };
    const int image = fit(0, width / 4);
    const int mask = fit(1, width / 4);
    const int values = fit(3, std::numeric_limits<int>::max());
    header->resizeSection(0, image);
    header->resizeSection(1, mask);
    header->resizeSection(2, fit(2, width - image - mask - values));
    header->resizeSection(3, values);
  }
} // namespace

QvexoRadiomicsStatistic::QvexoRadiomicsStatistic() = default;

QvexoRadiomicsStatistic::~QvexoRadiomicsStatistic() { delete m_Controls; }

void QvexoRadiomicsStatistic::SetFocus() {}

void QvexoRadiomicsStatistic::OnSelectionChanged(veltra::IWorkbenchPart::Pointer, const QList<vexo::DataNode::Pointer> &) {}

void QvexoRadiomicsStatistic::CreateQtPartControl(QWidget *parent)
{
  if (m_Controls != nullptr)
    return;
  const std::vector<vexo::AbstractGlobalImageFeature::Pointer> features = vexo::radiomics::FeatureClasses();

  m_Controls = new Ui::QvexoRadiomicsStatisticViewControls;
  m_Controls->setupUi(parent);
  for (const auto &feature : features)
    m_Controls->verticalLayout_3->addWidget(new vexoUI::GIFConfigurationPanel(parent, feature));

  vexo::DataStorage *storage = this->GetDataStorage();
  vexo::radiomics::AddInput(m_Controls->m_InputImageGroup, QStringLiteral("Image: "), storage,
                            vexo::TNodePredicateDataType<vexo::Image>::New());
  vexo::radiomics::AddInput(m_Controls->m_InputImageGroup, QStringLiteral("Mask: "), storage,
                            vexo::TNodePredicateDataType<vexo::LabelSetImage>::New());
  this->CreateConnections();
  // The panels keep the feature objects.
}

void QvexoRadiomicsStatistic::CreateConnections()
{
  if (m_Controls == nullptr)
    return;
  connect(m_Controls->buttonExecute, &QAbstractButton::clicked, this, &QvexoRadiomicsStatistic::executeButtonPressed);
  connect(m_Controls->buttonExecuteAndAppend, &QAbstractButton::clicked, this, &QvexoRadiomicsStatistic::executeAndAppendButtonPressed);
  connect(m_Controls->buttonTableToClipboard, &QAbstractButton::clicked, this, &QvexoRadiomicsStatistic::copyToClipboardButtonPressed);
}

ParameterMap QvexoRadiomicsStatistic::GenerateParameters()
{
  using vexo::radiomics::NarrowToFloat;
  const Ui::QvexoRadiomicsStatisticViewControls &c = *m_Controls;
  ParameterMap parameter;
  if (c.m_SetMinimumIntensity->isChecked())
    parameter[vexo::GlobalMinimumIntensityKey] = us::Any(NarrowToFloat(c.m_ParamMinimumIntensity->value()));
  if (c.m_SetMaximumIntensity->isChecked())
    parameter[vexo::GlobalMaximumIntensityKey] = us::Any(NarrowToFloat(c.m_ParamMaximumIntensity->value()));
  if (c.m_SetNumberOfBins->isChecked())
    parameter[vexo::GlobalBinsKey] = us::Any(c.m_ParamBins->value());
  if (c.m_SetBinSize->isChecked())
    parameter[vexo::GlobalBinsizeKey] = us::Any(NarrowToFloat(c.m_ParamBinSize->value()));
  if (c.m_SetIgnoreBinSize->isChecked())
    parameter[vexo::GlobalIgnoreMaskKey] = us::Any(c.m_ParamIgnoreMask->isChecked());
  if (c.m_SetEncodeParameterInName->isChecked())
    parameter["encode-parameter-in-name"] = us::Any(c.m_ParamEncodeName->isChecked());
  if (c.m_SetDirectionParameter->isChecked())
    parameter["direction"] = us::Any(c.m_ParamDirection->value());
  if (c.m_SetSliceWiseParameter->isChecked())
    parameter["slice-wise"] = us::Any(c.m_ParamSliceWise->value());
  return parameter;
}

bool QvexoRadiomicsStatistic::Execute()
{
  std::vector<vexo::DataNode::Pointer> nodes;
  std::vector<vexo::Image::Pointer> images;
  if (!vexo::radiomics::SelectedImages(m_Controls->m_InputImageGroup, 2, nodes, images))
    return false;
  const QString imageName = QString::fromStdString(nodes[0]->GetName());
  const QString maskName = QString::fromStdString(nodes[1]->GetName());

  vexo::FeatureValueList features;
  QLayout *panels = m_Controls->verticalLayout_3;
  for (int i = 0; i < panels->count(); ++i)
  {
    const ParameterMap parameter = this->GenerateParameters();
    if (auto *panel = qobject_cast<vexoUI::GIFConfigurationPanel *>(panels->itemAt(i)->widget()))
      panel->CalculateFeaturesUsingParameters(images[0], images[1], parameter, features);
  }

  QTableWidget *table = m_Controls->m_ResultTable;
  table->setRowCount(static_cast<int>(features.size()));
  for (int row = 0; row < table->rowCount(); ++row)
  {
    const auto &feature = features[static_cast<std::size_t>(row)];
    table->setItem(row, 0, NameItem(imageName));
    table->setItem(row, 1, NameItem(maskName));
    table->setItem(row, 2, NameItem(QString::fromStdString(feature.first)));
    table->setItem(row, 3, new QTableWidgetItem(QString::number(feature.second, 'g', 6)));
  }
  return true;
}

void QvexoRadiomicsStatistic::executeButtonPressed()
{
  vexo::radiomics::RunReported([this] {
    if (this->Execute())
      FitColumns(m_Controls->m_ResultTable);
  });
}

void QvexoRadiomicsStatistic::executeAndAppendButtonPressed()
{
  QTableWidget *table = m_Controls->m_ResultTable;
  using Row = std::array<std::unique_ptr<QTableWidgetItem>, 4>;
  std::vector<Row> kept(static_cast<std::size_t>(table->rowCount()));
  for (int row = 0; row < table->rowCount(); ++row)
    for (int column = 0; column < 4; ++column)
      if (const QTableWidgetItem *item = table->item(row, column))
        kept[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].reset(item->clone());

  bool filled = false;
  vexo::radiomics::RunReported([&] { filled = this->Execute(); });
  // After a message or an exception the table still holds the earlier rows: nothing is added.
  if (!filled)
    return;
  const int first = table->rowCount();
  table->setRowCount(first + static_cast<int>(kept.size()));
  for (std::size_t k = 0; k < kept.size(); ++k)
    for (int column = 0; column < 4; ++column)
      if (kept[k][static_cast<std::size_t>(column)])
        table->setItem(first + static_cast<int>(k), column, kept[k][static_cast<std::size_t>(column)].release());
  FitColumns(table);
}

void QvexoRadiomicsStatistic::copyToClipboardButtonPressed()
{
  const QTableWidget *table = m_Controls->m_ResultTable;
  QString text;
  for (int row = 0; row < table->rowCount(); ++row)
  {
    for (int column = 0; column < 4; ++column)
    {
      if (column > 0)
        text += QLatin1Char(';');
      if (const QTableWidgetItem *item = table->item(row, column))
        text += item->text();
    }
    text += QLatin1Char('\n');
  }
  QApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

// The meta-object code in this file, not in a translation unit of its own.
#include "moc_qvexoradiomicsstatistic.cpp"
