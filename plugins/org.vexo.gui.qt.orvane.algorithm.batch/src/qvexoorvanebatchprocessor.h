#ifndef QVEXOORVANEBATCHPROCESSOR_H
#define QVEXOORVANEBATCHPROCESSOR_H

#include <QList>
#include <QString>

#include <memory>

#include "orvdeployment.h"
#include "orvregistrationalgorithmbase.h"
#include "qvexoabstractview.h"
#include "qvexojobtracker.h"
#include "ui_OrvaneAdvancedControls.h"
#include "veltraselection.h"
#include "vexobasedata.h"
#include "vexodatanode.h"
#include "vexoorvregistrationwrapper.h"

class QvexoMappingJob;
class QvexoRegistrationJob;

namespace vexo
{
  namespace orvanebatch
  {
    constexpr const char *BatchViewId = "org.vexo.views.orvane.algorithm.batch";

    constexpr const char *NoAlgorithmSelectedText = "No valid algorithm is selected. ABORTING.";
    constexpr const char *NoAlgorithmToLoadText = "No valid algorithm is selected. Cannot load algorithm. ABORTING.";
    constexpr const char *CannotLoadAlgorithmText = "Error. Cannot load selected algorithm.";
    /** Followed by the signal whose connection failed. */
    constexpr const char *ConnectionFailedText = "Error. Cannot connect the job's signal ";
    /** Reported for an exception of no known kind leaving a slot. */
    constexpr const char *UnknownSlotErrorText = "Error. The operation failed for an unknown reason.";

    constexpr const char *NoDataSelectedText = "no data selected!";
    constexpr const char *NoAlgorithmLoadedText = "<font color='red'>no algorithm loaded!</font>";
    constexpr const char *DefaultJobNamePrefix = "Reg #";
    constexpr const char *MappedNameSuffix = " mapped";
    constexpr const char *InterpolatorLabel = "Linear Interpolation";
    constexpr double PaddingValue = 100.0;
    constexpr double ErrorValue = 200.0;
  } // namespace orvanebatch
} // namespace vexo

/** The view "Orvane Registration Batch Processing": registers a batch of moving images onto one
 *  target image with the algorithm picked in the algorithm browser and loaded here, one
 *  registration job after the other on Qt's global thread pool; each registration becomes a node
 *  (stored on request) and, on request, a mapping job maps the moving image onto the target's
 *  grid into a new node. All of its state belongs to the GUI thread; the jobs report through queued
 *  signals, the results through blocking ones.
 *
 *  Start takes the target, the moving nodes and their data as they are then: locks and
 *  selections changed during a run apply to the next one. Closing the view during a run stops a
 *  stoppable algorithm, lets no job deliver anything more and waits until every job has left its
 *  run() before the algorithm and its library are let go. */
class QvexoOrvaneBatchProcessor : public QvexoAbstractView
{
  Q_OBJECT

public:
  QvexoOrvaneBatchProcessor();
  ~QvexoOrvaneBatchProcessor() override;

  void CreateQtPartControl(QWidget *parent) override;
  void SetFocus() override;

protected:
  void OnSelectionChanged(veltra::IWorkbenchPart::Pointer source, const QList<vexo::DataNode::Pointer> &nodes) override;

protected slots:
  virtual void CreateConnections();
  void OnLoadAlgorithmButtonPushed();
  void OnSelectedAlgorithmChanged();
  void OnLockMovingButtonPushed();
  void OnLockTargetButtonPushed();
  void OnStartRegBtnPushed();
  void OnStopRegBtnPushed();
  void OnRegJobError(QString err);
  void OnRegResultIsAvailable(vexo::ORVRegistrationWrapper::Pointer spResultRegistration, const QvexoRegistrationJob *pRegJob);
  void OnRegJobFinished();
  void OnMapJobError(QString err);
  void OnMapResultIsAvailable(vexo::BaseData::Pointer spMappedData, const QvexoMappingJob *job);
  void OnAlgorithmIterated(QString info, bool hasIterationCount, unsigned long currentIteration);
  void OnLevelChanged(QString info, bool hasLevelCount, unsigned long currentLevel);
  void OnAlgorithmStatusChanged(QString info);
  void OnAlgorithmInfo(QString info);

private:
  /** What Start took for the run: the target node and data, the moving nodes and their data. */
  struct RunInput
  {
    vexo::DataNode::Pointer targetNode;
    vexo::BaseData::Pointer targetData;
    QList<vexo::DataNode::Pointer> movingNodes;
    QList<vexo::BaseData::Pointer> movingData;
  };

  /** The listener's callback: every selection another part publishes. */
  void OnAnySelectionChanged(const veltra::IWorkbenchPart::Pointer &sourcepart, const veltra::ISelection::ConstPointer &selection);
  void HandleAlgorithmSelection(const veltra::ISelection::ConstPointer &selection);
  void UpdateInputState();
  void UpdateProgressLimits();
  void UpdateControlStates();
  QString MakeDefaultJobName() const;
  void Error(const QString &message);
  bool StartNextJob();
  /** The end of a run: idle, the input and controls refreshed, the progress bars reset. */
  void FinishRun();
  void RequestRenderUpdate();
  /** Runs a slot's work; an exception leaving it is reported through Error. */
  template <class Work>
  void Guarded(Work &&work);
  /** Connects and reports a connection that could not be made. */
  bool Connect(const QObject *sender, const char *signal, const char *slot, Qt::ConnectionType type);
  void AppendLog(const QString &html);
  /** Closing: no job delivers more, a stoppable algorithm stops, and every job leaves run(). */
  void StopJobs();

  QWidget *m_Parent = nullptr;
  std::unique_ptr<veltra::ISelectionListener> m_SelectionListener;
  orv::deployment::DLLHandle::Pointer m_LoadedDLLHandle;
  orv::algorithm::RegistrationAlgorithmBase::Pointer m_LoadedAlgorithm;
  orv::deployment::DLLInfo::ConstPointer m_SelectedAlgorithmInfo;
  QList<vexo::DataNode::Pointer> m_CurrentSelection;
  vexo::DataNode::Pointer m_TargetNode;
  QList<vexo::DataNode::Pointer> m_MovingNodes;
  int m_NextJobIndex = 0;
  bool m_CanLoadAlgorithm = false;
  bool m_ValidInput = false;
  bool m_Working = false;
  Ui::OrvaneAdvancedControls m_Controls;

  RunInput m_RunInput;
  QvexoJobTracker::Pointer m_JobTracker = QvexoJobTracker::New();
};

#endif
