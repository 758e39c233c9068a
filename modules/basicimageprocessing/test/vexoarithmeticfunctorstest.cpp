// The arithmetic functors called directly. This file is compiled with UndefinedBehaviorSanitizer in
// the sanitizer build (the kernel files that instantiate the functors inside ITK's filters are not),
// so every type combination runs here over its extreme values.
#include "vexoarithmeticfunctors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "arithmetictesthelpers.h"

namespace
{
  using Op = vexo::ArithmeticOperationType;
  using vexotest::BinaryReference;
  using vexotest::ExpectedPixel;
  using vexotest::TypeName;

  constexpr double Inf = std::numeric_limits<double>::infinity();

  template <typename TA, typename TB, typename TOut>
  TOut Binary(Op op, TA a, TB b)
  {
    vexo::Functor::BinaryArithmetic<TA, TB, TOut> functor;
    functor.m_Operation = op;
    return functor(a, b);
  }

  template <typename T, typename TOut>
  TOut Unary(Op op, T x, double value = 0.0, bool valueLeft = false)
  {
    vexo::Functor::UnaryArithmetic<T, TOut> functor;
    functor.m_Operation = op;
    functor.m_Value = value;
    functor.m_ValueLeft = valueLeft;
    return functor(x);
  }

  // Hand-worked cases. Integer pairs wrap like 64-bit arithmetic reduced to the output width; a
  // floating operand or a double output computes in double and converts by truncation and saturation.
  TEST(BinaryArithmeticFunctor, HandWorkedCases)
  {
    constexpr int intMin = std::numeric_limits<int>::min();
    constexpr int intMax = std::numeric_limits<int>::max();
    // 200 does not fit a char: 200 - 256.
    EXPECT_EQ((Binary<char, char, char>(Op::Add, 100, 100)), -56);
    // 127 * 127 = 16129 = 63 * 256 + 1.
    EXPECT_EQ((Binary<char, char, char>(Op::Multiply, 127, 127)), 1);
    // 2^31 wraps to -2^31; the process goes on.
    EXPECT_EQ((Binary<int, int, int>(Op::Divide, intMin, -1)), intMin);
    EXPECT_EQ((Binary<int, int, int>(Op::Add, intMax, 1)), intMin);
    EXPECT_EQ((Binary<int, int, int>(Op::Multiply, intMax, intMax)), 1);
    // The exact quotient -3, not ITK's 4294967290 / 2 read back as int.
    EXPECT_EQ((Binary<int, unsigned int, int>(Op::Divide, -6, 2u)), -3);
    EXPECT_EQ((Binary<unsigned int, int, unsigned int>(Op::Divide, 6u, -2)), 4294967293u);
    EXPECT_EQ((Binary<unsigned int, unsigned int, unsigned int>(Op::Subtract, 3u, 5u)), 4294967294u);
    EXPECT_EQ((Binary<unsigned char, unsigned char, unsigned char>(Op::Multiply, 200, 2)), 144);
    EXPECT_EQ((Binary<int, int, int>(Op::Divide, 7, 2)), 3);
    EXPECT_EQ((Binary<int, int, int>(Op::Divide, -7, 2)), -3);

    // As double: both operands converted first.
    EXPECT_EQ((Binary<int, int, double>(Op::Divide, 7, 2)), 3.5);
    EXPECT_EQ((Binary<int, unsigned int, double>(Op::Multiply, -5, 2u)), -10.0);
    EXPECT_EQ((Binary<int, int, double>(Op::Add, intMax, intMax)), 4294967294.0);

    // Floating operands into an integer output: truncated, saturated, NaN as 0.
    EXPECT_EQ((Binary<short, float, short>(Op::Multiply, 300, 200.0f)), 32767);
    EXPECT_EQ((Binary<short, float, short>(Op::Subtract, 10, 2.5f)), 7);
    EXPECT_EQ((Binary<short, float, short>(Op::Subtract, -10, 2.5f)), -12);
    EXPECT_EQ((Binary<unsigned int, double, unsigned int>(Op::Subtract, 5u, 10.0)), 0u);
    EXPECT_EQ((Binary<int, double, int>(Op::Multiply, 5, std::nan(""))), 0);
    EXPECT_EQ((Binary<char, double, char>(Op::Add, 1, -Inf)), -128);
    // A float output takes the nearest float of the double result.
    EXPECT_EQ((Binary<float, short, float>(Op::Subtract, 0.5f, 3)), -2.5f);
    EXPECT_EQ((Binary<float, double, float>(Op::Multiply, 3.0e38f, 10.0)), std::numeric_limits<float>::infinity());
  }

  TEST(BinaryArithmeticFunctor, ZeroDivisorGivesTheLargestOutputValue)
  {
    EXPECT_EQ((Binary<char, char, char>(Op::Divide, -5, 0)), 127);
    EXPECT_EQ((Binary<int, unsigned char, int>(Op::Divide, -5, 0)), 2147483647);
    EXPECT_EQ((Binary<unsigned short, int, unsigned short>(Op::Divide, 0, 0)), 65535);
    EXPECT_EQ((Binary<float, float, float>(Op::Divide, -1.0f, 0.0f)), std::numeric_limits<float>::max());
    EXPECT_EQ((Binary<float, double, float>(Op::Divide, 1.0f, -0.0)), std::numeric_limits<float>::max());
    EXPECT_EQ((Binary<int, int, double>(Op::Divide, 1, 0)), std::numeric_limits<double>::max());
    // ITK's test in the divisor's own type: 1e-9 is almost zero as a float (below 0.1 float epsilon)
    // but an ordinary divisor as a double.
    EXPECT_EQ((Binary<double, float, double>(Op::Divide, 1.0, 1e-9f)), std::numeric_limits<double>::max());
    EXPECT_DOUBLE_EQ((Binary<double, double, double>(Op::Divide, 1.0, 1e-9)), 1e9);
    // Only Divide tests the divisor.
    EXPECT_EQ((Binary<int, int, int>(Op::Multiply, 5, 0)), 0);
  }

  TEST(UnaryArithmeticFunctor, HandWorkedCases)
  {
    // The value on either side, truncated toward zero in an integer output.
    EXPECT_EQ((Unary<short, short>(Op::SubValue, 10, 2.5)), 7);
    EXPECT_EQ((Unary<short, short>(Op::SubValue, 10, 2.5, true)), -7);
    EXPECT_EQ((Unary<short, double>(Op::SubValue, 10, 2.5)), 7.5);
    EXPECT_EQ((Unary<short, double>(Op::SubValue, 10, 2.5, true)), -7.5);
    EXPECT_EQ((Unary<int, double>(Op::AddValue, 3, 2.5, true)), (Unary<int, double>(Op::AddValue, 3, 2.5)));
    EXPECT_EQ((Unary<int, double>(Op::MultValue, 3, 2.5, true)), (Unary<int, double>(Op::MultValue, 3, 2.5)));
    EXPECT_EQ((Unary<int, double>(Op::DivValue, 0, 1.0, true)), Inf);
    EXPECT_EQ((Unary<int, int>(Op::DivValue, 7, 2.0)), 3);
    EXPECT_EQ((Unary<int, int>(Op::PowValue, 2, 10.0)), 1024);
    EXPECT_EQ((Unary<int, int>(Op::PowValue, 3, 2.0, true)), 8);
    EXPECT_EQ((Unary<int, int>(Op::AddValue, std::numeric_limits<int>::max(), 10.0)), std::numeric_limits<int>::max());

    EXPECT_EQ((Unary<int, int>(Op::Sqrt, 2)), 1);
    EXPECT_DOUBLE_EQ((Unary<int, double>(Op::Sqrt, 2)), std::sqrt(2.0));
    EXPECT_EQ((Unary<int, int>(Op::Sqrt, -4)), 0);
    EXPECT_EQ((Unary<double, double>(Op::ExpNegative, 0.0)), 1.0);
    EXPECT_DOUBLE_EQ((Unary<double, double>(Op::ExpNegative, 1.0)), 0.36787944117144233);
    EXPECT_EQ((Unary<float, float>(Op::Exp, 100.0f)), std::numeric_limits<float>::infinity());
    // -inf saturates.
    EXPECT_EQ((Unary<unsigned char, unsigned char>(Op::Log10, 0)), 0);
    EXPECT_EQ((Unary<short, short>(Op::Log10, 0)), -32768);

    // |x| in double for every type.
    EXPECT_EQ((Unary<char, char>(Op::Abs, -1)), 1);
    EXPECT_EQ((Unary<char, double>(Op::Abs, -1)), 1.0);
    EXPECT_EQ((Unary<char, char>(Op::Abs, -128)), 127);
    EXPECT_EQ((Unary<char, double>(Op::Abs, -128)), 128.0);
    EXPECT_EQ((Unary<short, short>(Op::Abs, -32768)), 32767);
    EXPECT_EQ((Unary<int, double>(Op::Abs, std::numeric_limits<int>::min())), 2147483648.0);
  }

  // The sweep: every (A, B, output) and (T, output) combination over extreme values, against a
  // reference computed independently (128-bit integers for the exact pairs).

  template <typename T>
  std::vector<T> SweepValues()
  {
    using L = std::numeric_limits<T>;
    std::vector<T> values{L::lowest(), T(0), T(1), T(2), T(L::max() - 1), L::max()};
    if constexpr (std::is_signed_v<T>)
      values.push_back(T(-1));
    if constexpr (std::is_floating_point_v<T>)
      values.insert(values.end(), {T(-0.0), T(2.5), T(-7.75), T(1e-9), L::denorm_min(), L::infinity(), -L::infinity(), L::quiet_NaN()});
    return values;
  }

  double UnaryReferenceValue(Op op, double x, double v, bool left)
  {
    switch (op)
    {
      case Op::AddValue: return x + v;
      case Op::SubValue: return left ? v - x : x - v;
      case Op::MultValue: return x * v;
      case Op::DivValue: return left ? v / x : x / v;
      case Op::PowValue: return left ? std::pow(v, x) : std::pow(x, v);
      case Op::Tan: return std::tan(x);
      case Op::Atan: return std::atan(x);
      case Op::Cos: return std::cos(x);
      case Op::Acos: return std::acos(x);
      case Op::Sin: return std::sin(x);
      case Op::Asin: return std::asin(x);
      case Op::Square: return x * x;
      case Op::Sqrt: return std::sqrt(x);
      case Op::Abs: return std::fabs(x);
      case Op::Exp: return std::exp(x);
      case Op::ExpNegative: return std::exp(-x);
      case Op::Log10: return std::log10(x);
      default: return 0.0;
    }
  }

  /** One failed row of a sweep; kept out of the templates so that each instance stays small. */
  void ReportMismatch(const std::string &row, double actual, double expected)
  {
    ADD_FAILURE() << row << " gives " << actual << ", expected " << expected;
  }

  template <typename TA, typename TB, typename TOut>
  void SweepBinary()
  {
    for (Op op : {Op::Add, Op::Subtract, Op::Multiply, Op::Divide})
      for (TA a : SweepValues<TA>())
        for (TB b : SweepValues<TB>())
        {
          const TOut actual = Binary<TA, TB, TOut>(op, a, b);
          const TOut expected = BinaryReference<TA, TB, TOut>(op, a, b);
          if (!vexotest::SameValue(actual, expected))
            ReportMismatch(TypeName<TA>() + ", " + TypeName<TB>() + " -> " + TypeName<TOut>() + " code " +
                             std::to_string(static_cast<int>(op)) + ": " + std::to_string(+a) + ", " + std::to_string(+b),
                           actual,
                           expected);
        }
  }

  template <typename T, typename TOut>
  void SweepUnary()
  {
    for (int code = static_cast<int>(Op::AddValue); code <= static_cast<int>(Op::Log10); ++code)
      for (T x : SweepValues<T>())
        for (double v : {0.0, 2.5, -3.0})
          for (bool left : {false, true})
          {
            const Op op = static_cast<Op>(code);
            const TOut actual = Unary<T, TOut>(op, x, v, left);
            const TOut expected = ExpectedPixel<TOut>(UnaryReferenceValue(op, static_cast<double>(x), v, left));
            if (!vexotest::SameValue(actual, expected))
              ReportMismatch(TypeName<T>() + " -> " + TypeName<TOut>() + " code " + std::to_string(code) + ": " +
                               std::to_string(+x) + ", value " + std::to_string(v) + (left ? " on the left" : ""),
                             actual,
                             expected);
          }
  }

  template <typename TA, typename... TBs>
  void SweepFirstType(vexo::PixelTypeSeq<TBs...>)
  {
    (SweepBinary<TA, TBs, TA>(), ...);
    (SweepBinary<TA, TBs, double>(), ...);
  }

  template <typename... Ts>
  void SweepAllPairs(vexo::PixelTypeSeq<Ts...> types)
  {
    (SweepFirstType<Ts>(types), ...);
  }

  template <typename... Ts>
  void SweepAllUnary(vexo::PixelTypeSeq<Ts...>)
  {
    (SweepUnary<Ts, Ts>(), ...);
    (SweepUnary<Ts, double>(), ...);
  }

  TEST(BinaryArithmeticFunctor, EveryTypeCombinationMatchesTheWideReference)
  {
    SweepAllPairs(vexo::ScalarPixelTypes{});
  }

  TEST(UnaryArithmeticFunctor, EveryTypeCombinationMatchesStdMath)
  {
    SweepAllUnary(vexo::ScalarPixelTypes{});
  }
} // namespace
