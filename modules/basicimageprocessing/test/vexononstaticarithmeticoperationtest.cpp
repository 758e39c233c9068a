// Two-image arithmetic: vexo::NonStaticArithmeticOperation and the two-image functions of
// vexo::ArithmeticOperation.
#include "vexoarithmeticoperation.h"

#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "arithmetictesthelpers.h"
#include "vexoaccessbyitkexception.h"

namespace
{
  using vexo::ArithmeticOperation;
  using vexo::NonStaticArithmeticOperation;
  using vexotest::MakeImage;
  using vexotest::MakeImage2x2;
  using vexotest::ReadVoxels;
  using Op = vexo::ArithmeticOperationType;

  using TwoImageFunction = vexo::Image::Pointer (*)(vexo::Image::Pointer &, vexo::Image::Pointer &, bool);

  // Links an operation code to the static function for it. The code selects the reference formula
  // and the function makes the image, so a mismatch between the two shows as wrong voxels.
  struct TwoImageCase
  {
    Op code;
    TwoImageFunction function;
  };
  // The position in this table is also the index into Expectations. CheckPair fills that array and
  // CheckOperations reads it in this same order.
  const TwoImageCase TwoImageCases[] = {
    {Op::Add, &ArithmeticOperation::Add},
    {Op::Subtract, &ArithmeticOperation::Subtract},
    {Op::Multiply, &ArithmeticOperation::Multiply},
    {Op::Divide, &ArithmeticOperation::Divide},
  };

  // Voxels of the sweep: the first image holds each type's extremes, the second a zero divisor, -1
  // (for a signed type) and a fraction (for a floating type).
  template <typename T>
  std::vector<T> FirstVoxels()
  {
    using L = std::numeric_limits<T>;
    // Voxel i here meets voxel i of SecondVoxels. For integers, max + 2 leaves the range, and for
    // signed types so does lowest / -1. The last unsigned value is above half the range, so times
    // 3 overflows: for unsigned char, 130 * 3 = 390.
    if constexpr (std::is_floating_point_v<T>)
      return {T(1000.5), T(-2.25), T(7), T(-6)};
    else
      return {L::max(), L::lowest(), T(7), std::is_signed_v<T> ? T(-6) : T(L::max() / 2 + 3)};
  }

  // The zero sits at the third position, against the 7 of FirstVoxels, so one voxel in each
  // division has a zero divisor.
  template <typename T>
  std::vector<T> SecondVoxels()
  {
    if constexpr (std::is_floating_point_v<T>)
      return {T(2.5), T(-1.5), T(0), T(0.25)};
    else
      return {T(2), std::is_signed_v<T> ? T(-1) : T(1), T(0), T(3)};
  }

  // Comparing bytes needs no pixel type, so one function serves images of any type.
  std::vector<unsigned char> RawBytes(const vexo::Image::Pointer &image)
  {
    // The accessor must outlive the copy below, since the data pointer is obtained through it. The
    // returned vector owns its bytes.
    vexo::ImageReadAccessor access(image);
    const auto *data = static_cast<const unsigned char *>(access.GetData());
    return std::vector<unsigned char>(data, data + image->GetByteSize());
  }

  using Expectations = std::array<std::vector<double>, std::size(TwoImageCases)>;

  /** Runs each two-image function once and compares its voxels, read by `read`, with `expected`. */
  void CheckOperations(const std::string &pair,
                       vexo::Image::Pointer first,
                       vexo::Image::Pointer second,
                       bool asDouble,
                       std::vector<double> (*read)(const vexo::Image::Pointer &),
                       const Expectations &expected)
  {
    // Taken before the first operation and compared after the last, so a write to an input by any
    // of the four functions is noticed.
    const std::vector<unsigned char> firstBytes = RawBytes(first);
    const std::vector<unsigned char> secondBytes = RawBytes(second);
    for (std::size_t k = 0; k < std::size(TwoImageCases); ++k)
    {
      // The pair text ends in "code ", and the number added here tells which operation failed.
      SCOPED_TRACE(pair + std::to_string(static_cast<int>(TwoImageCases[k].code)));
      vexotest::ExpectSameValues(read(TwoImageCases[k].function(first, second, asDouble)), expected[k]);
    }
    EXPECT_EQ(RawBytes(first), firstBytes) << "the first input is unchanged";
    EXPECT_EQ(RawBytes(second), secondBytes) << "the second input is unchanged";
  }

  // Works out the expected voxels one by one with BinaryReference, then lets CheckOperations run
  // the real functions. The sizes must multiply to 4, the number of voxels in both lists.
  template <typename TA, typename TB, typename TOut>
  void CheckPair(const std::vector<unsigned int> &sizes)
  {
    const std::vector<TA> a = FirstVoxels<TA>();
    const std::vector<TB> b = SecondVoxels<TB>();
    Expectations expected;
    for (std::size_t k = 0; k < expected.size(); ++k)
      for (std::size_t i = 0; i < a.size(); ++i)
        expected[k].push_back(vexotest::BinaryReference<TA, TB, TOut>(TwoImageCases[k].code, a[i], b[i]));
    // The asDouble flag and the reader both follow from TOut, so the voxels are read in the type
    // that was asked for.
    CheckOperations(vexotest::TypeName<TA>() + ", " + vexotest::TypeName<TB>() + " -> " + vexotest::TypeName<TOut>() +
                      " in " + std::to_string(sizes.size()) + "-D, code ",
                    MakeImage<TA>(sizes, a),
                    MakeImage<TB>(sizes, b),
                    std::is_same_v<TOut, double>,
                    &vexotest::ReadAsDoubles<TOut>,
                    expected);
  }

  // The second types are deduced from the sequence argument. The first line asks for results in
  // the type of the first image, the second for results in double.
  template <typename TA, typename... TBs>
  void CheckFirstType(const std::vector<unsigned int> &sizes, vexo::PixelTypeSeq<TBs...>)
  {
    (CheckPair<TA, TBs, TA>(sizes), ...);
    (CheckPair<TA, TBs, double>(sizes), ...);
  }

  /** Every pair of `types`, each operation and both output types, on images of 4 voxels. */
  template <typename... TAs>
  void CheckAllPairs(const std::vector<unsigned int> &sizes, vexo::PixelTypeSeq<TAs...> types)
  {
    (CheckFirstType<TAs>(sizes, types), ...);
  }

  TEST(TwoImageArithmetic, EveryPairOperationAndOutputMatchesTheWideReference)
  {
    // The cost grows with the square of the number of types: each pair runs four operations for
    // two outputs.
    CheckAllPairs({2, 2}, vexo::ScalarPixelTypes{});
  }

  TEST(TwoImageArithmetic, OneAndFourDimensionsWorkLikeTwo)
  {
    using Sample = vexo::PixelTypeSeq<char, unsigned int, float>;
    // Both sizes hold 4 voxels, as the lists need. Three types give 9 pairs, so with two outputs
    // and four operations each size makes 72 calls. The small sample keeps this short.
    CheckAllPairs({4}, Sample{});
    CheckAllPairs({1, 2, 1, 2}, Sample{});
  }

  // These values are written out by hand and do not go through BinaryReference, so an error shared
  // by the filter and the reference would still be caught.
  TEST(TwoImageArithmetic, HandWorkedRows)
  {
    // The values need a signed char: -100 and -56 do not fit an unsigned one.
    auto chars = MakeImage2x2<char>(100, -100, 7, 127);
    auto charsToo = MakeImage2x2<char>(100, -100, 2, 0);
    // 200 and -200 wrap to -56 and 56; 127 / 0 gives the largest char.
    EXPECT_EQ(ReadVoxels<char>(ArithmeticOperation::Add(chars, charsToo, false)), (std::vector<char>{-56, 56, 9, 127}));
    // 7 / 2 is 3.5 and is cut to 3.
    EXPECT_EQ(ReadVoxels<char>(ArithmeticOperation::Divide(chars, charsToo, false)), (std::vector<char>{1, 1, 3, 127}));
    EXPECT_EQ(ReadVoxels<double>(ArithmeticOperation::Add(chars, charsToo, true)), (std::vector<double>{200, -200, 9, 127}));

    // The smallest int divided by -1 is 2147483648, one more than int can hold, and wraps back to
    // the smallest int. The third voxel divides by zero and gives the largest int although -6 is
    // negative. -2.5 is cut toward zero to -2.
    auto ints = MakeImage2x2<int>(std::numeric_limits<int>::min(), 7, -6, -5);
    auto divisors = MakeImage2x2<int>(-1, 2, 0, 2);
    EXPECT_EQ(ReadVoxels<int>(ArithmeticOperation::Divide(ints, divisors, false)),
              (std::vector<int>{std::numeric_limits<int>::min(), 3, 2147483647, -2}));
    // With double output the first quotient is exact, and the zero divisor gives the largest
    // double, again positive.
    EXPECT_EQ(ReadVoxels<double>(ArithmeticOperation::Divide(ints, divisors, true)),
              (std::vector<double>{2147483648.0, 3.5, std::numeric_limits<double>::max(), -2.5}));
    auto unsignedTwos = MakeImage2x2<unsigned int>(2, 2, 2, 2);
    // -6 / 2 on the exact values, and -5 * 2 as double: no unsigned conversion of the int.
    EXPECT_EQ(ReadVoxels<int>(ArithmeticOperation::Divide(ints, unsignedTwos, false)).at(2), -3);
    // Had -5 been converted to unsigned int first, the product would be 4294967286 instead.
    EXPECT_EQ(ReadVoxels<double>(ArithmeticOperation::Multiply(ints, unsignedTwos, true)).at(3), -10.0);

    auto floats = MakeImage2x2<float>(1.0f, -1.0f, 0.5f, 3.0f);
    // 0.5 / 1e-9 would be 5e8, which a float can hold, yet the largest float is expected: a
    // divisor this close to zero counts as zero.
    auto floatZeros = MakeImage2x2<float>(0.0f, 0.0f, 1e-9f, 4.0f);
    EXPECT_EQ(ReadVoxels<float>(ArithmeticOperation::Divide(floats, floatZeros, false)),
              (std::vector<float>{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                                  std::numeric_limits<float>::max(), 0.75f}));
  }

  TEST(TwoImageArithmetic, FloatMinusShortAndSwapped)
  {
    auto floats = MakeImage<float>({2, 2}, {1.5f, -2.25f, 10.0f, 0.5f});
    auto shorts = MakeImage<short>({2, 2}, {1, 2, -3, 100});
    // Without asDouble the first image sets the output type, so swapping the operands changes both
    // the sign and the pixel type.
    vexo::Image::Pointer floatMinusShort = ArithmeticOperation::Subtract(floats, shorts, false);
    EXPECT_EQ(ReadVoxels<float>(floatMinusShort), (std::vector<float>{0.5f, -4.25f, 13.0f, -99.5f}));
    vexotest::ExpectSameGeometry(floatMinusShort, floats);
    // -0.5, 4.25, -13 and 99.5 truncated toward zero.
    EXPECT_EQ(ReadVoxels<short>(ArithmeticOperation::Subtract(shorts, floats, false)), (std::vector<short>{0, 4, -13, 99}));
    EXPECT_EQ(ReadVoxels<double>(ArithmeticOperation::Subtract(shorts, floats, true)),
              (std::vector<double>{-0.5, 4.25, -13.0, 99.5}));
  }

  TEST(TwoImageArithmetic, OneImageAsBothOperands)
  {
    auto image = MakeImage<unsigned short>({2, 1, 2}, {1, 2, 300, 4});
    // The same handle is passed twice, so both operands read one buffer. The checks below make
    // sure the result went to a buffer of its own.
    vexo::Image::Pointer square = ArithmeticOperation::Multiply(image, image, false);
    // 300 * 300 = 90000 = 65536 + 24464.
    EXPECT_EQ(ReadVoxels<unsigned short>(square), (std::vector<unsigned short>{1, 4, 24464, 16}));
    vexotest::ExpectSameGeometry(square, image);
    EXPECT_EQ(ReadVoxels<unsigned short>(image), (std::vector<unsigned short>{1, 2, 300, 4}));
  }

  TEST(TwoImageArithmetic, ImagesOnAnotherGridRaiseItksExceptionAndGiveNoResult)
  {
    auto first = MakeImage<int>({2, 2}, {1, 2, 3, 4});
    auto smaller = MakeImage<int>({2, 1}, {1, 2});
    // One object serves both failing calls, which shows that the first failure leaves no half-made
    // result behind for the second.
    NonStaticArithmeticOperation operation;
    operation.m_Operation = Op::Add;
    EXPECT_THROW(operation.CallExecuteTwoImageFilter(first, smaller), itk::ExceptionObject);
    EXPECT_TRUE(operation.m_Result.IsNull());

    // Same size, but shifted by one voxel: not the same physical space.
    auto shifted = MakeImage<int>({2, 2}, {1, 2, 3, 4});
    vexo::Point3D origin = shifted->GetGeometry(0)->GetOrigin();
    // Only the position changes here; pixel type and size still match, so the exception comes from
    // the origin alone.
    origin[0] += 1.0;
    shifted->GetGeometry(0)->SetOrigin(origin);
    EXPECT_THROW(operation.CallExecuteTwoImageFilter(first, shifted), itk::ExceptionObject);
    EXPECT_TRUE(operation.m_Result.IsNull());
  }

  TEST(NonStaticArithmeticOperation, SecondCallReinitialisesTheSameResultImage)
  {
    auto a = MakeImage2x2<short>(1, 2, 3, 4);
    auto b = MakeImage2x2<short>(10, 20, 30, 40);
    NonStaticArithmeticOperation operation;
    operation.m_Operation = Op::Add;
    operation.CallExecuteTwoImageFilter(a, b);
    // This second handle keeps the first result alive and gives an address to compare after the
    // next call.
    vexo::Image::Pointer firstResult = operation.m_Result;
    // Copying the object copies the handle, not the voxels, so copy, moved and operation all point
    // to one image.
    NonStaticArithmeticOperation copy = operation;
    NonStaticArithmeticOperation moved = std::move(copy);
    // Reading copy after the move is intended here: the handle must still be set.
    EXPECT_EQ(copy.m_Result.GetPointer(), firstResult.GetPointer()) << "a moved-from object keeps its result";

    // Both the operation and the output type change, so the image has to switch from short to
    // double voxels while staying the same object.
    operation.m_Operation = Op::Multiply;
    operation.m_AsDouble = true;
    operation.CallExecuteTwoImageFilter(a, b);
    EXPECT_EQ(operation.m_Result.GetPointer(), firstResult.GetPointer());
    // The object moved was filled before the second call, yet it sees 1 * 10, 2 * 20, 3 * 30 and 4
    // * 40. Whoever keeps a result handle must expect its voxels to change when the operation runs
    // again.
    EXPECT_EQ(ReadVoxels<double>(moved.m_Result), (std::vector<double>{10, 40, 90, 160}));
  }

  TEST(NonStaticArithmeticOperation, CodesOutsideZeroToThreeDoNothing)
  {
    auto a = MakeImage2x2<float>(1, 2, 3, 4);
    for (Op code : {Op::NoOperation, Op::AddValue, static_cast<Op>(21)})
    {
      // A new object for each code, so a null result cannot be blamed on an earlier call.
      NonStaticArithmeticOperation operation;
      operation.m_Operation = code;
      operation.CallExecuteTwoImageFilter(a, a);
      EXPECT_TRUE(operation.m_Result.IsNull()) << "code " << static_cast<int>(code);
    }
    // A fresh object has no operation.
    NonStaticArithmeticOperation fresh;
    EXPECT_EQ(fresh.m_Operation, Op::NoOperation);
    EXPECT_FALSE(fresh.m_AsDouble);
  }

  // Returns the text of the exception that the call raises. A call that raises none gives a fixed
  // text, which then shows in the failed comparison.
  template <typename F>
  std::string MessageOf(F &&call)
  {
    try
    {
      call();
    }
    catch (const std::exception &e)
    {
      return e.what();
    }
    return "no exception";
  }

  TEST(NonStaticArithmeticOperation, Messages)
  {
    auto twoD = MakeImage2x2<int>(1, 2, 3, 4);
    auto threeD = MakeImage<int>({2, 2, 1}, {1, 2, 3, 4});
    // The first check ties the message to the shared constant. The second spells it out, so a
    // change to the constant itself is noticed too.
    EXPECT_EQ(MessageOf([&] { ArithmeticOperation::Add(twoD, threeD, false); }), vexo::DifferentDimensionsText);
    EXPECT_EQ(MessageOf([&] { ArithmeticOperation::Add(twoD, threeD, false); }),
              "Image have different dimensions. This is not supported by vexo::ArithmeticOperation");

    // The image is passed as both operands, so the dimensions agree and only the unsupported
    // number 5 is left to complain about.
    auto fiveD = vexo::Image::New();
    const unsigned int sizes[] = {1, 1, 1, 1, 2};
    fiveD->InitializeLayout(vexo::ScalarPixelTypeOf<int>(), 5, sizes);
    EXPECT_EQ(MessageOf([&] { ArithmeticOperation::Subtract(fiveD, fiveD, false); }), "Image Dimension of 5 is not supported");

    // The long type is not in the list of the message, while float is: one unsuitable operand is
    // enough for the refusal, and both types are named.
    auto longImage = vexo::Image::New();
    const unsigned int longSizes[] = {2, 2, 1};
    longImage->InitializeLayout(vexo::MakePixelType(itk::IOComponentEnum::LONG, itk::IOPixelEnum::SCALAR, 1), 3, longSizes);
    auto floatImage = MakeImage<float>({2, 2, 1}, {1, 2, 3, 4});
    std::string message;
    // Only this exception type is caught, so any other one fails the test instead of having its
    // text compared.
    try
    {
      ArithmeticOperation::Multiply(longImage, floatImage, false);
    }
    catch (const vexo::AccessByItkException &e)
    {
      message = e.what();
    }
    // The text must match to the character, including the uneven spaces and brackets. The 3 is the
    // dimension of the two images.
    EXPECT_EQ(message,
              "Pixel type long or pixel type float is not in ((int,3))(( unsigned int,3))(( short,3))(( unsigned "
              "short,3))(( char,3))(( unsigned char,3))((double,3))(( float,3))");

    vexo::Image::Pointer empty;
    EXPECT_EQ(MessageOf([&] { ArithmeticOperation::Divide(twoD, empty, false); }),
              std::string("vexo::ArithmeticOperation::Divide") + vexo::EmptyImageHandleText);
    // Called directly, the operation names its own method in the message; through
    // ArithmeticOperation the static function is named instead.
    NonStaticArithmeticOperation operation;
    operation.m_Operation = Op::Add;
    EXPECT_EQ(MessageOf([&] { operation.CallExecuteTwoImageFilter(empty, twoD); }),
              std::string("vexo::NonStaticArithmeticOperation::CallExecuteTwoImageFilter") + vexo::EmptyImageHandleText);
  }
} // namespace
