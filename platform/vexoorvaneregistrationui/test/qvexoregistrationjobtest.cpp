// The registration and mapping jobs run in the test's thread (run() called directly), so that
// their signals reach the test's receivers at once: what they report, in which order, and what the
// mapping writes where the input or the registration gives no value.

#include "qvexomappingjob.h"
#include "qvexoregistrationjob.h"

#include <itkTranslationTransform.h>

#include <gtest/gtest.h>

#include <QStringList>

#include <stdexcept>
#include <string>
#include <vector>

#include "orvalgorithmevents.h"
#include "orvalgorithmfacets.h"
#include "orvtransformregistration.h"
#include "vexoguitesting.h"
#include "vexomappingtesthelpers.h"
#include "vexoregistrationhelper.h"

namespace
{
  using orv::algorithm::RegistrationAlgorithmBase;

  /** Raises a status, a level and an iteration event, then returns a shift by one voxel along x,
   *  or fails as told. */
  class ScriptedAlgorithm : public RegistrationAlgorithmBase,
                            public orv::algorithm::facet::IterativeAlgorithmInterface,
                            public orv::algorithm::facet::MultiResRegistrationAlgorithmInterface
  {
  public:
    using Self = ScriptedAlgorithm;
    using Pointer = itk::SmartPointer<Self>;
    itkNewMacro(Self);

    // How the run ends after its three events. The three exceptions match the three catch branches
    // of the jobs' failure text.
    enum class Failure
    {
      None,
      StdException,
      ItkException,
      Other
    };
    Failure failure = Failure::None;
    // Stays false when the algorithm is never run, which is how the tests tell a refused job from
    // a failed one.
    bool sawImages = false;

    orv::algorithm::UID getUID() const override { return orv::algorithm::UID("scripted"); }
    bool hasIterationCount() const override { return true; }
    bool hasMaxIterationCount() const override { return true; }
    IterationCountType getMaxIterations() const override { return 5; }
    // Current values differ from the maxima (4 of 5, 2 of 3), so a signal that carried the wrong
    // one would be noticed.
    IterationCountType getCurrentIteration() const override { return 4; }
    bool hasLevelCount() const override { return true; }
    ResolutionLevelCountType getResolutionLevels() const override { return 3; }
    ResolutionLevelCountType getCurrentLevel() const override { return 2; }

  protected:
    // The events come before the failure, so a failing run has reported progress too.
    orv::core::RegistrationBase::Pointer doDetermineRegistration() override
    {
      sawImages = this->getMovingImage() != nullptr && this->getTargetImage() != nullptr;
      this->InvokeEvent(orv::events::AlgorithmEvent(nullptr, "optimizing"));
      // The angle brackets show that the comment reaches the signal unchanged, with no escaping.
      this->InvokeEvent(orv::events::AlgorithmResolutionLevelEvent(nullptr, "level <2>"));
      this->InvokeEvent(orv::events::AlgorithmIterationEvent(nullptr, "iteration 4"));
      switch (failure)
      {
        case Failure::StdException:
          throw std::runtime_error("cannot register these");
        case Failure::ItkException:
          // ITK puts its own prefix before the text, hence "ITK ERROR: ITK refuses" in the
          // expected error.
          itkGenericExceptionMacro(<< "ITK refuses");
        case Failure::Other:
          // An int is no std::exception, so it ends in the catch-all branch and yields the job's
          // own unknown-error text.
          throw 42;
        case Failure::None:
          break;
      }
      auto translation = itk::TranslationTransform<double, 3>::New();
      translation->Translate(itk::Vector<double, 3>(std::vector<double>{1.0, 0.0, 0.0}.data()));
      return orv::algorithm::createTransformRegistration3D(translation).GetPointer();
    }
  };

  /** Four voxels 0, 10, 20, 30 along x, 3-D (or 2-D). */
  vexo::Image::Pointer Ramp(bool twoDimensional = false)
  {
    const std::vector<unsigned int> sizes = twoDimensional ? std::vector<unsigned int>{4, 1} : std::vector<unsigned int>{4, 1, 1};
    return vexotest::MakeImage<double>(sizes, {0, 10, 20, 30}, std::vector<double>(sizes.size(), 1.0),
                                       std::vector<double>(sizes.size(), 0.0));
  }

  /** Every signal of a job, as one text each, in order. */
  struct Recorder
  {
    QStringList heard;
    vexo::ORVRegistrationWrapper::Pointer registration;
    vexo::BaseData::Pointer mapped;

    void Listen(QvexoRegistrationJob &job)
    {
      QObject::connect(&job, &QvexoRegistrationJob::AlgorithmInfo, [this](const QString &info) { heard << "info: " + info; });
      QObject::connect(&job, &QvexoRegistrationJob::AlgorithmStatusChanged, [this](const QString &info) { heard << "status: " + info; });
      // A bool becomes 1 or 0 in the text: level 2 with a known count reads "level: level <2> 1
      // 2".
      QObject::connect(&job, &QvexoRegistrationJob::LevelChanged, [this](const QString &info, bool counted, unsigned long level) {
        heard << QStringLiteral("level: %1 %2 %3").arg(info).arg(counted).arg(level);
      });
      QObject::connect(&job, &QvexoRegistrationJob::AlgorithmIterated, [this](const QString &info, bool counted, unsigned long iteration) {
        heard << QStringLiteral("iteration: %1 %2 %3").arg(info).arg(counted).arg(iteration);
      });
      QObject::connect(&job, &QvexoRegistrationJob::RegResultIsAvailable,
                       [this, &job](vexo::ORVRegistrationWrapper::Pointer result, const QvexoRegistrationJob *sender) {
                         heard << QStringLiteral("result");
                         // The job names itself as sender, so a receiver with several jobs can
                         // tell whose result it holds.
                         EXPECT_EQ(sender, &job);
                         registration = result;
                       });
      QObject::connect(&job, &QvexoRegistrationJob::Error, [this](const QString &error) { heard << "error: " + error; });
      QObject::connect(&job, &QvexoRegistrationJob::Finished, [this] { heard << QStringLiteral("finished"); });
    }

    void Listen(QvexoMappingJob &job)
    {
      QObject::connect(&job, &QvexoMappingJob::AlgorithmInfo, [this](const QString &info) { heard << "info: " + info; });
      QObject::connect(&job, &QvexoMappingJob::MapResultIsAvailable, [this, &job](vexo::BaseData::Pointer result, const QvexoMappingJob *sender) {
        heard << QStringLiteral("mapped");
        EXPECT_EQ(sender, &job);
        mapped = result;
      });
      QObject::connect(&job, &QvexoMappingJob::Error, [this](const QString &error) { heard << "error: " + error; });
    }
  };

  // The full list is compared, so an extra, missing or swapped signal fails the test.
  TEST(QvexoRegistrationJob, ReportsTheAlgorithmsProgressThenItsResultThenFinished)
  {
    auto algorithm = ScriptedAlgorithm::New();
    // Lives on the stack although auto-delete is on: that flag matters to a thread pool, and run()
    // is called directly here.
    QvexoRegistrationJob job(algorithm);
    EXPECT_TRUE(job.autoDelete());
    EXPECT_EQ(job.GetLoadedAlgorithm(), algorithm.GetPointer());
    job.m_spTargetData = Ramp();
    job.m_spMovingData = Ramp();
    job.m_JobName = "Reg #1 m1";
    Recorder recorder;
    recorder.Listen(job);
    job.run();

    EXPECT_TRUE(algorithm->sawImages);
    // Level and iteration come with the counts the facets report (2 of 3, 4 of 5).
    EXPECT_EQ(recorder.heard, (QStringList{"info: Started registration job: Reg #1 m1", "status: optimizing", "level: level <2> 1 2",
                                           "iteration: iteration 4 1 4", "info: Registration determined.", "result", "finished"}));
    // Stops the test here on a null result, since the next lines use the pointer.
    ASSERT_TRUE(recorder.registration.IsNotNull());
    ASSERT_NE(recorder.registration->GetRegistration(), nullptr);
    EXPECT_EQ(recorder.registration->GetRegistration()->getTargetDimensions(), 3u);
    // The algorithm lets go of the job's image copies and of the job's observer.
    EXPECT_EQ(algorithm->getMovingImage(), nullptr);
    EXPECT_EQ(algorithm->getTargetImage(), nullptr);
    // Asks for any event, so an observer left behind for whatever kind of event would be found.
    EXPECT_FALSE(algorithm->HasObserver(itk::AnyEvent()));
  }

  // Three cases fail inside the algorithm and three before it starts. All must end with the error
  // and then the finished signal, give no result and leave the algorithm without images and
  // observer.
  TEST(QvexoRegistrationJob, EveryFailureIsAnErrorFollowedByFinished)
  {
    using Failure = ScriptedAlgorithm::Failure;
    // The dimension error is put together at run time, so the expected text repeats its parts with
    // the numbers 2 and 3.
    const std::string dimension = std::string(RegistrationJobDimensionText) + "the moving image has 2 dimensions, the algorithm registers 3-D images";
    const struct
    {
      const char *what;
      Failure failure;
      bool withAlgorithm;
      vexo::BaseData::Pointer target, moving;
      std::string error;
      // True where the failure comes from the algorithm itself, false where the input check stops
      // the job first.
      bool algorithmRan;
    } cases[] = {
      {"the algorithm's own exception", Failure::StdException, true, Ramp(), Ramp(), "cannot register these", true},
      {"an ITK exception", Failure::ItkException, true, Ramp(), Ramp(), "ITK ERROR: ITK refuses", true},
      {"an exception of no known kind", Failure::Other, true, Ramp(), Ramp(), RegistrationJobUnknownErrorText, true},
      {"no algorithm", Failure::None, false, Ramp(), Ramp(), RegistrationJobNoAlgorithmText, false},
      {"a target that is no image", Failure::None, true, vexo::ORVRegistrationWrapper::New().GetPointer(), Ramp(),
       RegistrationJobNoImageText, false},
      {"a 2-D moving image for the 3-D algorithm", Failure::None, true, Ramp(), Ramp(true), dimension, false},
    };
    for (const auto &c : cases)
    {
      SCOPED_TRACE(c.what);
      // A new algorithm for each case, so that sawImages does not carry over from the case before.
      auto algorithm = ScriptedAlgorithm::New();
      algorithm->failure = c.failure;
      QvexoRegistrationJob job(c.withAlgorithm ? algorithm.GetPointer() : nullptr);
      job.m_spTargetData = c.target;
      job.m_spMovingData = c.moving;
      Recorder recorder;
      recorder.Listen(job);
      job.run();
      // Guards the next line, which takes the last two entries.
      ASSERT_GE(recorder.heard.size(), 2);
      // Only the end is compared, because the start differs: a failure in the algorithm follows
      // the start message and three progress signals, while a refused input gives just these two.
      EXPECT_EQ(recorder.heard.mid(recorder.heard.size() - 2), (QStringList{"error: " + QString::fromStdString(c.error), "finished"}));
      EXPECT_FALSE(recorder.heard.contains(QStringLiteral("result")));
      EXPECT_EQ(algorithm->sawImages, c.algorithmRan);
      EXPECT_EQ(algorithm->getMovingImage(), nullptr);
      EXPECT_FALSE(algorithm->HasObserver(itk::AnyEvent()));
    }
  }

  // Covers both ways of leaving the tracker: the destructor of a job that never ran, and the end
  // of a run. The count goes from 1 to 0 in both.
  TEST(QvexoRegistrationJob, AJobOfAClosedTrackerRunsNoAlgorithmDeliversNothingAndLeaves)
  {
    auto tracker = QvexoJobTracker::New();
    auto algorithm = ScriptedAlgorithm::New();
    {
      // The inner block ends this job's life before the count is read again.
      QvexoRegistrationJob never(algorithm);
      never.SetTracker(tracker);
      EXPECT_EQ(tracker->GetUnfinishedCount(), 1);
    }
    EXPECT_EQ(tracker->GetUnfinishedCount(), 0) << "a job destroyed without running has left";

    QvexoRegistrationJob job(algorithm);
    job.SetTracker(tracker);
    job.m_spTargetData = Ramp();
    job.m_spMovingData = Ramp();
    Recorder recorder;
    recorder.Listen(job);
    // Closed after the job was counted but before it runs, as when a view closes while its job
    // still waits.
    tracker->Close();
    job.run();
    EXPECT_FALSE(algorithm->sawImages);
    EXPECT_TRUE(recorder.heard.isEmpty()) << recorder.heard.join(", ").toStdString();
    // The job object still exists here, so it is the end of run() that lowered the count, not the
    // destructor.
    EXPECT_EQ(tracker->GetUnfinishedCount(), 0);
    // With nothing unfinished the condition holds at once, so a wait of 0 ms succeeds.
    EXPECT_TRUE(tracker->WaitForJobs(0));
  }

  orv::algorithm::Registration3D::Pointer ShiftByOne()
  {
    auto translation = itk::TranslationTransform<double, 3>::New();
    translation->Translate(itk::Vector<double, 3>(std::vector<double>{1.0, 0.0, 0.0}.data()));
    return orv::algorithm::createTransformRegistration3D(translation);
  }

  // Wraps the registration as node data, the form in which the mapping job looks for it.
  vexo::DataNode::Pointer RegistrationNode(const orv::core::RegistrationBase *registration)
  {
    auto wrapper = vexo::ORVRegistrationWrapper::New();
    wrapper->SetRegistration(registration);
    auto node = vexo::DataNode::New();
    node->SetData(wrapper);
    return node;
  }

  // Runs the four on/off combinations with two registrations, eight mappings in all. With padding
  // off and error on, the shift gives 10, 20, 30, 0 and the null kernel gives 200 four times, so
  // each switch acts on its own kind of voxel alone.
  TEST(QvexoMappingJob, EachSwitchedOnPairFillsItsVoxelsAndASwitchedOffOneZero)
  {
    // Voxel x reads the ramp at x + 1 (10, 20, 30), and voxel 3 reads outside it: the first pair.
    // A null inverse kernel maps no point at all: every voxel takes the second pair.
    auto unmapped = orv::algorithm::Registration3D::New();
    unmapped->assignInverseKernel(orv::core::NullRegistrationKernel<3, 3>::New());
    const struct
    {
      bool padOn, errorOn;
      // Expected voxels for the shift and for the null kernel, in x order.
      std::vector<double> shifted, unmapped;
    } cases[] = {
      {true, true, {10, 20, 30, 100}, {200, 200, 200, 200}},
      {false, true, {10, 20, 30, 0}, {200, 200, 200, 200}},
      {true, false, {10, 20, 30, 100}, {0, 0, 0, 0}},
      {false, false, {10, 20, 30, 0}, {0, 0, 0, 0}},
    };
    // The same four positions as the ramp, so the shift hits voxel centres and the values need no
    // interpolation between neighbours.
    const auto grid = vexotest::MakeGrid({4, 1, 1}, {1.0, 1.0, 1.0}, {0.0, 0.0, 0.0});
    for (const auto &c : cases)
    {
      SCOPED_TRACE(testing::Message() << "padding " << (c.padOn ? "on" : "off") << ", error " << (c.errorOn ? "on" : "off"));
      for (const bool shift : {true, false})
      {
        QvexoMappingJob job;
        EXPECT_TRUE(job.autoDelete());
        job.m_MappedName = "Reg #1 m1 mapped";
        job.m_spRegNode = RegistrationNode(shift ? ShiftByOne().GetPointer() : unmapped.GetPointer());
        job.m_spInputData = Ramp();
        job.m_spRefGeometry = grid;
        job.m_allowUndefPixels = c.padOn;
        // 100 and 200 occur neither in the ramp nor as the switched-off value 0, so a voxel shows
        // which pair filled it. Both are set even when their switch is off, to prove that they are
        // then ignored.
        job.m_paddingValue = 100.0;
        job.m_allowUnregPixels = c.errorOn;
        job.m_errorValue = 200.0;
        EXPECT_EQ(job.GetRegistration(), vexo::VEXORegistrationHelper::GetRegistration(job.m_spRegNode));
        Recorder recorder;
        recorder.Listen(job);
        job.run();
        // Also proves that there was no error; without a result the image below would be null.
        ASSERT_EQ(recorder.heard, (QStringList{"info: Started mapping job: Reg #1 m1 mapped", "mapped"}));
        const auto *image = dynamic_cast<const vexo::Image *>(recorder.mapped.GetPointer());
        ASSERT_NE(image, nullptr);
        // The const_cast is there because the cast above yields a pointer to const, and the voxels
        // are only read.
        EXPECT_EQ(vexotest::ReadVoxels<double>(const_cast<vexo::Image *>(image)), shift ? c.shifted : c.unmapped) << (shift ? "shift" : "null kernel");
      }
    }
  }

  // Each case lacks one thing and has the rest, so the error text names the check that stopped it.
  TEST(QvexoMappingJob, EveryFailureIsAnError)
  {
    auto empty = vexo::DataNode::New();
    // The node has data of the right type but no registration was set in it, which must count as
    // no registration.
    empty->SetData(vexo::ORVRegistrationWrapper::New());
    const auto grid = vexotest::MakeGrid({4, 1, 1}, {1.0, 1.0, 1.0}, {0.0, 0.0, 0.0});
    const struct
    {
      const char *what;
      vexo::DataNode::Pointer node;
      vexo::BaseData::Pointer input;
      vexo::BaseGeometry::Pointer geometry;
      const char *error;
    } cases[] = {
      {"no registration node", nullptr, Ramp(), grid, MappingJobNoRegistrationText},
      {"a wrapper without registration", empty, Ramp(), grid, MappingJobNoRegistrationText},
      {"an input that is no image", RegistrationNode(ShiftByOne()), vexo::ORVRegistrationWrapper::New().GetPointer(), grid,
       MappingJobNoImageText},
      {"no reference geometry", RegistrationNode(ShiftByOne()), Ramp(), nullptr, MappingJobNoGeometryText},
    };
    for (const auto &c : cases)
    {
      QvexoMappingJob job;
      job.m_MappedName = "m";
      job.m_spRegNode = c.node;
      job.m_spInputData = c.input;
      job.m_spRefGeometry = c.geometry;
      Recorder recorder;
      recorder.Listen(job);
      job.run();
      // The start message comes first here even for bad input, because the mapping job announces
      // itself before its checks. No finished signal exists in this list: the error is the last
      // thing heard.
      EXPECT_EQ(recorder.heard, (QStringList{"info: Started mapping job: m", QStringLiteral("error: ") + QLatin1String(c.error)})) << c.what;
    }
  }
} // namespace
