/*
 * Checks the field transform through its public interface: mapping of points, the null point, both
 * parameter arrays, cloning and the calls it refuses. Most tests load the same small field, whose
 * vectors grow linearly with the index, so that expected points can be worked out by hand. Errors
 * are compared as whole texts that include the address of the throwing object. Each test builds
 * its own transforms and fields, so the tests can run in any order.
 */
#include "itkgenericvectorfieldtransform.h"
#include "itknullvectorawarelinearinterpolateimagefunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>

namespace
{
  using Transform2D = itk::GenericVectorFieldTransform<double, 2, 2>;
  using Transform3D = itk::GenericVectorFieldTransform<double, 3, 3>;
  using Field2D = Transform2D::DisplacementFieldType;

  // lowest() is the most negative finite double; min() would be the smallest positive normal one.
  constexpr double Lowest = std::numeric_limits<double>::lowest();

  /** A 4 x 3 field at spacing (1, 2) and origin (10, 20): (x, y) holds (x, 10 y). */
  Field2D::Pointer RampField()
  {
    auto field = Field2D::New();
    field->SetRegions(Field2D::SizeType{{4, 3}});
    // The vector constructor reads two doubles from the bare pointer; the temporary that owns them
    // lives until the end of this statement.
    field->SetSpacing(itk::Vector<double, 2>(std::vector<double>{1.0, 2.0}.data()));
    const double origin[2] = {10.0, 20.0};
    field->SetOrigin(origin);
    field->Allocate();
    for (itk::IndexValueType y = 0; y < 3; ++y)
      for (itk::IndexValueType x = 0; x < 4; ++x)
      {
        Field2D::PixelType value;
        // Both components are linear in the index, so linear interpolation reproduces them between
        // pixels. The factor 10 tells the axes apart: a swapped x and y would show in the result.
        value[0] = static_cast<double>(x);
        value[1] = 10.0 * static_cast<double>(y);
        field->SetPixel({{x, y}}, value);
      }
    return field;
  }

  // Takes physical coordinates, not indices: in the ramp field, Point(11, 22) is pixel (1, 1), as
  // (11 - 10) / 1 = 1 and (22 - 20) / 2 = 1.
  Transform2D::InputPointType Point(double x, double y)
  {
    Transform2D::InputPointType point;
    point[0] = x;
    point[1] = y;
    return point;
  }

  /** The exception's description, or "" when `call` throws nothing. */
  std::string ErrorOf(const std::function<void()> &call)
  {
    // Only ITK exceptions are turned into text; another type leaves the helper and fails the test.
    // The description is used because what() also holds the source file and line.
    try
    {
      call();
    }
    catch (const itk::ExceptionObject &error)
    {
      return error.GetDescription();
    }
    return "";
  }

  /** The ITK error form of the transform's messages. */
  std::string ItkError(const itk::Object *transform, const std::string &message)
  {
    // The address in the text ties an expected message to one instance, so it must be built from
    // the very transform that is called.
    std::ostringstream text;
    text << "itk::ERROR: GenericVectorFieldTransform(" << static_cast<const void *>(transform) << "): " << message;
    return text.str();
  }
} // namespace

TEST(GenericVectorFieldTransform, ANewTransformHasNoFieldAndTheDefaultNullPoint)
{
  auto transform = Transform2D::New();
  EXPECT_EQ(ItkError(transform, "No displacement field is specified."), ErrorOf([&] { transform->TransformPoint(Point(0, 0)); }));
  EXPECT_FALSE(transform->GetUseNullPoint());
  EXPECT_EQ(Lowest, transform->GetNullPoint()[0]);
  EXPECT_EQ(Lowest, transform->GetNullPoint()[1]);
  // Size, origin and spacing take D entries each and the direction D x D: 2 + 2 + 2 + 4 = 10 here,
  // 3 + 3 + 3 + 9 = 18 in 3-D. The array has this length even without a field.
  EXPECT_EQ(10u, transform->GetFixedParameters().Size());
  EXPECT_EQ(18u, Transform3D::New()->GetFixedParameters().Size());
  EXPECT_EQ(0u, transform->GetNumberOfParameters());
  // The local count is the length of one vector, so it is 2 while the total count is still 0.
  EXPECT_EQ(2u, transform->GetNumberOfLocalParameters());
  EXPECT_EQ(itk::TransformBaseTemplateEnums::TransformCategory::DisplacementField, transform->GetTransformCategory());
  EXPECT_FALSE(transform->IsLinear());
  EXPECT_TRUE(transform->GetInverseTransform().IsNull());
  std::ostringstream print;
  transform->Print(print);
  const std::string text = print.str();
  // The line is 28 characters long with its newline, so this requires it to be the very end of the
  // output. A changed text needs a changed length here.
  EXPECT_EQ("Displacement field not set.\n", text.substr(text.size() - 28)) << text;
  EXPECT_NE(std::string::npos, text.find("UseNullPoint: 0\n"));
  // A stream's default precision of six digits prints the lowest double in this form.
  EXPECT_NE(std::string::npos, text.find("NullPoint: [-1.79769e+308, -1.79769e+308]\n"));
}

TEST(GenericVectorFieldTransform, WithoutInterpolatorAPointCannotBeMapped)
{
  auto transform = Transform2D::New();
  // The interpolator is removed before the field is set, so setting a field must work without one;
  // the error is due only when a point is mapped.
  transform->SetInterpolator(nullptr);
  transform->SetDisplacementField(RampField());
  EXPECT_EQ(ItkError(transform, "No interpolator is specified."), ErrorOf([&] { transform->TransformPoint(Point(11, 22)); }));
}

TEST(GenericVectorFieldTransform, APointMovesByTheInterpolatedVector)
{
  auto transform = Transform2D::New();
  transform->SetDisplacementField(RampField());
  // (11.5, 23) is the continuous index (1.5, 1.5): the vector there is (1.5, 15).
  const auto mapped = transform->TransformPoint(Point(11.5, 23.0));
  // 11.5 + 1.5 = 13 and 23 + 15 = 38. The comparison allows a few units of rounding because four
  // pixels are blended.
  EXPECT_DOUBLE_EQ(13.0, mapped[0]);
  EXPECT_DOUBLE_EQ(38.0, mapped[1]);
  // On a grid point the vector is the pixel's: index (3, 0) holds (3, 0).
  const auto corner = transform->TransformPoint(Point(13.0, 20.0));
  // 13 + 3 = 16 and 20 + 0 = 20, compared exactly since a single pixel has all the weight.
  EXPECT_EQ(16.0, corner[0]);
  EXPECT_EQ(20.0, corner[1]);
}

TEST(GenericVectorFieldTransform, OutsideTheFieldAPointMapsToItselfOrToTheNullPoint)
{
  auto transform = Transform2D::New();
  transform->SetDisplacementField(RampField());
  transform->SetNullPoint(Point(-1, -2));
  // The buffer ends half a step beyond the last grid point: 13.5 on the first axis.
  const auto outside = Point(13.6, 22.0);
  // 13.6 is the continuous index 3.6, past the limit of 3.5. The null point is already set, but
  // with its use still off the point comes back unmoved.
  EXPECT_EQ(outside, transform->TransformPoint(outside));
  transform->UseNullPointOn();
  EXPECT_EQ(Point(-1, -2), transform->TransformPoint(outside));
  // 13.4 is index 3.4, still inside although beyond the last pixel, so the point is moved by the
  // field and not replaced by the null point.
  EXPECT_NE(Point(-1, -2), transform->TransformPoint(Point(13.4, 22.0)));
}

TEST(GenericVectorFieldTransform, AFieldVectorEqualToTheNullPointMapsToTheNullPointWhateverTheUsage)
{
  // The flag governs points outside the field; a marker inside it must act the same with the flag
  // on or off.
  for (const bool usage : {false, true})
  {
    auto transform = Transform2D::New();
    auto field = RampField();
    Field2D::PixelType marker;
    marker[0] = -7.0;
    marker[1] = 4.0;
    field->SetPixel({{2, 1}}, marker);
    transform->SetDisplacementField(field);
    transform->SetNullPoint(Point(-7, 4));
    transform->SetUseNullPoint(usage);
    // The result is the null point itself, not the point moved by the marker, which would be (12 -
    // 7, 22 + 4) = (5, 26).
    EXPECT_EQ(Point(-7, 4), transform->TransformPoint(Point(12.0, 22.0))) << "usage " << usage;
    // Beside it the plain linear interpolation of the default interpolator blends the marker in.
    EXPECT_NE(Point(-7, 4), transform->TransformPoint(Point(12.5, 22.0))) << "usage " << usage;
  }
}

TEST(GenericVectorFieldTransform, FixedParametersMakeAZeroFieldOfTheirGeometry)
{
  auto transform = Transform2D::New();
  // Size 3 x 2, origin (1, -1), spacing (0.5, 2), direction rotated by 90 degrees.
  Transform2D::FixedParametersType fixed(10);
  const double values[10] = {3, 2, 1, -1, 0.5, 2, 0, -1, 1, 0};
  for (unsigned int i = 0; i < 10; ++i)
    fixed[i] = values[i];
  // No field has been set before, so the transform has to allocate one from these ten numbers and
  // fill it with zero vectors.
  transform->SetFixedParameters(fixed);
  EXPECT_EQ(fixed, transform->GetFixedParameters());
  const Field2D *field = transform->GetDisplacementField();
  ASSERT_NE(nullptr, field);
  EXPECT_EQ(6u, field->GetLargestPossibleRegion().GetNumberOfPixels());
  // 3 x 2 pixels with two components each give 12 parameters.
  EXPECT_EQ(12u, transform->GetNumberOfParameters());
  // Index (1, 1) lies at origin + direction * (0.5, 2) = (1 - 2, -1 + 0.5).
  EXPECT_EQ(Point(-1.0, -0.5), transform->TransformPoint(Point(-1.0, -0.5)));

  Transform3D::FixedParametersType fixed3D(18);
  fixed3D.Fill(0.0);
  // In 3-D, entries 0 to 2 are the size, 3 to 5 the origin, 6 to 8 the spacing and 9 to 17 the
  // direction by rows, whose diagonal is 9, 13 and 17.
  fixed3D[0] = fixed3D[1] = fixed3D[2] = 2;
  fixed3D[6] = fixed3D[7] = fixed3D[8] = 1;
  fixed3D[9] = fixed3D[13] = fixed3D[17] = 1;
  auto transform3D = Transform3D::New();
  transform3D->SetFixedParameters(fixed3D);
  EXPECT_EQ(fixed3D, transform3D->GetFixedParameters());
  // 2 x 2 x 2 pixels with three components each.
  EXPECT_EQ(24u, transform3D->GetNumberOfParameters());
}

TEST(GenericVectorFieldTransform, FixedParametersThatDescribeNoGridAreRefusedAndChangeNothing)
{
  struct Case
  {
    const char *name;
    // Position in the fixed array: 0 and 1 size, 2 and 3 origin, 4 and 5 spacing, 6 to 9
    // direction.
    unsigned int index;
    double value;
    const char *message;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // The valid array: size 3 x 2, origin 0, spacing 1, identity direction.
  const double valid[10] = {3, 2, 0, 0, 1, 1, 1, 0, 0, 1};
  // Each row spoils one entry of the valid array, so a message can be traced to that entry. The
  // size 1e19 is whole but exceeds the largest signed 64-bit index, about 9.2e18; a 0 at entry 9
  // leaves the direction rows (1, 0) and (0, 0), with determinant 0.
  const Case cases[] = {
    {"size 0", 0, 0.0, "The fixed parameters give a size of 0 on axis 0; sizes are whole numbers of at least 1."},
    {"fractional size", 1, 2.5, "The fixed parameters give a size of 2.5 on axis 1; sizes are whole numbers of at least 1."},
    {"negative size", 0, -3.0, "The fixed parameters give a size of -3 on axis 0; sizes are whole numbers of at least 1."},
    {"size NaN", 1, nan, "The fixed parameters give a size of nan on axis 1; sizes are whole numbers of at least 1."},
    {"size beyond an index", 0, 1e19, "The fixed parameters give a size of 1e+19 on axis 0; sizes are whole numbers of at least 1."},
    {"infinite origin", 2, inf, "The fixed parameters give a field geometry that is not finite, or a spacing that is not positive."},
    {"zero spacing", 5, 0.0, "The fixed parameters give a field geometry that is not finite, or a spacing that is not positive."},
    {"NaN direction", 8, nan, "The fixed parameters give a field geometry that is not finite, or a spacing that is not positive."},
    {"singular direction", 9, 0.0, "The fixed parameters give a singular direction."},
  };
  for (const Case &c : cases)
  {
    auto transform = Transform2D::New();
    transform->SetDisplacementField(RampField());
    const Field2D *before = transform->GetDisplacementField();
    // Plain auto makes a copy; a reference would follow the transform's own array and could not
    // reveal a change.
    const auto fixedBefore = transform->GetFixedParameters();
    Transform2D::FixedParametersType fixed(10);
    for (unsigned int i = 0; i < 10; ++i)
      fixed[i] = valid[i];
    fixed[c.index] = c.value;
    EXPECT_EQ(ItkError(transform, c.message), ErrorOf([&] { transform->SetFixedParameters(fixed); })) << c.name;
    // The same pointer means the old field was kept, not replaced by an equal one, so the checks
    // must come before any assignment.
    EXPECT_EQ(before, transform->GetDisplacementField()) << c.name;
    EXPECT_EQ(fixedBefore, transform->GetFixedParameters()) << c.name;
  }

  // 2^31 x 2^31 vectors of 16 bytes: 64 EiB, more than any machine holds.
  auto transform = Transform2D::New();
  Transform2D::FixedParametersType huge(10);
  for (unsigned int i = 0; i < 10; ++i)
    huge[i] = valid[i];
  // Each size passes the whole-number check by itself; only the product is too large. 2^62 pixels
  // of 16 bytes are 2^66 bytes, about 7.3787e19, which no 64-bit integer can hold.
  huge[0] = huge[1] = 2147483648.0;
  EXPECT_EQ(ItkError(transform, "The fixed parameters give a field of 7.3787e+19 bytes, more than the machine's memory."),
            ErrorOf([&] { transform->SetFixedParameters(huge); }));

  // One entry short of the ten that a 2-D transform needs.
  Transform2D::FixedParametersType nine(9);
  nine.Fill(1.0);
  EXPECT_EQ(ItkError(transform, "The fixed parameters are not the right size."), ErrorOf([&] { transform->SetFixedParameters(nine); }));
}

TEST(GenericVectorFieldTransform, TheParametersAreAViewOntoTheField)
{
  auto transform = Transform2D::New();
  auto field = RampField();
  transform->SetDisplacementField(field);
  ASSERT_EQ(24u, transform->GetNumberOfParameters());
  // Pixel (1, 0) is the second vector: parameters 2 and 3.
  EXPECT_EQ(1.0, transform->GetParameters()[2]);

  Transform2D::ParametersType parameters(24);
  parameters.Fill(0.5);
  transform->SetParameters(parameters);
  // Component 1 of pixel (3, 2) is parameter 23, the last one. Reading it through the caller's own
  // pointer shows that the transform writes into the field it was given and not into a copy.
  EXPECT_EQ(0.5, field->GetPixel({{3, 2}})[1]);

  Transform2D::DerivativeType update(24);
  update.Fill(1.0);
  transform->UpdateTransformParameters(update, 2.0);
  // The update is scaled by the factor and added: 0.5 + 2.0 * 1.0 = 2.5.
  EXPECT_EQ(2.5, field->GetPixel({{3, 2}})[1]);

  const auto time = transform->GetMTime();
  // Handing the transform its own parameter array is no change, so the modification time must
  // stay.
  transform->SetParameters(transform->GetParameters());
  EXPECT_EQ(time, transform->GetMTime());

  Transform2D::ParametersType wrong(3);
  wrong.Fill(0.0);
  EXPECT_EQ(ItkError(transform, "Input parameters size (3) does not match internal size (24)."),
            ErrorOf([&] { transform->SetParameters(wrong); }));
  // The size is checked before anything is written, so the value from the update is still there.
  EXPECT_EQ(2.5, field->GetPixel({{3, 2}})[1]);
}

TEST(GenericVectorFieldTransform, ANullFieldClearsFieldAndParameters)
{
  auto transform = Transform2D::New();
  transform->SetDisplacementField(RampField());
  transform->SetDisplacementField(nullptr);
  EXPECT_EQ(nullptr, transform->GetDisplacementField());
  EXPECT_EQ(0u, transform->GetNumberOfParameters());
  // The array keeps its ten entries and only their values go back to zero.
  for (unsigned int i = 0; i < 10; ++i)
    EXPECT_EQ(0.0, transform->GetFixedParameters()[i]);
  EXPECT_EQ(ItkError(transform, "No displacement field is specified."), ErrorOf([&] { transform->TransformPoint(Point(11, 22)); }));
}

TEST(GenericVectorFieldTransform, SettersMarkTheTransformModifiedOnlyOnChange)
{
  auto transform = Transform2D::New();
  transform->SetNullPoint(Point(1, 2));
  // The time is taken after the first real change, so that the repeated point and the flag's
  // default value, false, can be shown to leave it alone.
  const auto time = transform->GetMTime();
  transform->SetNullPoint(Point(1, 2));
  transform->SetUseNullPoint(false);
  EXPECT_EQ(time, transform->GetMTime());
  transform->UseNullPointOn();
  EXPECT_LT(time, transform->GetMTime());

  auto field = RampField();
  transform->SetDisplacementField(field);
  const auto setTime = transform->GetDisplacementFieldSetTime();
  // The field's set time is the transform's own modification time after the call, so nothing may
  // mark the transform modified after that time is recorded.
  EXPECT_EQ(transform->GetMTime(), setTime);
  // The same pointer again counts as no change, and the set time stays.
  transform->SetDisplacementField(field);
  EXPECT_EQ(setTime, transform->GetDisplacementFieldSetTime());
}

TEST(GenericVectorFieldTransform, ACloneOwnsACopyOfTheFieldWithDefaultInterpolationAndNullPoint)
{
  auto transform = Transform2D::New();
  auto field = RampField();
  transform->SetDisplacementField(field);
  // The interpolator, null point and flag all differ from their defaults here, so the checks below
  // can tell a reset value from a copied one.
  transform->SetInterpolator(itk::orv::NULLVectorAwareLinearInterpolateImageFunction<Field2D>::New());
  transform->SetNullPoint(Point(-1, -1));
  transform->UseNullPointOn();

  Transform2D::Pointer clone = transform->Clone();
  ASSERT_TRUE(clone.IsNotNull());
  ASSERT_NE(nullptr, clone->GetDisplacementField());
  EXPECT_NE(field.GetPointer(), clone->GetDisplacementField());
  EXPECT_EQ(transform->GetFixedParameters(), clone->GetFixedParameters());
  // Compared before the source field is overwritten, while both transforms must still agree.
  EXPECT_EQ(transform->TransformPoint(Point(11.5, 23.0)), clone->TransformPoint(Point(11.5, 23.0)));
  // Zeroing the source's pixels would also change the clone if they shared a buffer; it must still
  // add (1.5, 15) to the point.
  field->FillBuffer(Field2D::PixelType(0.0));
  EXPECT_EQ(Point(13.0, 38.0), clone->TransformPoint(Point(11.5, 23.0)));
  // The marker-aware interpolator reports its own class name, so this text shows that the clone
  // has the default one.
  EXPECT_STREQ("VectorLinearInterpolateImageFunction", clone->GetInterpolator()->GetNameOfClass());
  EXPECT_FALSE(clone->GetUseNullPoint());
  EXPECT_EQ(Lowest, clone->GetNullPoint()[0]);

  // A transform without field clones to one without field.
  Transform2D::Pointer empty = Transform2D::New()->Clone();
  // The source was a temporary, gone by now, so the clone has to stand on its own.
  ASSERT_TRUE(empty.IsNotNull());
  EXPECT_EQ(nullptr, empty->GetDisplacementField());
}

TEST(GenericVectorFieldTransform, JacobiansAndVectorTransformsAreNotSupported)
{
  auto transform = Transform2D::New();
  transform->SetDisplacementField(RampField());
  const auto point = Point(11, 22);
  const Transform2D::IndexType index{{1, 1}};
  Transform2D::JacobianType jacobian;
  Transform2D::JacobianPositionType positionJacobian;
  Transform2D::InverseJacobianPositionType inverseJacobian;
  const Transform2D::InputVectorType vector(1.0);
  const Transform2D::InputCovariantVectorType covariant(1.0);
  // This vector type has its length set at run time; 2 matches the transform's dimension.
  Transform2D::InputVectorPixelType pixel(2);
  pixel.Fill(1.0);

  const std::string vectorMessage = "TransformVector(Vector) unimplemented, use TransformVector(Vector,Point)";
  const std::string covariantMessage =
    "TransformCovariantVector(CovariantVector) unimplemented, use TransformCovariantVector(CovariantVector,Point)";
  // The point and index overloads share one text per function, so both forms must fail with the
  // same words.
  const std::string parameters = "ComputeJacobianWithRespectToParameters unimplemented";
  const std::string position = "ComputeJacobianWithRespectToPosition unimplemented";
  const std::string inverse = "ComputeInverseJacobianWithRespectToPosition unimplemented";
  const std::string forward = "GetInverseJacobianOfForwardFieldWithRespectToPosition unimplemented";

  // A member function hides base overloads of the same name, so calls through the base class reach
  // them even then; virtual calls still run the transform's overrides.
  const itk::Transform<double, 2, 2> &base = *transform;
#if defined(__GNUC__)
#  pragma GCC diagnostic push
#  pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
  // The two calls with a vector and a point are expected to fail with a Jacobian's message,
  // because the base class asks for that Jacobian first: the position one for vectors, the inverse
  // one for covariant vectors.
  const struct
  {
    const char *name;
    // The lambdas capture the locals above by reference and run only in the loop below, so those
    // locals must outlive the table.
    std::function<void()> call;
    std::string message;
  } cases[] = {
    {"vector", [&] { transform->TransformVector(vector); }, vectorMessage},
    {"vnl vector", [&] { transform->TransformVector(Transform2D::InputVnlVectorType(1.0)); }, vectorMessage},
    {"pixel vector", [&] { transform->TransformVector(pixel); }, vectorMessage},
    {"covariant vector", [&] { transform->TransformCovariantVector(covariant); }, covariantMessage},
    {"pixel covariant vector", [&] { transform->TransformCovariantVector(pixel); }, covariantMessage},
    {"vector at a point", [&] { base.TransformVector(vector, point); }, position},
    {"covariant vector at a point", [&] { base.TransformCovariantVector(covariant, point); }, inverse},
    {"parameters at a point", [&] { transform->ComputeJacobianWithRespectToParameters(point, jacobian); }, parameters},
    {"parameters at an index", [&] { transform->ComputeJacobianWithRespectToParameters(index, jacobian); }, parameters},
    {"position", [&] { base.ComputeJacobianWithRespectToPosition(point, positionJacobian); }, position},
    {"position, legacy form", [&] { base.ComputeJacobianWithRespectToPosition(point, jacobian); }, position},
    {"position at an index", [&] { transform->ComputeJacobianWithRespectToPosition(index, jacobian); }, position},
    {"inverse position", [&] { base.ComputeInverseJacobianWithRespectToPosition(point, inverseJacobian); }, inverse},
    {"inverse position, legacy form", [&] { base.ComputeInverseJacobianWithRespectToPosition(point, jacobian); }, inverse},
    {"forward field at a point", [&] { transform->GetInverseJacobianOfForwardFieldWithRespectToPosition(point, jacobian); }, forward},
    {"forward field at an index", [&] { transform->GetInverseJacobianOfForwardFieldWithRespectToPosition(index, jacobian); }, forward},
  };
#if defined(__GNUC__)
#  pragma GCC diagnostic pop
#endif
  // A call that throws nothing yields an empty text, which differs from the expected message and
  // fails under the row's name.
  for (const auto &c : cases)
    EXPECT_EQ(ItkError(transform, c.message), ErrorOf(c.call)) << c.name;
}
