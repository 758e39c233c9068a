// The two algorithm widgets of the registration views: the profile text and the settings table.

#include "qvexoalgorithmprofileviewer.h"
#include "qvexoalgorithmsettingsconfig.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "orvalgorithmfacets.h"

// Starts with the null text, so the viewer shows a message before a first algorithm is picked.
QvexoAlgorithmProfileViewer::QvexoAlgorithmProfileViewer(QWidget *parent) : QTextBrowser(parent)
{
  // A click on a link leaves the shown profile in place instead of loading the link's target.
  this->setOpenLinks(false);
  this->updateInfo(nullptr);
}

// Replaces the whole text on each call. The four strings go into one arg() call, which fills the
// places in a single pass, so a name that itself contains "%3" is not filled in again.
void QvexoAlgorithmProfileViewer::updateInfo(const orv::deployment::DLLInfo *info)
{
  if (info == nullptr)
  {
    this->setHtml(tr("<i>No algorithm is selected.</i>"));
    return;
  }
  // Names and paths come from the library and the file system: shown as text, never as markup.
  this->setHtml(QStringLiteral("<p><b>%1</b><br/>%2</p><p><b>%3</b><br/>%4</p>")
                  .arg(tr("Algorithm:"), QString::fromStdString(info->getAlgorithmUID().getName()).toHtmlEscaped(), tr("Library:"),
                       QString::fromStdString(info->getLibraryFilePath()).toHtmlEscaped()));
}

// The table starts with no rows and two columns, and has this widget as parent, which deletes it.
QvexoAlgorithmSettingsConfig::QvexoAlgorithmSettingsConfig(QWidget *parent) : QWidget(parent), m_Settings(new QTableWidget(0, 2, this))
{
  m_Settings->setObjectName(QStringLiteral("m_Settings"));
  m_Settings->setHorizontalHeaderLabels({tr("Setting"), tr("Value")});
  m_Settings->horizontalHeader()->setStretchLastSection(true);
  m_Settings->verticalHeader()->hide();
  m_Settings->setEditTriggers(QAbstractItemView::NoEditTriggers);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_Settings);
}

// Shows a snapshot: the values are read once and the pointer is not kept, so later changes of the
// algorithm need another call. Null leaves the table empty.
void QvexoAlgorithmSettingsConfig::setAlgorithm(orv::algorithm::RegistrationAlgorithmBase *algorithm)
{
  m_Settings->setRowCount(0);
  if (algorithm == nullptr)
    return;
  using namespace orv::algorithm::facet;
  QList<QPair<QString, QString>> rows;
  rows.append({tr("Algorithm"), QString::fromStdString(algorithm->getUID().toStr())});
  rows.append({tr("Image dimension"), QString::number(algorithm->getTargetDimensions())});
  // Optional abilities are found by casting to the facet interfaces; a null result means that the
  // algorithm lacks the facet, and the row says so. An iterative algorithm with a maximum of 5
  // shows "5".
  const auto *iterative = dynamic_cast<const IterativeAlgorithmInterface *>(algorithm);
  rows.append({tr("Maximum iterations"), iterative == nullptr                 ? tr("not iterative")
                                         : iterative->hasMaxIterationCount() ? QString::number(iterative->getMaxIterations())
                                                                             : tr("no maximum")});
  const auto *multiRes = dynamic_cast<const MultiResRegistrationAlgorithmInterface *>(algorithm);
  // An algorithm without the facet counts as one level.
  rows.append({tr("Resolution levels"), multiRes != nullptr ? QString::number(multiRes->getResolutionLevels()) : QStringLiteral("1")});
  rows.append({tr("Stoppable"), dynamic_cast<const StoppableAlgorithmInterface *>(algorithm) != nullptr ? tr("yes") : tr("no")});
  // The rows must exist before the items are set, because QTableWidget ignores an item outside its
  // range.
  m_Settings->setRowCount(rows.size());
  for (int row = 0; row < rows.size(); ++row)
  {
    m_Settings->setItem(row, 0, new QTableWidgetItem(rows[row].first));
    m_Settings->setItem(row, 1, new QTableWidgetItem(rows[row].second));
  }
  m_Settings->resizeColumnToContents(0);
}
