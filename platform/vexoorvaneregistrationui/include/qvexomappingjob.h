#ifndef QVEXOMAPPINGJOB_H
#define QVEXOMAPPINGJOB_H

#include <QObject>
#include <QRunnable>
#include <QString>

#include <string>

#include "orvregistrationbase.h"
#include "qvexojobtracker.h"
#include "vexobasedata.h"
#include "vexodatanode.h"
#include "vexogeometry.h"
#include "vexoimagemappinghelper.h"

constexpr const char *MappingJobNoRegistrationText = "Mapping job: the registration node holds no registration";
constexpr const char *MappingJobNoImageText = "Mapping job: only images can be mapped";
constexpr const char *MappingJobNoGeometryText = "Mapping job: no reference geometry given";
constexpr const char *MappingJobUnknownErrorText = "Mapping job: the mapping failed for an unknown reason";

/** How a mapping job maps and names its result. */
class QvexoMappingJobSettings
{
public:
  QvexoMappingJobSettings();

  /** The name of the mapped result. */
  std::string m_MappedName;
  /** Recorded with the result (vexo::generateMappedResultNode): whether the result's geometry was
   *  refined instead of resampled onto. This job always resamples onto the reference geometry. */
  bool m_doGeometryRefinement;
  /** Switched on, result voxels whose point the input image does not cover get m_paddingValue;
   *  switched off, 0. */
  bool m_allowUndefPixels;
  double m_paddingValue;
  /** Switched on, result voxels whose point the registration cannot map get m_errorValue; switched
   *  off, 0. */
  bool m_allowUnregPixels;
  double m_errorValue;
  vexo::ImageMappingInterpolator::Type m_InterpolatorType;
  std::string m_InterpolatorLabel;
};

/** Maps an image through the registration of a registration node onto a reference geometry, on a
 *  worker thread (a QRunnable for QThreadPool), with vexo::ImageMappingHelper::map (never throwing
 *  for voxels outside the input or unmapped, see the settings). It reports AlgorithmInfo,
 *  MapResultIsAvailable with the mapped image (connect it blocking: the job and its settings stay
 *  valid until the slot returns), and Error for every failure. The settings are set before the job
 *  is started and only read while it runs. */
class QvexoMappingJob : public QObject, public QRunnable, public QvexoMappingJobSettings, public QvexoTrackedJob
{
  Q_OBJECT

public:
  QvexoMappingJob();
  ~QvexoMappingJob() override;

  void run() override;

  /** The registration the job maps with; null when the node holds none. */
  const orv::core::RegistrationBase *GetRegistration() const;

  vexo::DataNode::ConstPointer m_spRegNode;
  vexo::BaseData::ConstPointer m_spInputData;
  std::string m_InputDataUID;
  vexo::BaseGeometry::ConstPointer m_spRefGeometry;

signals:
  void Error(QString err);
  void MapResultIsAvailable(vexo::BaseData::Pointer spMappedData, const QvexoMappingJob *job);
  void AlgorithmInfo(QString info);

private:
  void Map();
};

#endif
