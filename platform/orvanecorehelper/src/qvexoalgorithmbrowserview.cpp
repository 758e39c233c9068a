/*
 * Lists the registration algorithms found in the default and additional folders, and publishes the
 * user's pick to the workbench. The additional folders live in a static list that is read when a
 * view builds its controls, so later changes do not reach a view already built. Building the view
 * scans the folders once and fills the tree; from then on, selection changes drive the profile and
 * the published selection.
 */
#include "qvexoalgorithmbrowserview.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>


#include "qvexoalgorithmprofileviewer.h"
#include "veltraextensiontype.h"
#include "vexoorvalgorithminfoselection.h"
#include "vexoorvanecorehelper.h"

namespace vexo
{
  ORVAlgorithmInfoSelection::~ORVAlgorithmInfoSelection() = default;

  namespace
  {
    // A function-local static is constructed on first use, so it does not depend on the
    // initialization order of other translation units.
    std::vector<std::string> &AdditionalFolders()
    {
      static std::vector<std::string> folders;
      return folders;
    }
  } // namespace

  // Replaces the earlier list instead of adding to it; an empty vector leaves just the default
  // folders.
  void SetAdditionalAlgorithmFolders(const std::vector<std::string> &folders) { AdditionalFolders() = folders; }

  std::vector<std::string> GetAlgorithmFolders()
  {
    std::vector<std::string> folders = orv::deployment::getDefaultAlgorithmFolders();
    folders.insert(folders.end(), AdditionalFolders().begin(), AdditionalFolders().end());
    return folders;
  }

  void OrvaneCoreHelperActivator::start(ctkPluginContext *)
  {
    // The registered name comes from the Qt meta-object, so renaming the class changes it too.
    veltra::ExtensionType::registerType(QvexoAlgorithmBrowserView::staticMetaObject.className(), veltra::ExtensionDestructor,
                                        veltra::ExtensionConstructor<QvexoAlgorithmBrowserView>);
  }

  void OrvaneCoreHelperActivator::stop(ctkPluginContext *) {}
} // namespace vexo

QvexoAlgorithmBrowserView::QvexoAlgorithmBrowserView() = default;

QvexoAlgorithmBrowserView::~QvexoAlgorithmBrowserView() = default;

void QvexoAlgorithmBrowserView::SetFocus()
{
  // The tree does not exist until CreateQtPartControl() has run; before that a focus request does
  // nothing.
  if (m_AlgorithmList != nullptr)
    m_AlgorithmList->setFocus();
}

void QvexoAlgorithmBrowserView::CreateQtPartControl(QWidget *parent)
{
  // Given parent, the layout installs itself on it. The widgets are children of parent, which
  // deletes them, so the members are non-owning pointers.
  auto *layout = new QVBoxLayout(parent);
  m_Folders = new QLabel(parent);
  m_Folders->setObjectName(QStringLiteral("m_Folders"));
  m_Folders->setWordWrap(true);
  // Keeps Qt from interpreting markup characters in a folder name as rich text.
  m_Folders->setTextFormat(Qt::PlainText);
  layout->addWidget(m_Folders);
  m_AlgorithmList = new QTreeWidget(parent);
  m_AlgorithmList->setObjectName(QStringLiteral("m_AlgorithmList"));
  m_AlgorithmList->setHeaderLabels({tr("Algorithm"), tr("Library")});
  m_AlgorithmList->setRootIsDecorated(false);
  m_AlgorithmList->setSelectionMode(QAbstractItemView::SingleSelection);
  m_AlgorithmList->header()->setStretchLastSection(true);
  // Stretch 2 here against 1 for the profile shares spare height about two to one; the label has
  // no stretch.
  layout->addWidget(m_AlgorithmList, 2);
  m_Profile = new QvexoAlgorithmProfileViewer(parent);
  m_Profile->setObjectName(QStringLiteral("m_AlgorithmProfile"));
  layout->addWidget(m_Profile, 1);

  const std::vector<std::string> folders = vexo::GetAlgorithmFolders();
  QStringList shown;
  auto browser = orv::deployment::DLLDirectoryBrowser::New();
  for (const std::string &folder : folders)
  {
    browser->addDLLSearchLocation(folder);
    shown.append(QString::fromStdString(folder));
  }
  m_Folders->setText(tr("Algorithms found in: %1").arg(shown.join(QStringLiteral(", "))));
  // Runs after every folder has been added, so one scan covers them all, and before the results
  // are read.
  browser->update();
  for (const orv::deployment::DLLInfo::Pointer &info : browser->getLibraryInfos())
  {
    // One entry per row, in row order: OnPickChanged() uses the row as index into m_Infos. Sorting
    // or filtering just one of the two would pair a row with another algorithm.
    m_Infos.emplace_back(info.GetPointer());
    auto *item = new QTreeWidgetItem(m_AlgorithmList, {QString::fromStdString(info->getAlgorithmUID().getName()),
                                                       QString::fromStdString(info->getLibraryFilePath())});
    item->setToolTip(1, item->text(1));
  }
  m_AlgorithmList->resizeColumnToContents(0);
  // Connected last, so the handler runs only once the tree and m_Infos are complete.
  connect(m_AlgorithmList, &QTreeWidget::itemSelectionChanged, this, &QvexoAlgorithmBrowserView::OnPickChanged);
}

void QvexoAlgorithmBrowserView::OnPickChanged()
{
  vexo::ORVAlgorithmInfoSelection::AlgorithmInfoVectorType picked;
  for (int row = 0; row < m_AlgorithmList->topLevelItemCount(); ++row)
    if (m_AlgorithmList->topLevelItem(row)->isSelected())
      picked.push_back(m_Infos[static_cast<std::size_t>(row)]);
  // Single selection leaves at most one entry in picked, so front() is the whole pick; without one
  // the profile receives null.
  m_Profile->updateInfo(picked.empty() ? nullptr : picked.front().GetPointer());
  // Without a selection service the profile still follows the pick, but nothing is published.
  if (veltra::ISelectionService *service = this->GetSelectionService())
    service->Publish(veltra::IWorkbenchPart::Pointer(this), veltra::ISelection::ConstPointer(new vexo::ORVAlgorithmInfoSelection(picked)));
}
