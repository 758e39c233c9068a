// One-image and image-value operations of vexo::ArithmeticOperation, and the one-image kernel.
#include "vexoarithmeticoperation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "arithmetictesthelpers.h"
#include "vexoaccessbyitkexception.h"
#include "vexoarithmetickernels.h"
#include "vexoimageaccessbyitk.h"

namespace
{
  using vexo::ArithmeticOperation;
  using vexotest::ExpectedPixel;
  using vexotest::MakeFilledImage2x2;
  using vexotest::MakeImage;
  using vexotest::ReadVoxels;
  using Op = vexo::ArithmeticOperationType;

  using OneImageFunction = vexo::Image::Pointer (*)(vexo::Image::Pointer &, bool);

  // Pairs a public one-image function with the double formula it must reproduce, so that one loop
  // can test them all. The name only labels failures.
  struct OneImageCase
  {
    const char *name;
    // The function takes its image by non-const reference, so callers must pass a named handle,
    // not a temporary.
    OneImageFunction function;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    double (*reference)(double);
  };

  // A row added here is tested with all eight pixel types and both output modes without further
  // code.
  const OneImageCase OneImageCases[] = {
    {"Tan", &ArithmeticOperation::Tan, [](double x) { return std::tan(x); }},
    {"Atan", &ArithmeticOperation::Atan, [](double x) { return std::atan(x); }},
    {"Cos", &ArithmeticOperation::Cos, [](double x) { return std::cos(x); }},
    {"Acos", &ArithmeticOperation::Acos, [](double x) { return std::acos(x); }},
    {"Sin", &ArithmeticOperation::Sin, [](double x) { return std::sin(x); }},
    {"Asin", &ArithmeticOperation::Asin, [](double x) { return std::asin(x); }},
    {"Square", &ArithmeticOperation::Square, [](double x) { return x * x; }},
    {"Sqrt", &ArithmeticOperation::Sqrt, [](double x) { return std::sqrt(x); }},
    {"Abs", &ArithmeticOperation::Abs, [](double x) { return std::fabs(x); }},
    {"Exp", &ArithmeticOperation::Exp, [](double x) { return std::exp(x); }},
    {"ExpNeg", &ArithmeticOperation::ExpNeg, [](double x) { return std::exp(-x); }},
    {"Log10", &ArithmeticOperation::Log10, [](double x) { return std::log10(x); }},
  };

  /** A 2 x 2 image of T with the voxels 0, 1, 2 and 10 (-1 in place of 0 for a signed type). */
  template <typename T>
  std::vector<T> SampleVoxels()
  {
    // The values reach the edge cases: Sqrt and Log10 of -1 and Acos and Asin of 2 are NaN, Log10
    // of 0 is -infinity, and Exp of 10 is about 22026, beyond both char types.
    return {std::is_signed_v<T> ? T(-1) : T(0), T(1), T(2), T(10)};
  }

  // Runs each table row twice on the same image, once with double output and once with output in
  // T, and derives both expectations from a single reference call per voxel.
  template <typename T>
  void CheckOneImageFunctions()
  {
    const std::vector<T> voxels = SampleVoxels<T>();
    for (const OneImageCase &c : OneImageCases)
    {
      SCOPED_TRACE(std::string(c.name) + " of " + vexotest::TypeName<T>());
      std::vector<double> expectedDouble, expectedInput;
      for (T x : voxels)
      {
        expectedDouble.push_back(c.reference(static_cast<double>(x)));
        // The input-type expectation is the double result converted, not a second computation in
        // T: Exp of 10 is 22026.46..., which becomes 22026 as a short and 127 as a signed char.
        expectedInput.push_back(ExpectedPixel<T>(expectedDouble.back()));
      }
      vexo::Image::Pointer image = MakeImage<T>({2, 2}, voxels);
      // NaN results are expected here, and a plain vector comparison would reject them because NaN
      // is unequal to itself. A result that is not a double image reads back empty and fails on
      // the size.
      vexotest::ExpectSameValues(vexotest::ReadAsDoubles<double>(c.function(image, true)), expectedDouble);
      vexotest::ExpectSameValues(vexotest::ReadAsDoubles<T>(c.function(image, false)), expectedInput);
      // Read after both calls, so a write to the input by either of them shows up.
      EXPECT_EQ(ReadVoxels<T>(image), voxels) << "the input is unchanged";
    }
  }

  TEST(ArithmeticOperationOneImage, EveryFunctionMatchesStdMathForEveryPixelType)
  {
    CheckOneImageFunctions<char>();
    CheckOneImageFunctions<unsigned char>();
    CheckOneImageFunctions<short>();
    CheckOneImageFunctions<unsigned short>();
    CheckOneImageFunctions<int>();
    CheckOneImageFunctions<unsigned int>();
    CheckOneImageFunctions<float>();
    CheckOneImageFunctions<double>();
  }

  // Literal expectations that do not pass through the reference table or ExpectedPixel, so a
  // mistake shared by those helpers cannot hide here.
  TEST(ArithmeticOperationOneImage, HandWorkedValues)
  {
    auto shortTen = MakeFilledImage2x2<short>(10);
    // sqrt(10) = 3.1622..., truncated to 3 in a short image.
    EXPECT_EQ(ReadVoxels<short>(ArithmeticOperation::Sqrt(shortTen, false)), std::vector<short>(4, 3));
    // On a wrong pixel type ReadVoxels returns an empty vector; at() then throws, where operator[]
    // would read out of bounds.
    EXPECT_DOUBLE_EQ(ReadVoxels<double>(ArithmeticOperation::Sqrt(shortTen, true)).at(0), 3.1622776601683795);

    auto zeroOne = vexotest::MakeImage2x2<int>(0, 1, 0, 1);
    const std::vector<double> expNeg = ReadVoxels<double>(ArithmeticOperation::ExpNeg(zeroOne, true));
    // Must stop the test on a wrong size, since the next lines index the vector without a check.
    ASSERT_EQ(expNeg.size(), 4u);
    EXPECT_EQ(expNeg[0], 1.0);
    EXPECT_DOUBLE_EQ(expNeg[1], 0.36787944117144233);

    // |x| in double, then converted: char -1 gives 1, char -128 gives 127 in char and 128 in double.
    auto chars = vexotest::MakeImage2x2<char>(-1, -128, 5, 0);
    EXPECT_EQ(ReadVoxels<char>(ArithmeticOperation::Abs(chars, false)), (std::vector<char>{1, 127, 5, 0}));
    EXPECT_EQ(ReadVoxels<double>(ArithmeticOperation::Abs(chars, true)), (std::vector<double>{1, 128, 5, 0}));
  }

  // Subtract and Divide depend on which side the value is on, so each order has its own numbers:
  // 10 - 3 = 7, but 3 - 1 = 2.
  TEST(ArithmeticOperationImageAndValue, BothArgumentOrders)
  {
    auto ucharTen = MakeFilledImage2x2<unsigned char>(10);
    auto ucharOne = MakeFilledImage2x2<unsigned char>(1);
    EXPECT_EQ(ReadVoxels<unsigned char>(ArithmeticOperation::Subtract(ucharTen, 3.0, false)),
              std::vector<unsigned char>(4, 7));
    EXPECT_EQ(ReadVoxels<unsigned char>(ArithmeticOperation::Subtract(3.0, ucharOne, false)),
              std::vector<unsigned char>(4, 2));
    EXPECT_EQ(ReadVoxels<double>(ArithmeticOperation::Subtract(3.0, ucharTen, true)), std::vector<double>(4, -7.0));
    // 3 - 10 cannot be held by an unsigned char: it saturates at 0.
    EXPECT_EQ(ReadVoxels<unsigned char>(ArithmeticOperation::Subtract(3.0, ucharTen, false)),
              std::vector<unsigned char>(4, 0));

    auto intSeven = MakeFilledImage2x2<int>(7);
    // 7 / 2.0 is computed as 3.5 and only then truncated to 3; the double output on the next line
    // keeps 3.5.
    EXPECT_EQ(ReadVoxels<int>(ArithmeticOperation::Divide(intSeven, 2.0, false)), std::vector<int>(4, 3));
    EXPECT_EQ(ReadVoxels<double>(ArithmeticOperation::Divide(intSeven, 2.0, true)), std::vector<double>(4, 3.5));
    EXPECT_EQ(ReadVoxels<int>(ArithmeticOperation::Divide(14.0, intSeven, false)), std::vector<int>(4, 2));

    auto intZero = MakeFilledImage2x2<int>(0);
    // A zero voxel under a value gives the IEEE result, infinity. Dividing by a zero voxel of a
    // second image is different: there the functor returns the largest output value.
    EXPECT_EQ(ReadVoxels<double>(ArithmeticOperation::Divide(1.0, intZero, true)),
              std::vector<double>(4, std::numeric_limits<double>::infinity()));

    // Add and Multiply do not depend on the side of the value.
    auto mixed = vexotest::MakeImage2x2<float>(-1.5f, 0.0f, 2.25f, 100.0f);
    for (bool asDouble : {false, true})
    {
      SCOPED_TRACE(asDouble ? "as double" : "as float");
      auto addRight = ArithmeticOperation::Add(mixed, 2.5, asDouble);
      auto addLeft = ArithmeticOperation::Add(2.5, mixed, asDouble);
      auto multRight = ArithmeticOperation::Multiply(mixed, -3.0, asDouble);
      auto multLeft = ArithmeticOperation::Multiply(-3.0, mixed, asDouble);
      if (asDouble)
      {
        // The inputs and sums are exact in binary, for example -1.5 + 2.5 = 1.0, so exact equality
        // is enough.
        EXPECT_EQ(ReadVoxels<double>(addRight), (std::vector<double>{1.0, 2.5, 4.75, 102.5}));
        EXPECT_EQ(ReadVoxels<double>(addLeft), ReadVoxels<double>(addRight));
        // 0.0 * -3.0 is -0.0, which compares equal to 0.0, so the sign of that zero is not tested.
        EXPECT_EQ(ReadVoxels<double>(multRight), (std::vector<double>{4.5, -0.0, -6.75, -300.0}));
        EXPECT_EQ(ReadVoxels<double>(multLeft), ReadVoxels<double>(multRight));
      }
      else
      {
        EXPECT_EQ(ReadVoxels<float>(addRight), (std::vector<float>{1.0f, 2.5f, 4.75f, 102.5f}));
        EXPECT_EQ(ReadVoxels<float>(addLeft), ReadVoxels<float>(addRight));
        EXPECT_EQ(ReadVoxels<float>(multLeft), ReadVoxels<float>(multRight));
      }
    }
    EXPECT_EQ(ReadVoxels<float>(mixed), (std::vector<float>{-1.5f, 0.0f, 2.25f, 100.0f})) << "the input is unchanged";
    EXPECT_EQ(ReadVoxels<unsigned char>(ucharTen), std::vector<unsigned char>(4, 10)) << "the input is unchanged";
    EXPECT_EQ(ReadVoxels<unsigned char>(ucharOne), std::vector<unsigned char>(4, 1)) << "the input is unchanged";
    EXPECT_EQ(ReadVoxels<int>(intSeven), std::vector<int>(4, 7)) << "the input is unchanged";
    EXPECT_EQ(ReadVoxels<int>(intZero), std::vector<int>(4, 0)) << "the input is unchanged";
  }

  TEST(ArithmeticOperationOneImage, ResultIsANewImageWithTheInputsGeometryIn2DAnd3D)
  {
    // Perfect squares make the truncated roots exact, and both images hold the same six voxels, so
    // one expected vector serves 2-D and 3-D.
    auto image2D = MakeImage<short>({3, 2}, {1, 4, 9, 16, 25, 36});
    auto image3D = MakeImage<short>({3, 1, 2}, {1, 4, 9, 16, 25, 36});
    // Loops over pointers to the handles because elements of an initializer list are const and
    // could not bind to the non-const reference Sqrt takes.
    for (vexo::Image::Pointer *image : {&image2D, &image3D})
    {
      SCOPED_TRACE(std::to_string((*image)->GetDimension()) + "-D");
      vexo::Image::Pointer result = ArithmeticOperation::Sqrt(*image, false);
      ASSERT_TRUE(result.IsNotNull());
      // Compares addresses: a result with the right voxels that was the input object itself would
      // still fail.
      EXPECT_NE(result.GetPointer(), image->GetPointer());
      vexotest::ExpectSameGeometry(result, *image);
      EXPECT_EQ(ReadVoxels<short>(result), (std::vector<short>{1, 2, 3, 4, 5, 6}));
      EXPECT_EQ(ReadVoxels<short>(*image), (std::vector<short>{1, 4, 9, 16, 25, 36}));
    }
  }

  // For a double input the input type and double are the same, so both flag values must give one
  // result. Exact equality works for sqrt(2) because IEEE square roots are correctly rounded.
  TEST(ArithmeticOperationOneImage, DoubleImageGivesDoubleWhateverAsDoubleSays)
  {
    auto image = vexotest::MakeImage2x2<double>(0.25, 4.0, 9.0, 2.0);
    const std::vector<double> expected{0.5, 2.0, 3.0, std::sqrt(2.0)};
    EXPECT_EQ(ReadVoxels<double>(ArithmeticOperation::Sqrt(image, false)), expected);
    EXPECT_EQ(ReadVoxels<double>(ArithmeticOperation::Sqrt(image, true)), expected);
  }

  TEST(ArithmeticOperationOneImage, UnsupportedImagesFailBeforeAnyComputation)
  {
    // The dimension is tested before the pixel type.
    auto fourD = MakeImage<float>({1, 1, 1, 2}, {1.0f, 2.0f});
    // FAIL leaves the test when nothing is thrown; an exception of another type passes the handler
    // and is reported by gtest as a failure.
    try
    {
      ArithmeticOperation::Exp(fourD, true);
      FAIL() << "no exception";
    }
    catch (const vexo::AccessByItkException &e)
    {
      EXPECT_STREQ(e.what(), "Dimension 4 is not in (2)(3)");
    }

    auto longImage = vexo::Image::New();
    const unsigned int sizes[] = {2, 2};
    // Only the layout is set up and no voxels are imported, because the call has to fail on the
    // pixel type alone.
    longImage->InitializeLayout(vexo::MakePixelType(itk::IOComponentEnum::LONG, itk::IOPixelEnum::SCALAR, 1), 2, sizes);
    try
    {
      ArithmeticOperation::Add(longImage, 1.0, false);
      FAIL() << "no exception";
    }
    catch (const vexo::AccessByItkException &e)
    {
      // The whole text is compared, so reordering the supported types or changing the spacing in
      // the message breaks this test.
      EXPECT_EQ(std::string(e.what()),
                "Pixel type scalar (long) is not in (int)( unsigned int)( short)( unsigned short)( char)( unsigned char)(double)( float)");
    }

    vexo::Image::Pointer empty;
    try
    {
      // The handle is null, so there is no dimension or pixel type to test; the message names the
      // method and ends with the shared empty-handle text.
      ArithmeticOperation::Divide(2.0, empty, true);
      FAIL() << "no exception";
    }
    catch (const vexo::Exception &e)
    {
      EXPECT_EQ(std::string(e.what()), std::string("vexo::ArithmeticOperation::Divide") + vexo::EmptyImageHandleText);
    }
  }

  // The kernel itself: codes outside 4 to 20 make nothing; code 8, which no public function passes.
  TEST(ApplyUnaryOperation, CodesOutsideItsRangeLeaveTheResultEmpty)
  {
    auto input = vexotest::MakeImage2x2<int>(1, 2, 3, 4);
    auto view = vexo::ToItkImage<itk::Image<int, 2>>(input.GetPointer());
    for (Op code : {Op::Divide, static_cast<Op>(21), Op::NoOperation})
    {
      // A fresh handle for each code, so a null result proves that this very call made nothing.
      vexo::Image::Pointer result;
      vexo::ApplyUnaryOperation<int, 2>(view.GetPointer(), 2.0, false, true, code, result);
      EXPECT_TRUE(result.IsNull()) << "code " << static_cast<int>(code);
    }
  }

  TEST(ApplyUnaryOperation, PowValueOnEitherSide)
  {
    auto input = vexo::ToItkImage<itk::Image<unsigned short, 3>>(
      MakeImage<unsigned short>({2, 1, 2}, {0, 1, 2, 3}).GetPointer());
    vexo::Image::Pointer power;
    // The flags after the value are value-on-the-left and output-as-double: here x^3 in unsigned
    // short, so 3 gives 27.
    vexo::ApplyUnaryOperation<unsigned short, 3>(input.GetPointer(), 3.0, false, false, Op::PowValue, power);
    EXPECT_EQ(ReadVoxels<unsigned short>(power), (std::vector<unsigned short>{0, 1, 8, 27}));
    vexo::Image::Pointer exponential;
    // With the value on the left the voxel is the exponent: 0.5^3 = 0.125. Powers of two are
    // exact, so no tolerance is needed.
    vexo::ApplyUnaryOperation<unsigned short, 3>(input.GetPointer(), 0.5, true, true, Op::PowValue, exponential);
    EXPECT_EQ(ReadVoxels<double>(exponential), (std::vector<double>{1.0, 0.5, 0.25, 0.125}));

    // A handle that holds an image is re-initialised in place: its holders see the new content.
    vexo::Image::Pointer held = power;
    // The handle goes in holding an unsigned short image and comes out holding doubles, so the
    // pixel type changes as well as the voxels.
    vexo::ApplyUnaryOperation<unsigned short, 3>(input.GetPointer(), 2.0, false, true, Op::PowValue, power);
    EXPECT_EQ(power.GetPointer(), held.GetPointer());
    // Read through the second handle, which was never passed to the kernel, to show that the
    // shared object itself was rewritten.
    EXPECT_EQ(ReadVoxels<double>(held), (std::vector<double>{0, 1, 4, 9}));
  }
} // namespace
