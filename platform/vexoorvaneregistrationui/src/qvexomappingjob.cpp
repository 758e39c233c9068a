/*
 * Maps an image through a node's registration onto a reference geometry and hands the result over
 * by signal. The run checks the registration, the input and the geometry in this order, and the
 * first one missing becomes the error text. Signals go out only while the job is deliverable, but
 * the mapping itself is not skipped otherwise.
 */
#include "qvexomappingjob.h"

#include <stdexcept>

#include "qvexojobtext.h"
#include "vexocoreimage.h"
#include "vexoorvregistrationwrapper.h"
#include "vexoregistrationhelper.h"

QvexoMappingJobSettings::QvexoMappingJobSettings()
  : m_doGeometryRefinement(false),
    m_allowUndefPixels(true),
    m_paddingValue(0.0),
    m_allowUnregPixels(true),
    m_errorValue(0.0),
    m_InterpolatorType(vexo::ImageMappingInterpolator::Linear),
    m_InterpolatorLabel("Linear Interpolation")
{
}

QvexoMappingJob::QvexoMappingJob() { this->setAutoDelete(true); }

QvexoMappingJob::~QvexoMappingJob() = default;

const orv::core::RegistrationBase *QvexoMappingJob::GetRegistration() const
{
  return vexo::VEXORegistrationHelper::GetRegistration(m_spRegNode);
}

void QvexoMappingJob::run()
{
  // An exception leaving run() on a worker thread would end the process.
  try
  {
    this->Map();
  }
  catch (...)
  {
    const QString text = vexo::JobFailureText(std::current_exception(), MappingJobUnknownErrorText);
    if (this->IsDeliverable())
      emit Error(text);
  }
  // Comes after the result or error signal, so a tracker's wait does not end before the outcome is
  // emitted.
  this->LeaveRun();
}

void QvexoMappingJob::Map()
{
  if (this->IsDeliverable())
    emit AlgorithmInfo(QStringLiteral("Started mapping job: ") + QString::fromStdString(m_MappedName));
  // A null node, a node with other data and an empty wrapper all end in the same exception.
  const auto *registration = m_spRegNode.IsNotNull() ? dynamic_cast<const vexo::ORVRegistrationWrapper *>(m_spRegNode->GetData()) : nullptr;
  if (registration == nullptr || registration->GetRegistration() == nullptr)
    throw std::invalid_argument(MappingJobNoRegistrationText);
  const auto *input = dynamic_cast<const vexo::Image *>(m_spInputData.GetPointer());
  if (input == nullptr)
    throw std::invalid_argument(MappingJobNoImageText);
  if (m_spRefGeometry.IsNull())
    throw std::invalid_argument(MappingJobNoGeometryText);

  // The mapping's own flags stay false: both kinds of voxel get their value instead of a throw.
  const vexo::Image::Pointer mapped =
    vexo::ImageMappingHelper::map(input, registration, false, m_allowUndefPixels ? m_paddingValue : 0.0, m_spRefGeometry, false,
                                  m_allowUnregPixels ? m_errorValue : 0.0, m_InterpolatorType);
  // The signal carries a smart pointer, which keeps the image alive after this function's own
  // pointer is gone.
  if (this->IsDeliverable())
    emit MapResultIsAvailable(mapped.GetPointer(), this);
}
