// The iterative test algorithm: 3-D, two resolution levels of three iterations each (its maximum),
// stoppable. Before each iteration it waits on the test's latch (orvtestlatch.h), so that a test
// decides when it goes on; a stop request ends the wait. It returns the identity. For the tests;
// not installed.

#include <itkTranslationTransform.h>

#include <atomic>
#include <stdexcept>
#include <string>

#include "orvalgorithmevents.h"
#include "orvalgorithmfacets.h"
#include "orvdeployment.h"
#include "orvtestlatch.h"
#include "orvtransformregistration.h"

namespace
{
  using orv::algorithm::RegistrationAlgorithmBase;
  namespace latch = orv::testlatch;

  // One thread sits in doDetermineRegistration while others may ask for the progress or request a
  // stop, so what they share is kept in atomics. A full run sends two level events and six
  // iteration events between its first and its last event.
  class IterativeTestAlgorithm : public RegistrationAlgorithmBase,
                                 public orv::algorithm::facet::IterativeAlgorithmInterface,
                                 public orv::algorithm::facet::MultiResRegistrationAlgorithmInterface,
                                 public orv::algorithm::facet::StoppableAlgorithmInterface
  {
  public:
    using Self = IterativeTestAlgorithm;
    using Pointer = itk::SmartPointer<Self>;
    itkNewMacro(Self);
    itkTypeMacro(IterativeTestAlgorithm, RegistrationAlgorithmBase);

    orv::algorithm::UID getUID() const override { return orv::algorithm::UID(latch::AlgorithmName); }
    unsigned int getTargetDimensions() const override { return 3; }

    bool hasIterationCount() const override { return true; }
    bool hasMaxIterationCount() const override { return true; }
    IterationCountType getMaxIterations() const override { return latch::IterationsPerLevel; }
    IterationCountType getCurrentIteration() const override { return m_Iteration; }

    bool hasLevelCount() const override { return true; }
    ResolutionLevelCountType getResolutionLevels() const override { return latch::ResolutionLevels; }
    ResolutionLevelCountType getCurrentLevel() const override { return m_Level; }

    // False as soon as a stop is requested, even while the run is still winding down.
    bool isStoppable() const override { return m_Running && !m_Stop; }
    bool stopAlgorithm() override
    {
      // The flag is set before Wake: a waiter woken first would find no request and go back to
      // sleep.
      m_Stop = true;
      latch::Wake();
      return true;
    }

  protected:
    IterativeTestAlgorithm() { latch::RecordConstruction(); }
    // The observers are queried in this destructor's body, while the ITK base object that keeps
    // them still exists.
    ~IterativeTestAlgorithm() override { latch::RecordDestruction(this->HasObserver(itk::AnyEvent())); }

    orv::core::RegistrationBase::Pointer doDetermineRegistration() override
    {
      // Checked before any state changes, so a refused run sends no event and records no return.
      if (getImageDimension(this->getMovingImage()) != 3 || getImageDimension(this->getTargetImage()) != 3)
        throw std::invalid_argument("The iterative test algorithm registers 3-D images only");
      // Cleared so that an instance stopped earlier can run again.
      m_Stop = false;
      m_Running = true;
      m_Level = 0;
      m_Iteration = 0;
      this->InvokeEvent(orv::events::AlgorithmEvent(nullptr, "Initializing"));
      for (unsigned long level = 1; level <= latch::ResolutionLevels && !m_Stop; ++level)
      {
        m_Level = level;
        m_Iteration = 0;
        this->InvokeEvent(orv::events::AlgorithmResolutionLevelEvent(nullptr, "Resolution level " + std::to_string(level)));
        for (unsigned long iteration = 1; iteration <= latch::IterationsPerLevel; ++iteration)
        {
          // The wait comes before the counter is raised: while the second iteration is held back,
          // getCurrentIteration still gives 1. The break leaves only this loop; the outer loop
          // then ends on m_Stop.
          if (!latch::WaitForIteration([this] { return m_Stop.load(); }))
            break;
          // Stored before the event, so that an observer asking for the current iteration gets the
          // number named in the event's text.
          m_Iteration = iteration;
          this->InvokeEvent(orv::events::AlgorithmIterationEvent(nullptr, "Iteration " + std::to_string(iteration)));
        }
      }
      // Cleared before the last event, so that its observers find the algorithm no longer
      // stoppable.
      m_Running = false;
      this->InvokeEvent(orv::events::AlgorithmEvent(nullptr, m_Stop ? "Stopped" : "Finished"));
      latch::RecordReturn();
      // A new translation transform has a zero offset, hence the identity, after a stop too.
      return orv::algorithm::createTransformRegistration3D(itk::TranslationTransform<double, 3>::New()).GetPointer();
    }

  private:
    std::atomic<unsigned long> m_Level{0};
    std::atomic<unsigned long> m_Iteration{0};
    std::atomic<bool> m_Stop{false};
    std::atomic<bool> m_Running{false};
  };
} // namespace

ORV_DEPLOYMENT_ALGORITHM_FACTORY(algorithm) { algorithm = IterativeTestAlgorithm::New().GetPointer(); }
