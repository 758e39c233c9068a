/*
 * Tests of the registration kernels, which map points through a transform, and of the functor and
 * decomposer they work with. Three kinds of kernel are compared: one that maps nothing, one that
 * is handed its transform, and one that asks a functor for it at the first use. A counting functor
 * shows how often a transform is really generated, also under several threads and after failures.
 * Most mapping checks of field transforms share one small field with a marked null vector, so
 * their expected points all come from the same numbers.
 */
#include "orvcoretesthelpers.h"
#include "orvfielddecomposer.h"
#include "orvinvertingregistrationkernel.h"
#include "orvlazyregistrationkernel.h"
#include "orvlogbook.h"
#include "orvnullregistrationkernel.h"
#include "orvprecachedregistrationkernel.h"

#include "itkgenericvectorfieldtransform.h"
#include "itknullvectorawarelinearinterpolateimagefunction.h"

#include <itkAffineTransform.h>
#include <itkDisplacementFieldTransform.h>
#include <itkIdentityTransform.h>
#include <itkTranslationTransform.h>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

using namespace orv::core;
using orvtest::P;

namespace
{
  using FieldTransform = itk::GenericVectorFieldTransform<double, 2, 2>;
  using Field = FieldTransform::DisplacementFieldType;
  using Point2 = itk::Point<double, 2>;

  /** A 3 x 3 field at spacing 2 and origin (10, 0), every vector (1, -1) but the null point (-9, -9)
   *  at index (2, 2); its transform uses the null point and the null-vector-aware interpolator. */
  FieldTransform::Pointer MarkedFieldTransform()
  {
    // The pixels lie at x = 10, 12, 14 and y = 0, 2, 4, so index (2, 2) is the point (14, 4).
    auto field = Field::New();
    field->SetRegions(Field::SizeType{{3, 3}});
    field->SetSpacing(Field::SpacingType(2.0));
    field->SetOrigin(P(10, 0));
    field->Allocate();
    Field::PixelType vector;
    vector[0] = 1.0;
    vector[1] = -1.0;
    field->FillBuffer(vector);
    Field::PixelType marker(-9.0);
    field->SetPixel({{2, 2}}, marker);
    auto transform = FieldTransform::New();
    auto interpolator = itk::orv::NULLVectorAwareLinearInterpolateImageFunction<Field>::New();
    // The marker is given twice, as a vector to the interpolator and as a point to the transform.
    // Both must hold the same numbers, or an interpolated marker would be taken for a real
    // displacement.
    interpolator->NullVector = marker;
    transform->SetInterpolator(interpolator);
    transform->SetDisplacementField(field);
    transform->SetNullPoint(P(-9, -9));
    transform->UseNullPointOn();
    return transform;
  }

  /** A functor that counts its calls and gives a new marked field transform, nothing, or an error. */
  class CountingFunctor : public functors::TransformGenerationFunctor<2, 2>
  {
  public:
    using Self = CountingFunctor;
    using Pointer = itk::SmartPointer<Self>;
    // The three outcomes a kernel has to cope with: a usable transform, a null pointer and an
    // exception.
    enum class Answer
    {
      Transform,
      Nothing,
      Error
    };

    static Pointer New(const InFieldRepresentationType *representation = nullptr)
    {
      // A new ITK object starts with a reference count of 1 and the smart pointer adds another.
      // UnRegister takes the first one back, so that the returned pointer is the only owner and
      // the functor is freed with its last user.
      Pointer functor = new Self(representation);
      functor->UnRegister();
      return functor;
    }

    TransformPointer generateTransform() const override
    {
      // Counted before the answer is chosen, so failed attempts count as well.
      ++calls;
      if (answer == Answer::Error)
        throw std::runtime_error("cannot generate");
      if (answer == Answer::Nothing)
        return nullptr;
      return MarkedFieldTransform();
    }

    // Mutable because generateTransform is const, and atomic because kernels used from several
    // threads may call it.
    mutable std::atomic<int> calls{0};
    // Not atomic: change it only while no other thread uses the functor.
    Answer answer = Answer::Transform;

  protected:
    explicit CountingFunctor(const InFieldRepresentationType *representation) : TransformGenerationFunctor(representation)
    {
      // The same null point as in the marked field. The test of the null settings also relies on
      // these values being set already after construction.
      this->SetNullPoint(P(-9, -9));
      this->SetNullPointUsage(true);
    }
  };

  std::string PrintOf(const itk::LightObject &object)
  {
    std::ostringstream text;
    object.Print(text);
    return text.str();
  }

  // The end of the message only. The tests put the prefix made from the class name and the
  // kernel's address in front of it.
  const std::string NotReady = "Error. Transform is not ready and cannot be prepared. Unable to map point.";
} // namespace

TEST(NullRegistrationKernel, MapsNothingAndCannotBePrecomputed)
{
  auto kernel = NullRegistrationKernel<2, 3>::New();
  EXPECT_EQ(2u, kernel->getInputDimensions());
  EXPECT_EQ(3u, kernel->getOutputDimensions());
  using Point3 = itk::Point<double, 3>;
  // Filled with 7 to show that the failed mapping does not write to its output.
  Point3 out(7.0);
  EXPECT_FALSE(kernel->doMapPoint(P(1, 2), out));
  EXPECT_EQ(Point3(7.0), out);
  EXPECT_FALSE(kernel->isRepresentationLimited());
  EXPECT_NE(std::string::npos, PrintOf(*kernel).find("Largest possible field representation: none\n"));
  EXPECT_NE(std::string::npos, PrintOf(*kernel).find("limited Representation: 0\n"));
  EXPECT_EQ(orvtest::ThrowPrefix("NullRegistrationKernel", kernel.GetPointer()) +
              "Error. Cannot precompute kernel/field. NullRegistrationKernel is not a valid Kernel and cannot be precomputed.",
            orvtest::ThrownBy([&] { kernel->precomputeKernel(); }).description);
  // The clone must be an object of its own, not a second pointer to the same kernel.
  auto clone = kernel->Clone();
  ASSERT_TRUE(clone.IsNotNull());
  EXPECT_NE(kernel.GetPointer(), clone.GetPointer());
}

TEST(PreCachedRegistrationKernel, WithoutModelNothingCanBeMappedOrDescribed)
{
  auto kernel = PreCachedRegistrationKernel<2, 2>::New();
  // The prefix holds the address of this kernel, so it has to be made anew for each kernel under
  // test.
  const std::string prefix = orvtest::ThrowPrefix("PreCachedRegistrationKernel", kernel.GetPointer());
  Point2 out;
  EXPECT_EQ(prefix + NotReady, orvtest::ThrownBy([&] { kernel->doMapPoint(P(0, 0), out); }).description);
  EXPECT_EQ(prefix + "Error. Cannot precompute kernel/field.", orvtest::ThrownBy([&] { kernel->precomputeKernel(); }).description);
  // This message comes without the kernel prefix. The same text is expected from three calls: the
  // representation itself, the question whether it is limited, and Print, which needs the
  // representation for its output.
  const std::string representation =
    "Exception: Error. Cannot get representation descriptor in PreCachedTransformPolicy. Transform is not set.";
  EXPECT_EQ(representation, orvtest::ThrownBy([&] { kernel->getLargestPossibleRepresentation(); }).description);
  EXPECT_EQ(representation, orvtest::ThrownBy([&] { kernel->isRepresentationLimited(); }).description);
  EXPECT_EQ(representation, orvtest::ThrownBy([&] { PrintOf(*kernel); }).description);
  EXPECT_EQ("Unkown", kernel->getTransformModelName());
  PreCachedRegistrationKernel<2, 2>::MatrixType matrix;
  PreCachedRegistrationKernel<2, 2>::OutputVectorType offset;
  // Asking for matrix and offset without a transform is answered with false, not with an
  // exception.
  EXPECT_FALSE(kernel->getAffineMatrixAndOffset(matrix, offset));
}

TEST(PreCachedRegistrationKernel, AnalyticModelsMapEveryPointAndDecomposeIntoMatrixAndOffset)
{
  auto affine = itk::AffineTransform<double, 2>::New();
  itk::AffineTransform<double, 2>::MatrixType rotation;
  // A rotation by 90 degrees takes (x, y) to (-y, x). With the offset (5, -3), the point (1, 2)
  // goes to (-2, 1) and then to (3, -2).
  rotation[0][0] = 0;
  rotation[0][1] = -1;
  rotation[1][0] = 1;
  rotation[1][1] = 0;
  affine->SetMatrix(rotation);
  itk::AffineTransform<double, 2>::OutputVectorType shift;
  shift[0] = 5;
  shift[1] = -3;
  affine->SetOffset(shift);
  auto translation = itk::TranslationTransform<double, 2>::New();
  // The translation uses the same offset: (1, 2) goes to (6, -1), and its matrix must come out as
  // identity, with 0 at entry (0, 1).
  translation->SetOffset(shift);

  struct Case
  {
    const char *name;
    itk::Transform<double, 2, 2>::Pointer model;
    Point2 image;    // of the point (1, 2)
    double m01, dx; // matrix entry (0, 1) and offset component 0
  };
  const Case cases[] = {
    {"affine", affine.GetPointer(), P(3, -2), -1, 5},
    {"translation", translation.GetPointer(), P(6, -1), 0, 5},
    {"identity", itk::IdentityTransform<double, 2>::New().GetPointer(), P(1, 2), 0, 0},
  };
  for (const Case &c : cases)
  {
    auto kernel = PreCachedRegistrationKernel<2, 2>::New();
    kernel->setTransformModel(c.model);
    EXPECT_FALSE(kernel->isRepresentationLimited()) << c.name;
    EXPECT_FALSE(kernel->usesNullVector()) << c.name;
    Point2 out;
    EXPECT_TRUE(kernel->doMapPoint(P(1, 2), out)) << c.name;
    // Exact comparison is fine here: all the numbers are small integers, which double holds
    // without rounding.
    EXPECT_EQ(c.image, out) << c.name;
    PreCachedRegistrationKernel<2, 2>::MatrixType matrix;
    PreCachedRegistrationKernel<2, 2>::OutputVectorType offset;
    ASSERT_TRUE(kernel->getAffineMatrixAndOffset(matrix, offset)) << c.name;
    EXPECT_EQ(c.m01, matrix[0][1]) << c.name;
    EXPECT_EQ(c.dx, offset[0]) << c.name;
    EXPECT_EQ(c.model->GetNameOfClass(), kernel->getTransformModelName()) << c.name;
    // Passes if nothing is thrown: a kernel that already has its transform has nothing left to
    // compute.
    kernel->precomputeKernel();
  }
}

TEST(PreCachedRegistrationKernel, AFieldModelIsLimitedToItsGridAndHonoursItsNullPoint)
{
  auto kernel = PreCachedRegistrationKernel<2, 2>::New();
  kernel->setTransformModel(MarkedFieldTransform());
  EXPECT_TRUE(kernel->usesNullVector());
  // The kernel's null vector is taken from the null point of the transform it was given.
  EXPECT_EQ(P(-9, -9).GetVectorFromOrigin(), kernel->getNullVector());
  struct Case
  {
    const char *name;
    Point2 in;
    bool mapped;
    Point2 out;
  };
  // (11, 1) lies at index (0.5, 0.5), where all four neighbours hold (1, -1), so it maps to (12,
  // 0). (16, 1) has x index 3, beyond the last index 2. (13, 3) lies at index (1.5, 1.5), so the
  // marker is one of its four neighbours.
  const Case cases[] = {
    {"inside", P(11, 1), true, P(12, 0)},
    {"outside", P(16, 1), false, P(-9, -9)},
    {"on the marker", P(14, 4), false, P(-9, -9)},
    // (13, 3) draws on the marker with weight 1/4: the null-aware interpolator gives the marker.
    {"beside the marker", P(13, 3), false, P(-9, -9)},
  };
  for (const Case &c : cases)
  {
    Point2 out;
    EXPECT_EQ(c.mapped, kernel->doMapPoint(c.in, out)) << c.name;
    // The output is checked for failed mappings too: with a null point in use it is set to that
    // point, unlike the null kernel, which leaves it alone.
    EXPECT_EQ(c.out, out) << c.name;
  }
  // Grid 3 x 3 at spacing 2: extent 6 by 6 from (10, 0).
  const auto representation = kernel->getLargestPossibleRepresentation();
  ASSERT_TRUE(representation.IsNotNull());
  EXPECT_TRUE(kernel->isRepresentationLimited());
  EXPECT_EQ(6.0, representation->getSize()[0]);
  EXPECT_EQ(P(10, 0), representation->getOrigin());
  EXPECT_EQ(2.0, representation->getSpacing()[1]);
  PreCachedRegistrationKernel<2, 2>::MatrixType matrix;
  PreCachedRegistrationKernel<2, 2>::OutputVectorType offset;
  // A field transform has no single matrix and offset, so the answer is false although a transform
  // is set.
  EXPECT_FALSE(kernel->getAffineMatrixAndOffset(matrix, offset));

  auto clone = kernel->Clone();
  // The clone shares the transform of its source; the field is not copied.
  EXPECT_EQ(kernel->getTransformModel(), clone->getTransformModel());
  EXPECT_NE(std::string::npos, PrintOf(*kernel).find("Use null vector: 1\n"));
  EXPECT_NE(std::string::npos, PrintOf(*kernel).find("Null vector: [-9, -9]\n"));
}

TEST(FieldDecomposer, FindsTheFieldOfBothFieldTransforms)
{
  using Decomposer = FieldDecomposer<2, 2>;
  Decomposer::FieldConstPointer field;
  EXPECT_EQ("Exception: Error decomposing field of transform. Passed kernel pointer is NULL.",
            orvtest::ThrownBy([&] { Decomposer::decomposeTransform(nullptr, field); }).description);

  auto generic = MarkedFieldTransform();
  ASSERT_TRUE(Decomposer::decomposeTransform(generic, field));
  EXPECT_EQ(generic->GetDisplacementField(), field.GetPointer());

  auto itkField = itk::DisplacementFieldTransform<double, 2>::New();
  // Only the identity of the field is compared, so it gets no size and no pixels.
  auto other = Field::New();
  itkField->SetDisplacementField(other);
  ASSERT_TRUE(Decomposer::decomposeTransform(itkField, field));
  EXPECT_EQ(other.GetPointer(), field.GetPointer());

  // An affine transform has no field. The answer is false, and the output pointer keeps the field
  // found before.
  EXPECT_FALSE(Decomposer::decomposeTransform(itk::AffineTransform<double, 2>::New(), field));
  EXPECT_EQ(other.GetPointer(), field.GetPointer());
}

TEST(LazyRegistrationKernel, GeneratesItsTransformOnceAtTheFirstMapping)
{
  // Captures the log, so that the messages around the generation can be counted at the end.
  auto output = orvtest::CapturingLogOutput::New();
  Logbook::addAdditionalLogOutput(output);
  // The functor carries the descriptor, which lets the kernel tell its representation before any
  // transform exists.
  auto descriptor = FieldRepresentationDescriptor<2>::New();
  auto functor = CountingFunctor::New(descriptor);
  auto kernel = LazyRegistrationKernel<2, 2>::New();
  kernel->setTransformFunctor(functor);

  // Nothing of this generates.
  EXPECT_FALSE(kernel->hasTransform());
  EXPECT_EQ("Unkown", kernel->getTransformModelName());
  EXPECT_EQ(descriptor.GetPointer(), kernel->getLargestPossibleRepresentation().GetPointer());
  EXPECT_TRUE(kernel->isRepresentationLimited());
  EXPECT_TRUE(kernel->usesNullVector());
  // The text does not matter here, only that printing does not set off the generation.
  PrintOf(*kernel);
  LazyRegistrationKernel<2, 2>::MatrixType matrix;
  LazyRegistrationKernel<2, 2>::OutputVectorType offset;
  EXPECT_FALSE(kernel->getAffineMatrixAndOffset(matrix, offset));
  // All the questions above were answered from the functor's settings or with a default.
  EXPECT_EQ(0, functor->calls.load());

  Point2 out;
  // The first mapping sets off the generation; every later call in this test has to use the stored
  // transform.
  EXPECT_TRUE(kernel->doMapPoint(P(11, 1), out));
  EXPECT_EQ(P(12, 0), out);
  // A point that cannot be mapped is not a failed generation, so the functor must not be asked
  // again.
  EXPECT_FALSE(kernel->doMapPoint(P(14, 4), out));
  kernel->precomputeKernel();
  EXPECT_STREQ("GenericVectorFieldTransform", kernel->getTransformModel()->GetNameOfClass());
  EXPECT_TRUE(kernel->hasTransform());
  EXPECT_EQ(1, functor->calls.load());

  // The entries are read only after a flush, so that no message is still on its way to the output.
  Logbook::flush();
  int needs = 0, generated = 0;
  for (const std::string &entry : output->Entries())
  {
    // The comparison gives 0 or 1, so each sum is the number of entries with that text.
    needs += entry.find("Lazy field kernel needs to generate the field") != std::string::npos;
    generated += entry.find("Lazy field kernel has generated the field") != std::string::npos;
  }
  EXPECT_EQ(1, needs);
  EXPECT_EQ(1, generated);
}

TEST(LazyRegistrationKernel, ConcurrentFirstMappingsGenerateOnce)
{
  auto functor = CountingFunctor::New();
  auto kernel = LazyRegistrationKernel<2, 2>::New();
  kernel->setTransformFunctor(functor);
  // The threads only count; the count is checked after they have joined.
  std::atomic<int> mapped{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      // All four threads start without a transform, so their first calls may meet during the
      // generation, while the later ones read the finished transform.
      for (int i = 0; i < 1000; ++i)
      {
        Point2 out;
        // The output point is compared only if the mapping succeeded. One wrong or failed mapping
        // makes the sum less than 4 x 1000.
        mapped += kernel->doMapPoint(P(11, 1), out) && out == P(12, 0);
      }
    });
  for (auto &thread : threads)
    thread.join();
  EXPECT_EQ(4000, mapped);
  // More than one call would mean that two threads both found the transform missing and both
  // generated it.
  EXPECT_EQ(1, functor->calls.load());
}

TEST(LazyRegistrationKernel, AFailedGenerationLeavesNoTransformAndIsTriedAgain)
{
  for (const auto answer : {CountingFunctor::Answer::Error, CountingFunctor::Answer::Nothing})
  {
    auto functor = CountingFunctor::New();
    functor->answer = answer;
    auto kernel = LazyRegistrationKernel<2, 2>::New();
    kernel->setTransformFunctor(functor);
    const std::string prefix = orvtest::ThrowPrefix("LazyRegistrationKernel", kernel.GetPointer());
    Point2 out;
    // With a null result the kernel throws its own exception, whose text depends on the method
    // called. An exception from the functor keeps its type instead.
    if (answer == CountingFunctor::Answer::Nothing)
    {
      EXPECT_EQ(prefix + NotReady, orvtest::ThrownBy([&] { kernel->doMapPoint(P(11, 1), out); }).description);
      EXPECT_EQ(prefix + "Error. Cannot return field. checkAndPrepareField() failed.",
                orvtest::ThrownBy([&] { kernel->getTransformModel(); }).description);
      EXPECT_EQ(prefix + "Error. Cannot precompute kernel/field.", orvtest::ThrownBy([&] { kernel->precomputeKernel(); }).description);
    }
    else
    {
      // The functor's exception passes through, with both locks released.
      EXPECT_THROW(kernel->doMapPoint(P(11, 1), out), std::runtime_error);
      EXPECT_THROW(kernel->precomputeKernel(), std::runtime_error);
    }
    EXPECT_FALSE(kernel->hasTransform());
    const int calls = functor->calls.load();
    // Each failed call has to try again, so at least two attempts are counted in either branch. It
    // is a lower bound because the branches make different numbers of calls: three here, two
    // there.
    EXPECT_LE(2, calls);
    // The same kernel and functor go on after the failure: a single further attempt must be
    // enough, which shows that nothing of the failure was kept.
    functor->answer = CountingFunctor::Answer::Transform;
    EXPECT_TRUE(kernel->doMapPoint(P(11, 1), out));
    EXPECT_EQ(calls + 1, functor->calls.load());
  }
}

TEST(LazyRegistrationKernel, WithoutFunctorNothingIsGeneratedOrDereferenced)
{
  auto kernel = LazyRegistrationKernel<2, 2>::New();
  const std::string prefix = orvtest::ThrowPrefix("LazyRegistrationKernel", kernel.GetPointer());
  // This method reports a missing transform by its return value; the mapping and the getter below
  // turn the same state into exceptions.
  EXPECT_FALSE(kernel->checkAndPrepareTransform());
  Point2 out;
  EXPECT_EQ(prefix + NotReady, orvtest::ThrownBy([&] { kernel->doMapPoint(P(0, 0), out); }).description);
  EXPECT_EQ(prefix + "Error. Cannot return field. checkAndPrepareField() failed.",
            orvtest::ThrownBy([&] { kernel->getTransformModel(); }).description);
  // Both answers come from the functor as long as there is no transform. Without either they are
  // false, where the kernel with a preset transform throws.
  EXPECT_FALSE(kernel->isRepresentationLimited());
  EXPECT_FALSE(kernel->usesNullVector());
  EXPECT_NE(std::string::npos, PrintOf(*kernel).find("Generation functor : NULL\n"));
  EXPECT_NE(std::string::npos, PrintOf(*kernel).find("Transform : NULL\n"));

  EXPECT_EQ(prefix + "Error. Cannot set functor. Functor points to NULL.",
            orvtest::ThrownBy([&] { kernel->setTransformFunctor(nullptr); }).description);
  auto functor = CountingFunctor::New();
  kernel->setTransformFunctor(functor);
  // The refused null must not push out the functor that is already set.
  EXPECT_THROW(kernel->setTransformFunctor(nullptr), orv::core::ExceptionObject);
  EXPECT_EQ(functor.GetPointer(), kernel->getTransformFunctor());
}

TEST(LazyRegistrationKernel, ALaterFunctorDoesNotChangeTheGeneratedTransform)
{
  auto first = CountingFunctor::New();
  auto kernel = LazyRegistrationKernel<2, 2>::New();
  kernel->setTransformFunctor(first);
  kernel->precomputeKernel();
  // Kept to compare addresses: a transform generated anew would be another object.
  const auto *transform = kernel->getTransformModel();
  auto second = CountingFunctor::New();
  kernel->setTransformFunctor(second);
  Point2 out;
  EXPECT_TRUE(kernel->doMapPoint(P(11, 1), out));
  EXPECT_EQ(transform, kernel->getTransformModel());
  // A new functor does not discard a finished transform, so it is not even asked.
  EXPECT_EQ(0, second->calls.load());
}

TEST(InvertingRegistrationKernel, AClonedInvertingKernelIsALazyKernelWithoutSource)
{
  auto functor = CountingFunctor::New();
  auto source = PreCachedRegistrationKernel<2, 2>::New();
  source->setTransformModel(itk::IdentityTransform<double, 2>::New());
  auto kernel = InvertingRegistrationKernel<2, 2>::New();
  kernel->setTransformFunctor(functor);
  kernel->SetSourceKernel(source);
  EXPECT_EQ(source.GetPointer(), kernel->GetSourceKernel());
  // Generated before cloning, so that the clone can take over the finished transform and the count
  // stays at 1.
  kernel->precomputeKernel();

  // Clone hands back a kernel of the lazy base type. It shares transform and functor, but the cast
  // below shows that it is no inverting kernel, so it has no source kernel.
  LazyRegistrationKernel<2, 2>::Pointer clone = kernel->Clone();
  ASSERT_TRUE(clone.IsNotNull());
  EXPECT_STREQ("LazyRegistrationKernel", clone->GetNameOfClass());
  using Inverting = InvertingRegistrationKernel<2, 2>;
  EXPECT_EQ(nullptr, dynamic_cast<Inverting *>(clone.GetPointer()));
  EXPECT_EQ(kernel->getTransformModel(), clone->getTransformModel());
  EXPECT_EQ(kernel->getTransformFunctor(), clone->getTransformFunctor());
  EXPECT_EQ(1, functor->calls.load());

  const std::string print = PrintOf(*kernel);
  EXPECT_NE(std::string::npos, print.find("Source kernel :PreCachedRegistrationKernel (")) << print;
  const auto time = kernel->GetMTime();
  // Setting the same source again is no change and must not raise the modification time, which
  // would make the kernel look newer than it is.
  kernel->SetSourceKernel(source);
  EXPECT_EQ(time, kernel->GetMTime());
}

TEST(TransformGenerationFunctor, NullSettingsMarkTheFunctorModifiedOnlyOnChange)
{
  auto functor = CountingFunctor::New();
  const auto time = functor->GetMTime();
  // These are the values the constructor has set, so neither call may count as a change.
  functor->SetNullPoint(P(-9, -9));
  functor->SetNullPointUsage(true);
  EXPECT_EQ(time, functor->GetMTime());
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN is unequal to itself, so a point with a NaN component never equals the stored one. Setting
  // it a second time therefore counts as a change again.
  functor->SetNullPoint(P(nan, 0));
  const auto afterNaN = functor->GetMTime();
  EXPECT_LT(time, afterNaN);
  functor->SetNullPoint(P(nan, 0));
  EXPECT_LT(afterNaN, functor->GetMTime());
}
