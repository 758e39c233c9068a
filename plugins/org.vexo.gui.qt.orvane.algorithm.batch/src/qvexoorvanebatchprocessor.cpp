/*
 * Runs a batch of image registrations from a workbench view: several moving images are registered
 * to one target, one job at a time, with an algorithm loaded at run time from a library. The
 * current node selection is split into target and moving nodes, and the start button freezes that
 * choice in m_RunInput. StartNextJob puts one job on the thread pool, and its Finished signal
 * brings on the next until the list is used up and FinishRun frees the controls. Results arrive
 * through blocking queued signals and become data nodes on the view's thread, with an optional
 * mapping job for each. Slot bodies run inside Guarded, which turns exceptions into log lines.
 */
#include "qvexoorvanebatchprocessor.h"

#include <itkMacro.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QThreadPool>

#include <algorithm>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string>

#include "orvalgorithmfacets.h"
#include "orvconvert.h"
#include "qvexomappingjob.h"
#include "qvexoregistrationjob.h"
#include "quolog.h"
#include "vexocoreimage.h"
#include "vexoorvalgorithminfoselection.h"
#include "vexoorvanecorehelper.h"
#include "vexoregistrationhelper.h"
#include "vexoresultnodegenerator.h"
#include "vexostatusbar.h"
#include "vexouidhelper.h"

namespace
{
  using namespace vexo::orvanebatch;

  /** How long the closing view waits between two sweeps of the posted calls. */
  constexpr int CloseWaitMilliseconds = 10;

  /** A count as a progress bar value: beyond int it stays at int's largest. */
  int ProgressValue(unsigned long value)
  {
    // The comparison is made in unsigned long and the value is narrowed only afterwards. With a
    // 32-bit int, 3000000000 gives 2147483647, where a plain cast could come out negative.
    return static_cast<int>(std::min<unsigned long>(value, static_cast<unsigned long>(std::numeric_limits<int>::max())));
  }

  // Names go into labels and log lines that are read as rich text, so a less-than sign in a name
  // must not open a tag.
  QString Escaped(const std::string &text) { return QString::fromStdString(text).toHtmlEscaped(); }
} // namespace

QvexoOrvaneBatchProcessor::QvexoOrvaneBatchProcessor()
{
  // The queued signals of the jobs carry these types.
  vexo::RegisterOrvaneJobMetaTypes();
}

QvexoOrvaneBatchProcessor::~QvexoOrvaneBatchProcessor()
{
  // This has to come first: jobs still under way use the algorithm and post calls to this object,
  // and both are taken apart below.
  this->StopJobs();
  if (veltra::ISelectionService *service = this->GetSelectionService())
    if (m_SelectionListener != nullptr)
      service->RemoveSelectionListener(m_SelectionListener.get());
  // In reverse declaration order: the algorithm goes before the library that holds its code.
  m_RunInput = RunInput();
  m_MovingNodes.clear();
  m_TargetNode = nullptr;
  m_CurrentSelection.clear();
  m_SelectedAlgorithmInfo = nullptr;
  m_LoadedAlgorithm = nullptr;
  m_LoadedDLLHandle = nullptr;
  m_SelectionListener.reset();
}

// Returns only when the tracker counts no unfinished job. The view's thread runs no event loop in
// here, so calls that the workers post are not delivered; they have to be thrown away instead.
void QvexoOrvaneBatchProcessor::StopJobs()
{
  m_JobTracker->Close();
  // The cast gives null both when no algorithm is loaded and when the algorithm lacks the stop
  // facet; the loop then just waits for the jobs to end by themselves.
  auto *stoppable = dynamic_cast<orv::algorithm::facet::StoppableAlgorithmInterface *>(m_LoadedAlgorithm.GetPointer());
  // A worker that waits in a blocking result call is freed by dropping the call: waiting alone
  // would wait for it forever. A queued job may start its algorithm only now: ask again each round.
  while (m_JobTracker->GetUnfinishedCount() > 0)
  {
    if (stoppable != nullptr && stoppable->isStoppable())
      stoppable->stopAlgorithm();
    // Deleting a posted blocking call releases the worker that waits on it, as if the slot had
    // returned.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    m_JobTracker->WaitForJobs(CloseWaitMilliseconds);
  }
  // A job may have posted between the last sweep and its end. Those calls are removed too, so none
  // is left for a view that is being destroyed.
  QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
}

void QvexoOrvaneBatchProcessor::SetFocus() {}

// Qt does not support exceptions that leave a slot, so the slots pass their bodies through here. A
// failure ends the body where it was thrown and is then reported through Error; state that the
// body had changed by then stays changed, which is why the run's slots clean up before they
// rethrow.
template <class Work>
void QvexoOrvaneBatchProcessor::Guarded(Work &&work)
{
  QString failure;
  try
  {
    work();
    return;
  }
  catch (const itk::ExceptionObject &error)
  {
    // itk::ExceptionObject derives from std::exception, so this handler must stand before the next
    // one. GetDescription gives the bare message, while what() would add the file and line.
    failure = QString::fromStdString(error.GetDescription());
  }
  catch (const std::exception &error)
  {
    failure = QString::fromStdString(error.what());
  }
  catch (...)
  {
    failure = QString::fromLatin1(UnknownSlotErrorText);
  }
  this->Error(failure);
}

// Builds the widgets before anything else, since every later step touches m_Controls. The update
// calls then bring the fresh widgets in line with the members, and the selection is read last
// because its outcome may be written to the log widget.
void QvexoOrvaneBatchProcessor::CreateQtPartControl(QWidget *parent)
{
  m_Controls.setupUi(parent);
  m_Parent = parent;
  // On a tool-box page a label draws in the button text colour; the name labels' green is their
  // window text colour.
  for (QLabel *label : {m_Controls.m_lbLoadedAlgorithmName, m_Controls.m_lbSelectedAlgorithm, m_Controls.m_lbTargetName})
    label->setForegroundRole(QPalette::WindowText);

  veltra::ISelectionService *service = this->GetSelectionService();
  // A listener made before is unregistered before it goes.
  if (m_SelectionListener != nullptr && service != nullptr)
    service->RemoveSelectionListener(m_SelectionListener.get());
  // The adapter points back to this view, and the service is handed only a raw pointer to it. The
  // view owns it and must unregister it before replacing or freeing it.
  m_SelectionListener =
    std::make_unique<veltra::SelectionChangedAdapter<QvexoOrvaneBatchProcessor>>(this, &QvexoOrvaneBatchProcessor::OnAnySelectionChanged);
  if (service != nullptr)
    service->AddSelectionListener(m_SelectionListener.get());

  this->CreateConnections();
  m_Controls.m_pbLoadSelected->setEnabled(m_CanLoadAlgorithm);
  this->UpdateInputState();
  this->UpdateProgressLimits();
  this->UpdateControlStates();

  // The listener reports only later changes, so a pick already made in the algorithm browser is
  // fetched here. Without a service the selection is null and counts as no new pick.
  const veltra::ISelection::ConstPointer selection =
    service != nullptr ? service->GetSelection(QString::fromLatin1(vexo::AlgorithmBrowserViewId)) : veltra::ISelection::ConstPointer();
  this->HandleAlgorithmSelection(selection);
}

// The SIGNAL and SLOT texts are matched at run time: a renamed slot still compiles but is no
// longer called.
void QvexoOrvaneBatchProcessor::CreateConnections()
{
  m_Controls.m_tabs->setCurrentIndex(0);
  connect(m_Controls.m_pbLoadSelected, SIGNAL(clicked()), this, SLOT(OnLoadAlgorithmButtonPushed()));
  connect(m_Controls.m_pbLockTarget, SIGNAL(clicked()), this, SLOT(OnLockTargetButtonPushed()));
  connect(m_Controls.m_pbLockMoving, SIGNAL(clicked()), this, SLOT(OnLockMovingButtonPushed()));
  connect(m_Controls.m_pbStartReg, SIGNAL(clicked()), this, SLOT(OnStartRegBtnPushed()));
}

// Hears selection changes from the workbench's other parts and skips null selections and the
// view's own. Selections of another kind pass through here and are sorted out by the cast in
// HandleAlgorithmSelection.
void QvexoOrvaneBatchProcessor::OnAnySelectionChanged(const veltra::IWorkbenchPart::Pointer &sourcepart,
                                                      const veltra::ISelection::ConstPointer &selection)
{
  this->Guarded([&] {
    if (selection.IsNull() || sourcepart == this)
      return;
    this->HandleAlgorithmSelection(selection);
  });
}

void QvexoOrvaneBatchProcessor::HandleAlgorithmSelection(const veltra::ISelection::ConstPointer &selection)
{
  // Null for a selection that is not an algorithm pick. In that case, and for an empty pick, the
  // earlier algorithm stays selected; of several picked ones only the first counts.
  const auto picked = selection.Cast<const vexo::ORVAlgorithmInfoSelection>();
  if (picked.IsNotNull() && !picked->GetSelectedAlgorithmInfo().empty())
    m_SelectedAlgorithmInfo = picked->GetSelectedAlgorithmInfo().front();
  this->OnSelectedAlgorithmChanged();
}

// Only displays the pick; the library is opened when the load button is pushed. Null here means
// that nothing has been picked so far.
void QvexoOrvaneBatchProcessor::OnSelectedAlgorithmChanged()
{
  this->Guarded([&] {
    if (m_SelectedAlgorithmInfo.IsNull())
    {
      this->Error(QString::fromLatin1(NoAlgorithmSelectedText));
      return;
    }
    m_Controls.m_teAlgorithmDetails->updateInfo(m_SelectedAlgorithmInfo);
    m_Controls.m_lbSelectedAlgorithm->setText(Escaped(m_SelectedAlgorithmInfo->getAlgorithmUID().getName()));
    // Kept as a member so that CreateQtPartControl and the load slot can put the button back into
    // the same state.
    m_CanLoadAlgorithm = true;
    m_Controls.m_pbLoadSelected->setEnabled(true);
  });
}

// Works on local pointers until an algorithm instance exists, so a failure at any earlier step
// leaves the loaded algorithm and its handle as they were.
void QvexoOrvaneBatchProcessor::OnLoadAlgorithmButtonPushed()
{
  this->Guarded([&] {
    // Held for the duration: a pick in the browser meanwhile does not pull it away.
    const orv::deployment::DLLInfo::ConstPointer info = m_SelectedAlgorithmInfo;
    if (info.IsNull())
    {
      this->Error(QString::fromLatin1(NoAlgorithmToLoadText));
      return;
    }
    // A library that cannot be opened throws: the previous algorithm and handle stay.
    const orv::deployment::DLLHandle::Pointer handle = orv::deployment::openDeploymentDLL(info->getLibraryFilePath());
    const orv::algorithm::RegistrationAlgorithmBase::Pointer algorithm = orv::deployment::getRegistrationAlgorithm(handle);
    // On this return the local handle is dropped, and the members have not been touched yet.
    if (algorithm.IsNull())
    {
      this->Error(QString::fromLatin1(CannotLoadAlgorithmText));
      return;
    }
    // The old algorithm goes before the old library.
    m_LoadedAlgorithm = algorithm;
    m_LoadedDLLHandle = handle;
    m_Controls.m_AlgoConfigurator->setAlgorithm(m_LoadedAlgorithm);
    // The order matters: the target check needs the new algorithm's dimension and sets
    // m_ValidInput, which UpdateControlStates reads for the start button.
    this->UpdateInputState();
    this->UpdateControlStates();
    this->UpdateProgressLimits();
    m_Controls.m_tabs->setCurrentIndex(1);
    m_Controls.m_pbLoadSelected->setEnabled(m_CanLoadAlgorithm);
  });
}

// During a run the selection is only remembered; FinishRun evaluates it through UpdateInputState.
void QvexoOrvaneBatchProcessor::OnSelectionChanged(veltra::IWorkbenchPart::Pointer, const QList<vexo::DataNode::Pointer> &nodes)
{
  this->Guarded([&] {
    m_CurrentSelection = nodes;
    if (!m_Working)
    {
      this->UpdateInputState();
      this->UpdateControlStates();
    }
  });
}

// Splits the selected images in selection order: the first becomes the target and the rest become
// the moving images. With A, B and C selected and nothing locked, A is the target and B and C are
// moving. With the target locked, A, B and C are all moving.
void QvexoOrvaneBatchProcessor::UpdateInputState()
{
  QList<vexo::DataNode::Pointer> images;
  // Empty nodes and nodes whose data is not an image are left out, so they neither take the
  // target's place nor show up in the moving list.
  for (const vexo::DataNode::Pointer &node : m_CurrentSelection)
    if (node.IsNotNull() && dynamic_cast<vexo::Image *>(node->GetData()) != nullptr)
      images.append(node);

  bool validTarget = false;
  // While locked, m_TargetNode keeps its node and nothing is taken from images, so the first
  // selected image goes to the moving list.
  if (m_Controls.m_pbLockTarget->isChecked())
    validTarget = true;
  else
  {
    const vexo::DataNode::Pointer candidate = images.isEmpty() ? vexo::DataNode::Pointer() : images.takeFirst();
    if (candidate.IsNotNull())
    {
      const auto *image = dynamic_cast<const vexo::Image *>(candidate->GetData());
      // Without a loaded algorithm there is no dimension to compare and the candidate is accepted;
      // loading one calls this method again. For an algorithm with 3 target dimensions, a 2D image
      // gets the text ending in 3D needed.
      if (m_LoadedAlgorithm.IsNotNull() && image->GetDimension() != m_LoadedAlgorithm->getTargetDimensions())
        m_Controls.m_lbTargetName->setText(QStringLiteral("<font color='red'>wrong image dimension. ") +
                                           QString::number(m_LoadedAlgorithm->getTargetDimensions()) + QStringLiteral("D needed</font>"));
      else
      {
        m_Controls.m_lbTargetName->setText(Escaped(candidate->GetName()));
        validTarget = true;
      }
    }
    m_TargetNode = candidate;
  }
  if (m_TargetNode.IsNull())
    m_Controls.m_lbTargetName->setText(QStringLiteral("<font color='red'>") + QLatin1String(NoDataSelectedText) + QStringLiteral("</font>"));

  bool validMoving = false;
  if (m_Controls.m_pbLockMoving->isChecked())
    validMoving = true;
  else
  {
    m_MovingNodes = images;
    m_Controls.m_listMovingNames->clear();
    for (const vexo::DataNode::Pointer &node : m_MovingNodes)
      m_Controls.m_listMovingNames->addItem(QString::fromStdString(node->GetName()));
    validMoving = !m_MovingNodes.isEmpty();
  }
  if (m_MovingNodes.isEmpty())
    m_Controls.m_listMovingNames->addItem(QString::fromLatin1(NoDataSelectedText));

  // A lock button can be pushed only when its side holds something, so a lock does not freeze an
  // empty choice.
  m_Controls.m_pbLockMoving->setEnabled(!m_MovingNodes.isEmpty());
  m_Controls.m_pbLockTarget->setEnabled(m_TargetNode.IsNotNull());
  // UpdateControlStates reads this flag, so callers run it after this method.
  m_ValidInput = validMoving && validTarget;
}

// Fits the three bars to the loaded algorithm and rewinds them. The facets are optional: without
// the iterative one the iteration bar is hidden, and without the multi-resolution one the level
// bar counts a single level.
void QvexoOrvaneBatchProcessor::UpdateProgressLimits()
{
  using namespace orv::algorithm::facet;
  const auto *iterative = dynamic_cast<const IterativeAlgorithmInterface *>(m_LoadedAlgorithm.GetPointer());
  const auto *multiRes = dynamic_cast<const MultiResRegistrationAlgorithmInterface *>(m_LoadedAlgorithm.GetPointer());
  m_Controls.m_progBarIteration->setVisible(iterative != nullptr);
  m_Controls.m_lbProgBarIteration->setVisible(iterative != nullptr);
  if (iterative != nullptr)
  {
    QString format = QStringLiteral("%p% (%v/%m)");
    // A maximum of 0 turns the bar into a busy indicator that takes any value, so an algorithm
    // without a known limit shows only its bare count. With a limit of 200, iteration 50 reads 25%
    // (50/200).
    int maximum = 0;
    if (iterative->hasMaxIterationCount())
      maximum = ProgressValue(iterative->getMaxIterations());
    else
      format = QStringLiteral("%v");
    m_Controls.m_progBarIteration->setMaximum(maximum);
    m_Controls.m_progBarIteration->setFormat(format);
  }
  m_Controls.m_progBarLevel->setMaximum(multiRes != nullptr ? ProgressValue(multiRes->getResolutionLevels()) : 1);
  // During a run the frozen list counts, because the selection may change meanwhile; otherwise the
  // bar shows what the next run would have.
  m_Controls.m_progBarJob->setMaximum(m_Working ? m_RunInput.movingNodes.size() : m_MovingNodes.size());
  m_Controls.m_progBarJob->reset();
  m_Controls.m_progBarIteration->reset();
  m_Controls.m_progBarLevel->reset();
}

// Derives the enabled states from m_Working, m_LoadedAlgorithm and m_ValidInput alone, so it can
// be called after any change to them. The execution page stays enabled during a run, with only the
// start button and the job name switched off.
void QvexoOrvaneBatchProcessor::UpdateControlStates()
{
  m_Controls.m_pageSelection->setEnabled(!m_Working);
  m_Controls.m_leRegJobName->setEnabled(!m_Working);
  m_Controls.m_pbStartReg->setEnabled(false);
  if (m_LoadedAlgorithm.IsNotNull())
  {
    m_Controls.m_pageSettings->setEnabled(!m_Working);
    m_Controls.m_pageExecution->setEnabled(true);
    m_Controls.m_pbStartReg->setEnabled(m_ValidInput && !m_Working);
    m_Controls.m_lbLoadedAlgorithmName->setText(Escaped(m_LoadedAlgorithm->getUID().toStr()));
  }
  else
  {
    m_Controls.m_pageSettings->setEnabled(false);
    m_Controls.m_pageExecution->setEnabled(false);
    m_Controls.m_lbLoadedAlgorithmName->setText(QString::fromLatin1(NoAlgorithmLoadedText));
  }
  // Left alone during a run, since StartNextJob reads the field again for every job and the jobs
  // are to share one prefix.
  if (!m_Working)
    m_Controls.m_leRegJobName->setText(this->MakeDefaultJobName());
}

// Starts one above the number of registration nodes in the storage and counts on until the name is
// free. With two such nodes it tries 3 first, and 4 if a node already has the name with 3. Without
// a storage the result is the name with 1.
QString QvexoOrvaneBatchProcessor::MakeDefaultJobName() const
{
  const vexo::DataStorage::Pointer storage = this->GetDataStorage();
  unsigned int count = 0;
  if (storage.IsNotNull())
  {
    const vexo::DataStorage::SetOfObjects::ConstPointer all = storage->GetAll();
    for (const vexo::DataNode::Pointer &node : *all)
      if (vexo::VEXORegistrationHelper::IsRegNode(node))
        ++count;
  }
  std::string name;
  do
  {
    ++count;
    name = DefaultJobNamePrefix + orv::core::convert::toStr(count);
  } while (storage.IsNotNull() && storage->GetNamedNode(name) != nullptr);
  return QString::fromStdString(name);
}

void QvexoOrvaneBatchProcessor::Error(const QString &message)
{
  // The status bar takes a char string, and Latin-1 conversion replaces characters it cannot hold.
  // The log stream and the view's log get the full text.
  vexo::StatusBar::GetInstance()->DisplayErrorText(message.toLatin1().constData());
  quolog::PseudoStream(quolog::Error, __FILE__, __LINE__, "QvexoOrvaneBatchProcessor::Error") << message.toStdString();
  this->AppendLog(QStringLiteral("<font color='red'><b>") + message.toHtmlEscaped() + QStringLiteral("</b></font>"));
}

void QvexoOrvaneBatchProcessor::AppendLog(const QString &html)
{
  // Every line is markup (its texts escaped), also one without tags, which append() would take
  // as plain text and so show its escapes.
  QTextCursor cursor(m_Controls.m_teLog->document());
  cursor.movePosition(QTextCursor::End);
  // The new block starts with default formats, so colour or bold from the previous line does not
  // run on. An empty document already has its first block, and another would leave a blank line on
  // top.
  if (!m_Controls.m_teLog->document()->isEmpty())
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
  cursor.insertHtml(html);
}

void QvexoOrvaneBatchProcessor::OnLockTargetButtonPushed()
{
  this->Guarded([&] {
    // A click arrives after the button has changed, so isChecked tells the new state. Locking
    // deselects the node, which leaves the selection free for the moving images; unlocking skips
    // this and lets UpdateInputState choose a target from the selection again.
    if (m_Controls.m_pbLockTarget->isChecked() && m_TargetNode.IsNotNull())
    {
      m_TargetNode->SetSelected(false);
      if (const vexo::DataStorage::Pointer storage = this->GetDataStorage())
        storage->Modified();
    }
    this->UpdateInputState();
    this->UpdateControlStates();
  });
}

void QvexoOrvaneBatchProcessor::OnLockMovingButtonPushed()
{
  this->Guarded([&] {
    if (m_Controls.m_pbLockMoving->isChecked() && !m_MovingNodes.isEmpty())
    {
      // The lock is already on at this point, so a selection change set off by SetSelected does
      // not make UpdateInputState reassign the list that this loop walks over.
      for (const vexo::DataNode::Pointer &node : m_MovingNodes)
        node->SetSelected(false);
      if (const vexo::DataStorage::Pointer storage = this->GetDataStorage())
        storage->Modified();
    }
    this->UpdateInputState();
    this->UpdateControlStates();
  });
}

// Only passes the request on to the algorithm. m_Working and m_RunInput are not touched here; they
// change when the job's signals arrive.
void QvexoOrvaneBatchProcessor::OnStopRegBtnPushed()
{
  this->Guarded([&] {
    auto *stoppable = dynamic_cast<orv::algorithm::facet::StoppableAlgorithmInterface *>(m_LoadedAlgorithm.GetPointer());
    if (stoppable != nullptr && stoppable->isStoppable())
      stoppable->stopAlgorithm();
  });
}

// Takes the choice over into m_RunInput, locks the controls and starts the first job; the
// remaining jobs are started from OnRegJobFinished.
void QvexoOrvaneBatchProcessor::OnStartRegBtnPushed()
{
  this->Guarded([&] {
    if (m_Working || m_LoadedAlgorithm.IsNull() || !m_ValidInput || m_TargetNode.IsNull() || m_MovingNodes.isEmpty())
      return;
    // The run works on what is chosen now; later locks and selections are for the next run.
    RunInput input;
    input.targetNode = m_TargetNode;
    input.targetData = m_TargetNode->GetData();
    for (const vexo::DataNode::Pointer &node : m_MovingNodes)
    {
      input.movingNodes.append(node);
      // The data is held beside its node, so a node that gets other data during the run does not
      // change what is registered.
      input.movingData.append(node->GetData());
    }
    // One node without data refuses the whole run. This happens before m_Working is set, so there
    // is nothing to undo.
    if (input.targetData.IsNull() ||
        std::any_of(input.movingData.begin(), input.movingData.end(), [](const vexo::BaseData::Pointer &data) { return data.IsNull(); }))
      return;
    m_RunInput = input;

    // Set before the two updates because both read it: the job bar then takes its maximum from
    // m_RunInput and the controls are locked.
    m_Working = true;
    this->UpdateProgressLimits();
    this->UpdateControlStates();
    if (m_Controls.m_checkClearLog->isChecked())
      m_Controls.m_teLog->clear();
    m_NextJobIndex = 0;
    bool started = false;
    try
    {
      started = this->StartNextJob();
    }
    catch (...)
    {
      // No job is under way that could send Finished, so without this the controls would stay
      // locked. The rethrow leaves the report to Guarded.
      this->FinishRun();
      throw;
    }
    // The list is not empty here, so false means that a connection failed, which Connect has
    // already logged.
    if (!started)
      this->FinishRun();
  });
}

bool QvexoOrvaneBatchProcessor::Connect(const QObject *sender, const char *signal, const char *slot, Qt::ConnectionType type)
{
  if (QObject::connect(sender, signal, this, slot, type))
    return true;
  // signal is the SIGNAL() text: a code digit, then the signature.
  this->Error(QString::fromLatin1(ConnectionFailedText) + QString::fromLatin1(signal + 1));
  return false;
}

// Starts the job at m_NextJobIndex and returns true, or returns false when the list is used up or
// a signal could not be connected; both callers end the run on false. With three moving nodes,
// indices 0, 1 and 2 start jobs and the fourth call stops at 3.
bool QvexoOrvaneBatchProcessor::StartNextJob()
{
  if (m_NextJobIndex >= m_RunInput.movingNodes.size())
    return false;
  const vexo::DataNode::Pointer movingNode = m_RunInput.movingNodes[m_NextJobIndex];
  const vexo::BaseData::Pointer movingData = m_RunInput.movingData[m_NextJobIndex];

  // Owned here until the pool takes over, so the early return below or an exception deletes the
  // job.
  auto job = std::make_unique<QvexoRegistrationJob>(m_LoadedAlgorithm.GetPointer());
  job->m_spTargetData = m_RunInput.targetData;
  job->m_spMovingData = movingData;
  job->m_TargetDataUID = vexo::EnsureUID(m_RunInput.targetData);
  job->m_MovingDataUID = vexo::EnsureUID(movingData);
  // The moving node's name tells the jobs of one run apart: prefix Job and node CT give Job CT.
  job->m_JobName = m_Controls.m_leRegJobName->text().toStdString() + " " + movingNode->GetName();
  job->m_StoreReg = m_Controls.m_checkStoreReg->isChecked();
  job->setAutoDelete(true);
  // Lets StopJobs count this job and wait for it.
  job->SetTracker(m_JobTracker);

  const QvexoRegistrationJob *sender = job.get();
  // The job emits from a pool thread, so the automatic connections are queued and the worker goes
  // on at once. The two result signals block instead: they carry a raw pointer to the job, which
  // must stay alive until the slot is done. Emitted from the view's own thread they would
  // deadlock. The chain stops at the first failure, so only one error is logged.
  const bool connected =
    this->Connect(sender, SIGNAL(Error(QString)), SLOT(OnRegJobError(QString)), Qt::AutoConnection) &&
    this->Connect(sender, SIGNAL(Finished()), SLOT(OnRegJobFinished()), Qt::AutoConnection) &&
    this->Connect(sender, SIGNAL(RegResultIsAvailable(vexo::ORVRegistrationWrapper::Pointer, const QvexoRegistrationJob *)),
                  SLOT(OnRegResultIsAvailable(vexo::ORVRegistrationWrapper::Pointer, const QvexoRegistrationJob *)),
                  Qt::BlockingQueuedConnection) &&
    this->Connect(sender, SIGNAL(MapResultNodeIsAvailable(vexo::BaseData::Pointer, const QvexoMappingJob *)),
                  SLOT(OnMapResultIsAvailable(vexo::BaseData::Pointer, const QvexoMappingJob *)), Qt::BlockingQueuedConnection) &&
    this->Connect(sender, SIGNAL(AlgorithmInfo(QString)), SLOT(OnAlgorithmInfo(QString)), Qt::AutoConnection) &&
    this->Connect(sender, SIGNAL(AlgorithmStatusChanged(QString)), SLOT(OnAlgorithmStatusChanged(QString)), Qt::AutoConnection) &&
    this->Connect(sender, SIGNAL(AlgorithmIterated(QString, bool, unsigned long)),
                  SLOT(OnAlgorithmIterated(QString, bool, unsigned long)), Qt::AutoConnection) &&
    this->Connect(sender, SIGNAL(LevelChanged(QString, bool, unsigned long)), SLOT(OnLevelChanged(QString, bool, unsigned long)),
                  Qt::AutoConnection);
  if (!connected)
    return false;

  // From here the pool owns the job and deletes it after it has run, so neither job nor sender may
  // be used any more.
  QThreadPool::globalInstance()->start(job.release(), 0);
  ++m_NextJobIndex;
  return true;
}

// Ends a run, whether it was completed or could not go on. m_Working goes first because the
// updates below read it; they then take up the selection made during the run, unlock the controls
// and rewind the bars. Clearing m_RunInput lets go of the nodes and data held for the run.
void QvexoOrvaneBatchProcessor::FinishRun()
{
  m_Working = false;
  m_RunInput = RunInput();
  this->RequestRenderUpdate();
  this->UpdateInputState();
  this->UpdateControlStates();
  this->UpdateProgressLimits();
}

void QvexoOrvaneBatchProcessor::RequestRenderUpdate()
{
  if (vexo::IRenderWindowPart *renderWindows = this->GetRenderWindowPart())
    renderWindows->RequestUpdate();
}

// Only logs. Whether another job follows is decided in OnRegJobFinished alone.
void QvexoOrvaneBatchProcessor::OnRegJobError(QString err)
{
  this->Guarded([&] { this->Error(err); });
}

void QvexoOrvaneBatchProcessor::OnRegJobFinished()
{
  this->Guarded([&] {
    // A signal that comes in after the run has ended finds an empty list and must not finish the
    // run a second time.
    if (!m_Working)
      return;
    bool started = false;
    try
    {
      started = this->StartNextJob();
    }
    catch (...)
    {
      this->FinishRun();
      throw;
    }
    if (started)
    {
      this->AppendLog(QStringLiteral("<p/><b><font color='purple'>Commencing new registration job...</font></b><p/>"));
      // The index has already moved on, so this is the number of jobs started: when the second of
      // three starts, the bar goes to 2.
      m_Controls.m_progBarJob->setValue(m_NextJobIndex);
    }
    else
      this->FinishRun();
  });
}

// Runs while the registration worker waits in its blocking call, so pRegJob is valid only until
// this slot returns. Everything the mapping job needs is therefore handed over to it here.
void QvexoOrvaneBatchProcessor::OnRegResultIsAvailable(vexo::ORVRegistrationWrapper::Pointer spResultRegistration,
                                                       const QvexoRegistrationJob *pRegJob)
{
  this->Guarded([&] {
    const std::string algorithmUID = pRegJob->GetLoadedAlgorithm()->getUID().toStr();
    const vexo::DataNode::Pointer regNode = vexo::generateRegistrationResultNode(
      pRegJob->m_JobName, spResultRegistration, algorithmUID, pRegJob->m_MovingDataUID, pRegJob->m_TargetDataUID);
    // Storing and mapping are independent: the node is made in either case, and the mapping job
    // can use it even if it is never added to the storage.
    if (pRegJob->m_StoreReg)
    {
      this->AppendLog(QStringLiteral("<b><font color='blue'> Storing registration object in data manager ... </font></b>"));
      this->GetDataStorage()->Add(regNode);
      this->RequestRenderUpdate();
    }
    if (!m_Controls.m_checkMapEntity->isChecked())
      return;

    auto job = std::make_unique<QvexoMappingJob>();
    job->m_MappedName = pRegJob->m_JobName + MappedNameSuffix;
    job->m_spRegNode = regNode;
    job->m_spInputData = pRegJob->m_spMovingData;
    job->m_InputDataUID = pRegJob->m_MovingDataUID;
    // The mapping gets a clone of the target's geometry, so later changes to the target do not
    // reach into a running job. Clone returns the general ITK base type, hence the cast.
    const itk::LightObject::Pointer geometry = pRegJob->m_spTargetData->GetGeometry(0)->Clone();
    job->m_spRefGeometry = dynamic_cast<const vexo::BaseGeometry *>(geometry.GetPointer());
    job->m_doGeometryRefinement = false;
    job->m_allowUndefPixels = true;
    job->m_paddingValue = PaddingValue;
    job->m_allowUnregPixels = true;
    job->m_errorValue = ErrorValue;
    job->m_InterpolatorType = vexo::ImageMappingInterpolator::Linear;
    job->m_InterpolatorLabel = InterpolatorLabel;
    job->setAutoDelete(true);
    // The same tracker as for registrations, so StopJobs waits for mapping jobs as well.
    job->SetTracker(m_JobTracker);

    const QvexoMappingJob *sender = job.get();
    const bool connected =
      this->Connect(sender, SIGNAL(Error(QString)), SLOT(OnMapJobError(QString)), Qt::AutoConnection) &&
      this->Connect(sender, SIGNAL(MapResultIsAvailable(vexo::BaseData::Pointer, const QvexoMappingJob *)),
                    SLOT(OnMapResultIsAvailable(vexo::BaseData::Pointer, const QvexoMappingJob *)), Qt::BlockingQueuedConnection) &&
      this->Connect(sender, SIGNAL(AlgorithmInfo(QString)), SLOT(OnAlgorithmInfo(QString)), Qt::AutoConnection);
    if (!connected)
      return;
    this->AppendLog(QStringLiteral("<b><font color='blue'>Started mapping input data...</font></b>"));
    // The batch does not wait for this job: the next registration may run beside it, and the run
    // may be over before the mapped result arrives.
    QThreadPool::globalInstance()->start(job.release(), 0);
  });
}

void QvexoOrvaneBatchProcessor::OnMapJobError(QString err)
{
  this->Guarded([&] { this->Error(err); });
}

// Serves both the mapping jobs and the registration job's own mapped-result signal. It uses
// nothing from m_RunInput and does not ask for m_Working, because a result may come after the run
// has ended. The worker is blocked meanwhile, which keeps job valid.
void QvexoOrvaneBatchProcessor::OnMapResultIsAvailable(vexo::BaseData::Pointer spMappedData, const QvexoMappingJob *job)
{
  this->Guarded([&] {
    this->AppendLog(QStringLiteral("<b><font color='blue'>Mapped entity stored. Name: ") + Escaped(job->m_MappedName) +
                    QStringLiteral("</font></b>"));
    // May be null; the node is then made with an empty registration UID.
    const orv::core::RegistrationBase *registration = job->GetRegistration();
    const std::string registrationUID = registration != nullptr ? registration->getRegistrationUID() : std::string();
    const vexo::DataNode::Pointer mappedNode = vexo::generateMappedResultNode(
      job->m_MappedName, spMappedData, registrationUID, job->m_InputDataUID, job->m_doGeometryRefinement, job->m_InterpolatorLabel);
    this->GetDataStorage()->Add(mappedNode);
    this->RequestRenderUpdate();
  });
}

// Without an iteration count the bar stays where it is, but the text is logged all the same.
void QvexoOrvaneBatchProcessor::OnAlgorithmIterated(QString info, bool hasIterationCount, unsigned long currentIteration)
{
  this->Guarded([&] {
    if (hasIterationCount)
      m_Controls.m_progBarIteration->setValue(ProgressValue(currentIteration));
    this->AppendLog(info.toHtmlEscaped());
  });
}

void QvexoOrvaneBatchProcessor::OnLevelChanged(QString info, bool hasLevelCount, unsigned long currentLevel)
{
  // Values outside the bar's range are ignored by Qt, so the maximum set in UpdateProgressLimits
  // decides which levels show.
  this->Guarded([&] {
    if (hasLevelCount)
      m_Controls.m_progBarLevel->setValue(ProgressValue(currentLevel));
    this->AppendLog(QStringLiteral("<b><font color='green'>") + info.toHtmlEscaped() + QStringLiteral("</font></b>"));
  });
}

void QvexoOrvaneBatchProcessor::OnAlgorithmStatusChanged(QString info)
{
  this->Guarded([&] { this->AppendLog(QStringLiteral("<b><font color='blue'>") + info.toHtmlEscaped() + QStringLiteral(" </font></b>")); });
}

// Registration and mapping jobs both send here, so their lines can alternate in the log.
void QvexoOrvaneBatchProcessor::OnAlgorithmInfo(QString info)
{
  this->Guarded([&] { this->AppendLog(QStringLiteral("<font color='gray'><i>") + info.toHtmlEscaped() + QStringLiteral("</i></font>")); });
}
