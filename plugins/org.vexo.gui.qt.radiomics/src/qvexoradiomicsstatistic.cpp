#include "qvexoradiomicsstatistic.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>
#include <array>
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
  constexpr QChar Ellipsis(0x2026);
  /** Between a feature's class prefix (class name, parameters) and its own name. */
  const QLatin1String PrefixEnd("::");

  /** A name cell: its tooltip shows the whole name when the column shortens it. */
  QTableWidgetItem *NameItem(const QString &name)
  {
    auto *item = new QTableWidgetItem(name);
    item->setToolTip(name);
    return item;
  }

  /**
   * A feature name as its column shows it in `room` pixels. Names of one class differ after their
   * prefix (the class name and encoded parameters, up to the last "::"), so the prefix gives way
   * first, from its end: "Volumetric Fe…::Volume (mesh based)"; its start, which tells a slice-wise
   * mean from a variance, stays longest. Where the feature's own name does not fit after an
   * ellipsis, that name is shortened in the middle.
   */
  QString ShownFeatureName(const QString &name, const QFont &font, int room)
  {
    // Measured as the style lays the text out, in fractions of a pixel: whole pixels per piece
    // could add up to a text the style then shortens once more.
    const QFontMetricsF metrics(font);
    if (metrics.horizontalAdvance(name) <= room)
      return name;
    const int split = name.lastIndexOf(PrefixEnd);
    if (split < 0)
      return metrics.elidedText(name, Qt::ElideMiddle, room);
    const QString own = name.mid(split);
    for (qreal prefixRoom = room - metrics.horizontalAdvance(own); prefixRoom >= metrics.horizontalAdvance(Ellipsis); --prefixRoom)
    {
      const QString shown = metrics.elidedText(name.left(split), Qt::ElideRight, prefixRoom) + own;
      if (metrics.horizontalAdvance(shown) <= room)
        return shown;
    }
    const QString marker = Ellipsis + QString(PrefixEnd);
    for (qreal ownRoom = room - metrics.horizontalAdvance(marker); ownRoom >= metrics.horizontalAdvance(Ellipsis); --ownRoom)
    {
      const QString shown = marker + metrics.elidedText(name.mid(split + PrefixEnd.size()), Qt::ElideMiddle, ownRoom);
      if (metrics.horizontalAdvance(shown) <= room)
        return shown;
    }
    return metrics.elidedText(name, Qt::ElideLeft, room);
  }

  /** Draws the feature names as ShownFeatureName shortens them to the room the style gives the text. */
  class FeatureNameDelegate : public QStyledItemDelegate
  {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
      QStyleOptionViewItem item = option;
      this->initStyleOption(&item, index);
      const QWidget *widget = item.widget;
      QStyle *style = widget != nullptr ? widget->style() : QApplication::style();
      // The style lays the text out in its text rectangle less a focus margin on either side.
      const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
      const int room = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget).width() - 2 * margin;
      item.text = ShownFeatureName(item.text, item.font, room);
      style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    }
  };

  /**
   * Keeps the table's columns at widths that show it without a horizontal scroll bar, handed out in
   * this order as far as the cells' width (the table less its row numbers and scroll bar) goes:
   * each column its header's width and Feature Values its widest value; Image Name and Mask Name
   * their longest entry up to a quarter of the cells' width each; Feature Name its longest entry;
   * Image Name and Mask Name the rest of theirs. What a column does not get is shortened as it is
   * drawn. It fits them again whenever the cells' width changes (the view shown, widened or
   * narrowed, the row numbers wider); columns resized by hand keep their widths until then. What
   * the entries need is measured again only after the rows changed, not for each step of a drag.
   */
  class ColumnFitter : public QObject
  {
  public:
    static constexpr const char *Name = "columnFitter";

    explicit ColumnFitter(QTableWidget *table) : QObject(table), m_Table(table)
    {
      this->setObjectName(QLatin1String(Name));
      const QAbstractItemModel *model = table->model();
      const auto changed = [this] { m_Measured = false; };
      connect(model, &QAbstractItemModel::rowsInserted, this, changed);
      connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
      connect(model, &QAbstractItemModel::dataChanged, this, changed);
      connect(model, &QAbstractItemModel::modelReset, this, changed);
      connect(model, &QAbstractItemModel::layoutChanged, this, changed);
      table->viewport()->installEventFilter(this);
    }

    /** The fitter of a table made by CreateQtPartControl. */
    static ColumnFitter *Of(const QTableWidget *table)
    {
      return dynamic_cast<ColumnFitter *>(table->findChild<QObject *>(QLatin1String(Name), Qt::FindDirectChildrenOnly));
    }

    void Fit()
    {
      QTableWidget *table = m_Table;
      if (!m_Measured)
        this->Measure();
      const QSize room = table->maximumViewportSize();
      int width = room.width();
      if (table->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && table->verticalHeader()->length() > room.height())
        width -= table->verticalScrollBar()->sizeHint().width();

      QHeaderView *header = table->horizontalHeader();
      std::array<int, 4> widths{};
      for (int column = 0; column < 4; ++column)
        widths[column] = header->sectionSizeHint(column);
      widths[3] = std::max(widths[3], m_Longest[3]);
      int left = width - (widths[0] + widths[1] + widths[2] + widths[3]);
      const auto grow = [&](int column, int target) {
        const int added = std::clamp(target - widths[column], 0, std::max(left, 0));
        widths[column] += added;
        left -= added;
      };
      grow(0, std::min(m_Longest[0], width / 4));
      grow(1, std::min(m_Longest[1], width / 4));
      grow(2, m_Longest[2]);
      grow(0, m_Longest[0]);
      grow(1, m_Longest[1]);
      for (int column = 0; column < 4; ++column)
        header->resizeSection(column, widths[column]);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
      if (event->type() == QEvent::Resize)
      {
        const auto *resize = static_cast<const QResizeEvent *>(event);
        if (resize->size().width() != resize->oldSize().width())
          this->Fit();
      }
      return false;
    }

  private:
    /** What each column's longest entry needs: what the table's delegate measures and the grid
     *  line; each text once, as the names repeat. */
    void Measure()
    {
      const int grid = m_Table->showGrid() ? 1 : 0;
      m_Longest.fill(0);
      for (int column = 0; column < 4; ++column)
      {
        QSet<QString> measured;
        for (int row = 0; row < m_Table->rowCount(); ++row)
        {
          const QTableWidgetItem *item = m_Table->item(row, column);
          if (item == nullptr || measured.contains(item->text()))
            continue;
          measured.insert(item->text());
          m_Longest[column] = std::max(m_Longest[column], m_Table->sizeHintForIndex(m_Table->model()->index(row, column)).width() + grid);
        }
      }
      m_Measured = true;
    }

    QTableWidget *m_Table;
    std::array<int, 4> m_Longest{};
    bool m_Measured = false;
  };

  /** After Execute or Append: the columns fitted to the new rows, the first row in sight. */
  void ShowNewRows(QTableWidget *table)
  {
    // The row count just changed: the vertical header's width, and so the viewport's, follows now.
    table->doItemsLayout();
    ColumnFitter::Of(table)->Fit();
    table->scrollToTop();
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
  QTableWidget *table = m_Controls->m_ResultTable;
  table->setItemDelegateForColumn(2, new FeatureNameDelegate(table));
  new ColumnFitter(table);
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
      ShowNewRows(m_Controls->m_ResultTable);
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
  ShowNewRows(table);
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
