#ifndef QVEXOREGISTRATIONJOB_H
#define QVEXOREGISTRATIONJOB_H

#include <QObject>
#include <QRunnable>
#include <QString>

#include <string>

#include "orvregistrationalgorithmbase.h"
#include "qvexojobtracker.h"
#include "vexobasedata.h"
#include "vexoorvregistrationwrapper.h"

class QvexoMappingJob;

/** Texts of a registration job's refusals; the dimension text is followed by which image, its
 *  dimension and the algorithm's. */
constexpr const char *RegistrationJobNoAlgorithmText = "Registration job: no registration algorithm given";
constexpr const char *RegistrationJobNoImageText = "Registration job: the target and the moving data must be images";
constexpr const char *RegistrationJobDimensionText = "Registration job: the image dimension does not fit the algorithm: ";
constexpr const char *RegistrationJobUnknownErrorText = "Registration job: the registration failed for an unknown reason";

/** Runs a registration algorithm on a moving and a target image on a worker thread (a QRunnable
 *  for QThreadPool) and reports through queued signals: AlgorithmInfo, the algorithm's status,
 *  iterations and levels while it runs, RegResultIsAvailable with the registration (connect it
 *  blocking: the job and its settings stay valid until the slot returns), Error for every failure
 *  (an exception, an image whose dimension is not the algorithm's), and Finished at the end of every
 *  run, failed or not. The job uses the algorithm through a plain pointer: its owner keeps the
 *  algorithm alive until the job has left run(), and the job keeps no reference to it afterwards.
 *  A job whose tracker is closed before it runs does not start the algorithm.
 *  The settings are set before the job is started and only read while it runs. */
class QvexoRegistrationJob : public QObject, public QRunnable, public QvexoTrackedJob
{
  Q_OBJECT

public:
  explicit QvexoRegistrationJob(orv::algorithm::RegistrationAlgorithmBase *pAlgorithm);
  ~QvexoRegistrationJob() override;

  void run() override;

  const orv::algorithm::RegistrationAlgorithmBase *GetLoadedAlgorithm() const { return m_Algorithm; }

  vexo::BaseData::ConstPointer m_spTargetData;
  vexo::BaseData::ConstPointer m_spMovingData;
  std::string m_TargetDataUID;
  std::string m_MovingDataUID;
  std::string m_JobName;
  /** Whether the registration is to be stored; read by the receiver of the result. */
  bool m_StoreReg = false;

signals:
  void Finished();
  void Error(QString err);
  void RegResultIsAvailable(vexo::ORVRegistrationWrapper::Pointer spResultRegistration, const QvexoRegistrationJob *pJob);
  /** Declared for receivers that take mapped results from either job; this job maps nothing. */
  void MapResultNodeIsAvailable(vexo::BaseData::Pointer spMappedData, const QvexoMappingJob *job);
  void AlgorithmIterated(QString info, bool hasIterationCount, unsigned long currentIteration);
  void LevelChanged(QString info, bool hasLevelCount, unsigned long currentLevel);
  void AlgorithmStatusChanged(QString info);
  void AlgorithmInfo(QString info);

private:
  void Register();
  void OnAlgorithmEvent(const itk::EventObject &event);

  orv::algorithm::RegistrationAlgorithmBase *m_Algorithm;
};

namespace vexo
{
  /** Registers the types of the jobs' signals under the names their signatures spell
   *  ("vexo::ORVRegistrationWrapper::Pointer", "vexo::BaseData::Pointer",
   *  "const QvexoRegistrationJob*", "const QvexoMappingJob*"): a queued signal of an unregistered
   *  type is dropped with a mere warning. Call before connecting. */
  void RegisterOrvaneJobMetaTypes();
} // namespace vexo

#endif
