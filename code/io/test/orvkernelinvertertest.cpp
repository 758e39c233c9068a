// The kernel inverters, their stacks and the inverse-kernel generator; the inverting kernel they
// build for kernels without an analytic inverse.
#include "orvinversioninstances.h"
#include "orvdefaultkernelinverter.h"
#include "orvfieldbyfieldinversionfunctor.h"
#include "orvfieldbymodelinversionfunctor.h"
#include "orvinverseregistrationkernelgenerator.h"
#include "orvinvertingregistrationkernel.h"
#include "orvkernelinverterloadpolicy.h"
#include "orvlogbook.h"
#include "orvnullregistrationkernel.h"
#include "orvnullregistrationkernelinverter.h"
#include "orvprecachedregistrationkernel.h"
#include "orvcoretesthelpers.h"

#include <itkAffineTransform.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace orvtest;

namespace
{
  using Kernel2 = orv::core::RegistrationKernelBase<2, 2>;
  using Generator2 = orv::core::InverseRegistrationKernelGenerator<2, 2>;
  using PreCached2 = orv::core::PreCachedRegistrationKernel<2, 2>;
  using Inverting2 = orv::core::InvertingRegistrationKernel<2, 2>;
  using Field2 = itk::Image<itk::Vector<double, 2>, 2>;
  using Point2 = itk::Point<double, 2>;
  using Descriptor2 = orv::core::FieldRepresentationDescriptor<2>;
  using Inverters2 = orv::core::InverterStack<2, 2>;
  using Inverters3 = orv::core::InverterStack<3, 3>;

  /** A precached kernel of the affine map with matrix rows (m00, m01), (m10, m11) and offset t. */
  PreCached2::Pointer AffineKernel(double m00, double m01, double m10, double m11, double t0, double t1)
  {
    // The centre keeps its default of zero, so the map is matrix times x plus offset. With rows
    // (2.5, 0.3), (0, 0.4) and offset (-1, 7), the point (1, 1) goes to (1.8, 7.4).
    auto transform = itk::AffineTransform<double, 2>::New();
    itk::AffineTransform<double, 2>::MatrixType matrix;
    matrix(0, 0) = m00;
    matrix(0, 1) = m01;
    matrix(1, 0) = m10;
    matrix(1, 1) = m11;
    transform->SetMatrix(matrix);
    itk::AffineTransform<double, 2>::OutputVectorType offset;
    offset[0] = t0;
    offset[1] = t1;
    transform->SetOffset(offset);
    auto kernel = PreCached2::New();
    kernel->setTransformModel(transform);
    return kernel;
  }

  /** 8 x 8 vectors of (0.5, -0.25) at spacing 1 from the origin. */
  Field2::Pointer ShiftField()
  {
    // A constant shift has a known inverse, its negative, so the tests can state the inverted
    // points exactly: (3.5, 4.25) goes to (4, 4), and (4, 4) must come back to (3.5, 4.25).
    auto field = Field2::New();
    Field2::SizeType size;
    size.Fill(8);
    field->SetRegions(size);
    field->Allocate();
    itk::Vector<double, 2> shift;
    shift[0] = 0.5;
    shift[1] = -0.25;
    field->FillBuffer(shift);
    return field;
  }

  // A precached kernel whose model is the shift field. The field transform has no analytic
  // inverse, so inverting this kernel takes the numeric path.
  PreCached2::Pointer FieldKernel()
  {
    auto transform = itk::GenericVectorFieldTransform<double, 2, 2>::New();
    transform->SetDisplacementField(ShiftField());
    auto kernel = PreCached2::New();
    kernel->setTransformModel(transform);
    return kernel;
  }

  /** The 8 x 8 grid of spacing 1 from the origin. */
  Descriptor2::Pointer Grid()
  {
    // Covers the same area as ShiftField, so (4, 4) lies well inside the inverse field and (40, 4)
    // lies outside it.
    auto grid = Descriptor2::New();
    grid->setSize(Descriptor2::SizeType(8.0));
    Descriptor2::SpacingType spacing;
    spacing.Fill(1.0);
    grid->setSpacing(spacing);
    return grid;
  }

  /** A kernel class that no inverter knows. */
  class ForeignKernel : public Kernel2
  {
  public:
    using Self = ForeignKernel;
    using Pointer = itk::SmartPointer<Self>;
    itkNewMacro(Self);
    itkTypeMacro(ForeignKernel, RegistrationKernelBase);
    RepresentationDescriptorConstPointer getLargestPossibleRepresentation() const override { return nullptr; }
    bool doMapPoint(const InputPointType &, OutputPointType &) const override { return false; }
    void precomputeKernel() const override {}

  protected:
    // The class has no state of its own, so a new object is a full clone. The returned pointer
    // takes its reference before the temporary from New() releases its own.
    itk::LightObject::Pointer InternalClone() const override { return Self::New().GetPointer(); }
  };

  // A failed lookup becomes the text "none", so it can be compared like any label and no null
  // pointer is dereferenced.
  std::string LabelOf(const orv::core::RegistrationKernelInverterBase<2, 2> *inverter)
  {
    return inverter != nullptr ? inverter->getProviderLabel() : "none";
  }
} // namespace

TEST(KernelInverterStack, HoldsTheDefaultInverterAboveTheNullInverter)
{
  // A separate stack object, filled by hand, so that its content can be printed. The lookups
  // further down go through the static findProvider() instead.
  auto stack = orv::core::KernelInverterStack<3, 3>::New();
  stack->loadProviders();
  std::ostringstream print;
  stack->Print(print);
  // Count, order and indentation are all compared, so adding or reordering an inverter in the load
  // policy has to be matched here.
  EXPECT_NE(std::string::npos, print.str().find("  Provider count: 2\n  Stack content (in descending priority): \n"
                                                "    DefaultKernelInverter<3,3>\n    NullRegistrationKernelInverter<3,3>\n"))
    << print.str();

  const auto null2 = orv::core::NullRegistrationKernel<2, 2>::New();
  const auto null3 = orv::core::NullRegistrationKernel<3, 3>::New();
  const auto affine = AffineKernel(1, 0, 0, 1, 0, 0);
  // The default inverter stands above the null inverter but does not take null kernels, so this
  // lookup gets past it. A foreign kernel is taken by neither.
  EXPECT_EQ("NullRegistrationKernelInverter<2,2>", LabelOf(Inverters2::findProvider(*null2)));
  EXPECT_EQ("DefaultKernelInverter<2,2>", LabelOf(Inverters2::findProvider(*affine)));
  EXPECT_EQ("none", LabelOf(Inverters2::findProvider(*ForeignKernel::New())));
  EXPECT_EQ("NullRegistrationKernelInverter, InputDimension: 2, OutputDimension: 2.",
            Inverters2::findProvider(*null2)->getProviderSummary());
  EXPECT_EQ("DefaultKernelInverter, InputDimension: 2, OutputDimension: 2.",
            Inverters2::findProvider(*affine)->getProviderSummary());
  // One stack per dimension pair, filled once: the same inverter object at every lookup.
  const auto *null3Inverter = Inverters3::findProvider(*null3);
  // Stops the test here on a failed lookup, because the next lines dereference the pointer.
  ASSERT_NE(nullptr, null3Inverter);
  EXPECT_EQ("NullRegistrationKernelInverter<3,3>", null3Inverter->getProviderLabel());
  EXPECT_EQ(null3Inverter, Inverters3::findProvider(*null3));
  EXPECT_EQ(Inverters2::findProvider(*null2), Inverters2::findProvider(*null2));
  EXPECT_STREQ("NullRegistrationKernelInverter", null3Inverter->GetNameOfClass());
}

TEST(InverseRegistrationKernelGenerator, NullSettingsDefaultToUnusedLowestAndChangeOnlyWhenDifferent)
{
  auto generator = Generator2::New();
  EXPECT_FALSE(generator->GetNullPointUsage());
  // lowest() is the most negative double, whereas min() would be the smallest positive normal one.
  EXPECT_EQ(P(std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()), generator->GetNullPoint());
  generator->SetNullPoint(P(1, 2));
  // ITK takes modification times from one increasing counter, so an equal time proves that the
  // setter did not call Modified().
  const itk::ModifiedTimeType set = generator->GetMTime();
  generator->SetNullPoint(P(1, 2));
  EXPECT_EQ(set, generator->GetMTime());
  generator->SetNullPoint(P(1, std::nan("")));
  const itk::ModifiedTimeType withNaN = generator->GetMTime();
  EXPECT_GT(withNaN, set);
  generator->SetNullPoint(P(1, std::nan("")));
  const itk::ModifiedTimeType again = generator->GetMTime();
  EXPECT_GT(again, withNaN) << "a NaN never equals, so it is stored again";
  // Usage is still at its default of false here, so this call changes nothing and must leave the
  // time alone.
  generator->SetNullPointUsage(false);
  EXPECT_EQ(again, generator->GetMTime()) << "unchanged usage";
  generator->SetNullPointUsage(true);
  EXPECT_TRUE(generator->GetNullPointUsage());
}

TEST(InverseRegistrationKernelGenerator, AnalyticInversesArePrecachedAndMapEveryPointBack)
{
  // Both matrices have determinant 1 (for the second, 2.5 * 0.4 - 0.3 * 0), so they invert without
  // magnifying rounding errors and the round trip can be held to 1e-12.
  const struct
  {
    const char *name;
    PreCached2::Pointer kernel;
  } cases[] = {
    {"rotation by 30 degrees and shift", AffineKernel(std::cos(0.5236), -std::sin(0.5236), std::sin(0.5236), std::cos(0.5236), 4, -2)},
    {"anisotropic scaling and shear", AffineKernel(2.5, 0.3, 0, 0.4, -1, 7)},
  };
  for (const auto &c : cases)
  {
    auto generator = Generator2::New();
    // The null settings play no part on the analytic path.
    generator->SetNullPointUsage(true);
    // The null point is also the first point tested below, which must still count as mapped when
    // it comes back as (0, 0).
    generator->SetNullPoint(P(0, 0));
    // No grids are given: an analytic inverse needs none. A singular matrix with the same
    // arguments is refused, as RefusalsNameTheirReason checks.
    const Kernel2::Pointer inverse = generator->generateInverse(*c.kernel, nullptr, nullptr);
    ASSERT_STREQ("PreCachedRegistrationKernel", inverse->GetNameOfClass()) << c.name;
    EXPECT_FALSE(dynamic_cast<const PreCached2 &>(*inverse).usesNullVector()) << c.name;
    for (const Point2 &x : {P(0, 0), P(3.5, -8), P(-120, 45.25)})
    {
      Point2 y;
      Point2 back;
      // Goes forward through the kernel and back through its inverse, so the expected result is
      // the starting point itself and no inverse matrix has to be written down.
      ASSERT_TRUE(c.kernel->doMapPoint(x, y));
      ASSERT_TRUE(inverse->doMapPoint(y, back)) << c.name;
      EXPECT_NEAR(0.0, back.EuclideanDistanceTo(x), 1e-12) << c.name << " at " << x;
    }
  }
}

TEST(InverseRegistrationKernelGenerator, KernelsWithoutAnalyticInverseBecomeInvertingKernels)
{
  const auto grid = Grid();
  const auto fieldKernel = FieldKernel();
  // The second row is twice the first, so the determinant is 1 * 4 - 2 * 2 = 0 and no analytic
  // inverse exists.
  const auto singular = AffineKernel(1, 2, 2, 4, 0, 0);
  auto generator = Generator2::New();
  // Both settings differ from the defaults, so finding them in the functors below proves that the
  // generator handed them on.
  generator->SetNullPointUsage(true);
  generator->SetNullPoint(P(-5, 5));

  const Kernel2::Pointer byField = generator->generateInverse(*fieldKernel, fieldKernel->getLargestPossibleRepresentation(), grid);
  const Kernel2::Pointer byModel = generator->generateInverse(*singular, nullptr, grid);
  // Takes the inverse just made as its source. This step also makes byField generate its field, on
  // which the hasTransform() check further down relies.
  const Kernel2::Pointer ofInverse = generator->generateInverse(*byField, nullptr, grid);
  struct Case
  {
    const char *name;
    // Plain pointers: the smart pointers above own the kernels and have to outlive this table.
    const Kernel2 *inverse;
    const Kernel2 *source;
    const char *functor;
  };
  const Case cases[] = {
    {"field kernel", byField, fieldKernel, "FieldByFieldInversionFunctor"},
    {"singular matrix", byModel, singular, "FieldByModelInversionFunctor"},
    // Its model (once generated) is a field: inverted field by field, from the inverting kernel.
    {"inverting kernel", ofInverse, byField, "FieldByFieldInversionFunctor"},
  };
  for (const Case &c : cases)
  {
    const auto *inverting = dynamic_cast<const Inverting2 *>(c.inverse);
    ASSERT_NE(nullptr, inverting) << c.name << ": " << c.inverse->GetNameOfClass();
    // Compared by address, so the inverting kernel must refer to the very kernel it was given and
    // not to a clone. The same holds for the grid below.
    EXPECT_EQ(c.source, inverting->GetSourceKernel()) << c.name;
    const auto *functor = inverting->getTransformFunctor();
    ASSERT_NE(nullptr, functor);
    EXPECT_STREQ(c.functor, functor->GetNameOfClass()) << c.name;
    EXPECT_EQ(grid.GetPointer(), inverting->getLargestPossibleRepresentation()) << c.name;
    EXPECT_TRUE(functor->GetNullPointUsage()) << c.name;
    EXPECT_EQ(P(-5, 5), functor->GetNullPoint()) << c.name;
  }
  // Every inversion the system runs: 20 iterations, stop value 0.
  const auto *fieldFunctor =
    dynamic_cast<const orv::core::functors::FieldByFieldInversionFunctor<2, 2> *>(dynamic_cast<const Inverting2 &>(*byField).getTransformFunctor());
  ASSERT_NE(nullptr, fieldFunctor);
  EXPECT_EQ(fieldKernel.GetPointer(), fieldFunctor->getSourceKernel());
  EXPECT_EQ(20u, fieldFunctor->GetNumberOfIterations());
  EXPECT_EQ(0.0, fieldFunctor->GetStopValue());
  const auto *modelFunctor =
    dynamic_cast<const orv::core::functors::FieldByModelInversionFunctor<2, 2> *>(dynamic_cast<const Inverting2 &>(*byModel).getTransformFunctor());
  ASSERT_NE(nullptr, modelFunctor);
  // The functor works on the kernel's own transform model, not on a copy of it.
  EXPECT_EQ(singular->getTransformModel(), modelFunctor->getTransformModel());
  EXPECT_EQ(20u, modelFunctor->GetNumberOfIterations());
  EXPECT_EQ(0.0, modelFunctor->GetStopValue());
  // Inverting the inverting kernel generated its field (it was asked for its model); the first
  // inverse field of the constant shift is its negative in the interior.
  EXPECT_TRUE(dynamic_cast<const Inverting2 &>(*byField).hasTransform());
  // Nobody has asked this kernel for a point or its model yet. Reading its functor and its
  // representation in the loop above did not trigger the inversion.
  EXPECT_FALSE(dynamic_cast<const Inverting2 &>(*ofInverse).hasTransform());
  Point2 mapped;
  // The shift (0.5, -0.25) is taken off again: 4 - 0.5 = 3.5 and 4 + 0.25 = 4.25. The point lies
  // away from the border, where the inverse may differ.
  ASSERT_TRUE(byField->doMapPoint(P(4, 4), mapped));
  EXPECT_NEAR(0.0, mapped.EuclideanDistanceTo(P(3.5, 4.25)), 1e-12);
}

TEST(InverseRegistrationKernelGenerator, RefusalsNameTheirReason)
{
  const auto null2 = orv::core::NullRegistrationKernel<2, 2>::New();
  // An all-zero matrix cannot be inverted, so this kernel passes the default inverter's cast but
  // leaves the analytic path.
  const auto singular = AffineKernel(0, 0, 0, 0, 1, 1);
  const auto foreign = ForeignKernel::New();
  const auto generator = Generator2::New();
  const auto defaultInverter = orv::core::DefaultKernelInverter<2, 2>::New();
  // The generator's inverter is the one of the shared stack.
  const void *sharedInverter = Inverters2::findProvider(*singular);
  const auto nullInverter = orv::core::NullRegistrationKernelInverter<2, 2>::New();
  // Each case gives the call, the class of its exception and the description in two parts: the
  // thrower with its address, and the reason.
  struct Case
  {
    const char *name;
    std::function<void()> call;
    std::string className;
    std::string prefix;
    std::string message;
  };
  // The lambdas capture by reference, so the kernels, the generator and the inverters above must
  // live until the loop has run. Two cases call an inverter directly, because the stack would not
  // pass it a kernel of the wrong kind.
  const Case cases[] = {
    {"singular matrix without inverse grid", [&] { generator->generateInverse(*singular, nullptr, nullptr); }, "orv::ServiceException",
     ThrowPrefix("DefaultKernelInverter", sharedInverter), "Error: cannot invert kernel. Reason: pInverseFieldRepresentation not present."},
    {"no inverter", [&] { generator->generateInverse(*foreign, nullptr, Grid()); }, "orv::MissingProviderException",
     ThrowPrefix("InverseRegistrationKernelGenerator", generator.GetPointer()),
     "No responsible inverter available for given kernel. Kernel:ForeignKernel ("},
    {"null kernel to the default inverter", [&] { defaultInverter->invertKernel(*null2, nullptr, Grid(), false, P(0, 0)); },
     "orv::ServiceException", ThrowPrefix("DefaultKernelInverter", defaultInverter.GetPointer()),
     "Error: cannot invert kernel. Reason: cannot cast to RegistrationKernel: NullRegistrationKernel"},
    {"matrix kernel to the null inverter", [&] { nullInverter->invertKernel(*singular, nullptr, Grid(), false, P(0, 0)); },
     "orv::ServiceException", ThrowPrefix("NullRegistrationKernelInverter", nullInverter.GetPointer()),
     "Error: cannot invert kernel. Reason: cannot cast to NullRegistrationKernel: PreCachedRegistrationKernel"},
    {"precached kernel without model", [&] { generator->generateInverse(*PreCached2::New(), nullptr, Grid()); }, "orv::ServiceException",
     ThrowPrefix("DefaultKernelInverter", sharedInverter), "Error: cannot invert kernel. Reason: kernel has no transform model."},
  };
  for (const Case &c : cases)
  {
    const Thrown thrown = ThrownBy(c.call);
    EXPECT_EQ(c.className, thrown.className) << c.name << ": " << thrown.description;
    // Only as many characters as expected are compared, since some descriptions go on with details
    // that vary. The message for the foreign kernel, for example, stops at an opening bracket.
    EXPECT_EQ(c.prefix + c.message, thrown.description.substr(0, c.prefix.size() + c.message.size())) << c.name;
  }
}

TEST(InverseRegistrationKernelGenerator, TheInverseOfANullKernelIsANewNullKernel)
{
  const auto null3 = orv::core::NullRegistrationKernel<3, 3>::New();
  auto generator = orv::core::InverseRegistrationKernelGenerator<3, 3>::New();
  generator->SetNullPointUsage(true);
  // Neither grid is needed, because a null kernel has nothing to invert.
  const auto inverse = generator->generateInverse(*null3, nullptr, nullptr);
  ASSERT_STREQ("NullRegistrationKernel", inverse->GetNameOfClass());
  // Both kernels are alive here, so different addresses prove that the generator did not hand back
  // its argument.
  EXPECT_NE(null3.GetPointer(), inverse.GetPointer());
  itk::Point<double, 3> out(0.0);
  // A null kernel maps no point, and its inverse keeps to that.
  EXPECT_FALSE(inverse->doMapPoint(itk::Point<double, 3>(1.0), out));
}

TEST(InvertingRegistrationKernel, UsedFromFourThreadsAtOnceItInvertsOnce)
{
  const auto fieldKernel = FieldKernel();
  auto generator = Generator2::New();
  generator->SetNullPointUsage(true);
  generator->SetNullPoint(P(-99, 99));
  const Kernel2::Pointer inverse = generator->generateInverse(*fieldKernel, nullptr, Grid());
  const auto &inverting = dynamic_cast<const Inverting2 &>(*inverse);
  // The field must not exist yet, or the threads would have nothing to compete for.
  ASSERT_FALSE(inverting.hasTransform());

  auto output = CapturingLogOutput::New();
  // Added before the threads start, so that the messages of the one expected generation are
  // caught.
  orv::core::Logbook::addAdditionalLogOutput(output);
  // A starting gate: each thread counts down and then spins until all four have arrived, so their
  // first mappings fall close together, while the field is still missing.
  std::atomic<int> waiting{4};
  std::atomic<int> mapped{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      --waiting;
      while (waiting.load() > 0)
      {
      }
      for (int i = 0; i < 200; ++i)
      {
        Point2 out;
        // The distance is read only when the mapping succeeded. The result counts as 1 or 0, so
        // four threads with 200 good mappings each give 800.
        mapped += inverse->doMapPoint(P(4, 4), out) && out.EuclideanDistanceTo(P(3.5, 4.25)) < 1e-12;
      }
    });
  for (auto &thread : threads)
    thread.join();
  EXPECT_EQ(800, mapped.load());
  // Flushed before the entries are read, so that the counts below cover all that was logged.
  orv::core::Logbook::flush();
  int generations = 0;
  int inversions = 0;
  for (const std::string &entry : output->Entries())
  {
    generations += entry.find("Lazy field kernel needs to generate the field") != std::string::npos;
    inversions += entry.find("Generate field by field inversion") != std::string::npos;
  }
  // Checked apart because two objects report: the lazy kernel that it needs its field, and the
  // functor that it computes one. Four threads must still cause just one of each.
  EXPECT_EQ(1, generations);
  EXPECT_EQ(1, inversions);

  // The null settings reach the generated transform: a point outside the field maps to nothing.
  const auto *transform = dynamic_cast<const itk::GenericVectorFieldTransform<double, 2, 2> *>(inverting.getTransformModel());
  ASSERT_NE(nullptr, transform);
  EXPECT_TRUE(transform->GetUseNullPoint());
  EXPECT_EQ(P(-99, 99), transform->GetNullPoint());
  Point2 out;
  // x = 40 lies far beyond the 8 x 8 grid. The call reports failure and also writes the null point
  // to its output.
  EXPECT_FALSE(inverse->doMapPoint(P(40, 4), out));
  EXPECT_EQ(P(-99, 99), out);
}
