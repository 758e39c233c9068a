/*
 * Runs a registration algorithm on a target and a moving image and reports progress, result and
 * failure as signals. The inputs are checked first; then an observer turns the algorithm's events
 * into signals while the helper computes the registration. The observer and the images are taken
 * off the algorithm before the result is announced. An exception from any of these steps becomes
 * an error signal, and the finished signal follows success and failure alike. Once the job is no
 * longer deliverable it stays silent, though an algorithm already started runs on.
 */
#include "qvexoregistrationjob.h"

#include <itkCommand.h>

#include <QMetaType>

#include <functional>
#include <stdexcept>
#include <string>

#include "orvalgorithmevents.h"
#include "orvalgorithmfacets.h"
#include "qvexojobtext.h"
#include "qvexomappingjob.h"
#include "vexoalgorithmhelper.h"
#include "vexocoreimage.h"

namespace
{
  /** Passes the algorithm's events to a function, in the thread that raises them. */
  class EventForwarder : public itk::Command
  {
  public:
    using Self = EventForwarder;
    using Pointer = itk::SmartPointer<Self>;
    itkNewMacro(Self);

    std::function<void(const itk::EventObject &)> callback;

    // ITK calls one overload or the other depending on whether the object raising the event is
    // const, so both forward.
    void Execute(itk::Object *, const itk::EventObject &event) override { callback(event); }
    void Execute(const itk::Object *, const itk::EventObject &event) override { callback(event); }
  };

  /** While it lives the job hears the algorithm's events; at its end the algorithm lets go of the
   *  job's image copies (a float copy of a volume each) and of the job's observer. */
  class AlgorithmSession
  {
  public:
    AlgorithmSession(orv::algorithm::RegistrationAlgorithmBase *algorithm, itk::Command *command)
      : m_Algorithm(algorithm), m_Tag(algorithm->AddObserver(orv::events::AlgorithmEvent(), command))
    {
    }
    // Runs on an exception too, so a failed registration also leaves the algorithm without images
    // and observer.
    ~AlgorithmSession()
    {
      m_Algorithm->setMovingImage(nullptr);
      m_Algorithm->setTargetImage(nullptr);
      m_Algorithm->RemoveObserver(m_Tag);
    }
    AlgorithmSession(const AlgorithmSession &) = delete;
    AlgorithmSession &operator=(const AlgorithmSession &) = delete;

  private:
    // Not owned: the algorithm must outlive the session.
    orv::algorithm::RegistrationAlgorithmBase *m_Algorithm;
    unsigned long m_Tag;
  };

  // Returns the data as an image of the needed dimension or throws. Null data fails the cast and
  // gives the same error as data of another type. A 2-D moving image for a 3-D algorithm gives
  // "the moving image has 2 dimensions, the algorithm registers 3-D images" after the fixed text.
  const vexo::Image *CheckedImage(const vexo::BaseData *data, const char *role, unsigned int needed)
  {
    const auto *image = dynamic_cast<const vexo::Image *>(data);
    if (image == nullptr)
      throw std::invalid_argument(RegistrationJobNoImageText);
    if (image->GetDimension() != needed)
      throw std::invalid_argument(std::string(RegistrationJobDimensionText) + "the " + role + " image has " +
                                  std::to_string(image->GetDimension()) + " dimensions, the algorithm registers " +
                                  std::to_string(needed) + "-D images");
    return image;
  }
} // namespace

QvexoRegistrationJob::QvexoRegistrationJob(orv::algorithm::RegistrationAlgorithmBase *pAlgorithm) : m_Algorithm(pAlgorithm)
{
  this->setAutoDelete(true);
}

QvexoRegistrationJob::~QvexoRegistrationJob() = default;

void QvexoRegistrationJob::run()
{
  // An exception leaving run() on a worker thread would end the process.
  try
  {
    this->Register();
  }
  catch (...)
  {
    const QString text = vexo::JobFailureText(std::current_exception(), RegistrationJobUnknownErrorText);
    if (this->IsDeliverable())
      emit Error(text);
  }
  // Sent after the error as well, so a receiver can end its busy state in one place.
  if (this->IsDeliverable())
    emit Finished();
  this->LeaveRun();
}

void QvexoRegistrationJob::Register()
{
  if (m_Algorithm == nullptr)
    throw std::invalid_argument(RegistrationJobNoAlgorithmText);
  const unsigned int needed = m_Algorithm->getTargetDimensions();
  const vexo::Image *target = CheckedImage(m_spTargetData, "target", needed);
  const vexo::Image *moving = CheckedImage(m_spMovingData, "moving", needed);

  // The view closed before the job ran: nobody takes its result.
  if (!this->IsDeliverable())
    return;
  emit AlgorithmInfo(QStringLiteral("Started registration job: ") + QString::fromStdString(m_JobName));
  auto forwarder = EventForwarder::New();
  forwarder->callback = [this](const itk::EventObject &event) { this->OnAlgorithmEvent(event); };
  // Declared outside the block, so that it outlives the session and is emitted after the clean-up.
  vexo::ORVRegistrationWrapper::Pointer result = vexo::ORVRegistrationWrapper::New();
  {
    // Must come before the helper sets the images, so that no event is missed and the clean-up
    // covers them.
    const AlgorithmSession session(m_Algorithm, forwarder);
    vexo::VEXOAlgorithmHelper helper(m_Algorithm);
    helper.SetData(moving, target);
    result->SetRegistration(helper.GetRegistration());
  }
  if (this->IsDeliverable())
    emit AlgorithmInfo(QStringLiteral("Registration determined."));
  if (this->IsDeliverable())
    emit RegResultIsAvailable(result, this);
}

// Called in the thread that runs the algorithm, in the middle of its work.
void QvexoRegistrationJob::OnAlgorithmEvent(const itk::EventObject &event)
{
  const auto *algorithmEvent = dynamic_cast<const orv::events::AlgorithmEvent *>(&event);
  if (algorithmEvent == nullptr || !this->IsDeliverable())
    return;
  const QString info = QString::fromStdString(algorithmEvent->getComment());
  // The special events are tested first, since they are algorithm events too and would otherwise
  // be reported as a plain status.
  if (dynamic_cast<const orv::events::AlgorithmIterationEvent *>(&event) != nullptr)
  {
    const auto *iterative = dynamic_cast<const orv::algorithm::facet::IterativeAlgorithmInterface *>(m_Algorithm);
    // Without a count the signal carries false and 0, so a receiver must look at the flag before
    // it uses the number.
    const bool counted = iterative != nullptr && iterative->hasIterationCount();
    emit AlgorithmIterated(info, counted, counted ? iterative->getCurrentIteration() : 0);
  }
  else if (dynamic_cast<const orv::events::AlgorithmResolutionLevelEvent *>(&event) != nullptr)
  {
    const auto *multiRes = dynamic_cast<const orv::algorithm::facet::MultiResRegistrationAlgorithmInterface *>(m_Algorithm);
    const bool counted = multiRes != nullptr && multiRes->hasLevelCount();
    emit LevelChanged(info, counted, counted ? multiRes->getCurrentLevel() : 0);
  }
  else
    emit AlgorithmStatusChanged(info);
}

namespace vexo
{
  // Queued connections between threads copy their arguments through the meta-type system, so these
  // types must be registered before such a connection delivers a signal. The names have to match
  // the spelling in the signal signatures.
  void RegisterOrvaneJobMetaTypes()
  {
    qRegisterMetaType<vexo::ORVRegistrationWrapper::Pointer>("vexo::ORVRegistrationWrapper::Pointer");
    qRegisterMetaType<vexo::BaseData::Pointer>("vexo::BaseData::Pointer");
    qRegisterMetaType<const QvexoRegistrationJob *>("const QvexoRegistrationJob*");
    qRegisterMetaType<const QvexoMappingJob *>("const QvexoMappingJob*");
  }
} // namespace vexo
