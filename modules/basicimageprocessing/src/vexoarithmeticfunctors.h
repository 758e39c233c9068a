#ifndef VEXOARITHMETICFUNCTORS_H
#define VEXOARITHMETICFUNCTORS_H

// The pixel functors of the arithmetic kernels. The operation is a functor member, written into the
// filter's functor before Update(), so that one filter type serves every operation of a kernel.

#include <itkAcosImageFilter.h>
#include <itkAsinImageFilter.h>
#include <itkAtanImageFilter.h>
#include <itkCosImageFilter.h>
#include <itkExpImageFilter.h>
#include <itkExpNegativeImageFilter.h>
#include <itkLog10ImageFilter.h>
#include <itkMath.h>
#include <itkSinImageFilter.h>
#include <itkSqrtImageFilter.h>
#include <itkSquareImageFilter.h>
#include <itkTanImageFilter.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "vexoarithmeticoperation.h"
#include "vexopixeltypetraits.h"

namespace vexo
{
  /** A double result as a pixel of type T: a floating type takes the nearest value (infinities and
   *  NaN included); an integer type truncates toward zero, saturates at its extremes and maps NaN
   *  to 0. */
  template <typename T>
  T ToResultPixel(double value)
  {
    if constexpr (std::is_floating_point_v<T>)
      return static_cast<T>(value);
    else
      return ToPixelValue<T>(value);
  }

  namespace Functor
  {
    /** One image, codes 4 to 20. Value operations (4 to 8) compute in double with the constant on the
     *  side m_ValueLeft names; the functions (9 to 20) call ITK's functors with double output, except
     *  Abs, which is |x| in double (ITK's would read a char as unsigned). */
    template <typename TInput, typename TOutput>
    class UnaryArithmetic
    {
    public:
      ArithmeticOperationType m_Operation = ArithmeticOperationType::NoOperation;
      bool m_ValueLeft = false;
      double m_Value = 0.0;

      bool operator==(const UnaryArithmetic &other) const
      {
        return m_Operation == other.m_Operation && m_ValueLeft == other.m_ValueLeft &&
               itk::Math::ExactlyEquals(m_Value, other.m_Value);
      }
      bool operator!=(const UnaryArithmetic &other) const { return !(*this == other); }

      TOutput operator()(const TInput &input) const { return ToResultPixel<TOutput>(this->Evaluate(input)); }

    private:
      double Evaluate(const TInput &input) const
      {
        using Op = ArithmeticOperationType;
        const double x = static_cast<double>(input);
        const double v = m_Value;
        switch (m_Operation)
        {
          case Op::AddValue:
            return x + v;
          case Op::SubValue:
            return m_ValueLeft ? v - x : x - v;
          case Op::MultValue:
            return x * v;
          case Op::DivValue:
            return m_ValueLeft ? v / x : x / v;
          case Op::PowValue:
            return m_ValueLeft ? std::pow(v, x) : std::pow(x, v);
          case Op::Tan:
            return itk::Functor::Tan<TInput, double>()(input);
          case Op::Atan:
            return itk::Functor::Atan<TInput, double>()(input);
          case Op::Cos:
            return itk::Functor::Cos<TInput, double>()(input);
          case Op::Acos:
            return itk::Functor::Acos<TInput, double>()(input);
          case Op::Sin:
            return itk::Functor::Sin<TInput, double>()(input);
          case Op::Asin:
            return itk::Functor::Asin<TInput, double>()(input);
          case Op::Square:
            return itk::Functor::Square<TInput, double>()(input);
          case Op::Sqrt:
            return itk::Functor::Sqrt<TInput, double>()(input);
          case Op::Abs:
            return std::abs(x);
          case Op::Exp:
            return itk::Functor::Exp<TInput, double>()(input);
          case Op::ExpNegative:
            return itk::Functor::ExpNegative<TInput, double>()(input);
          case Op::Log10:
            return itk::Functor::Log10<TInput, double>()(input);
          default:
            // The kernel runs no filter for other codes.
            return 0.0;
        }
      }
    };

    /** Two images, codes 0 to 3, first operand on the left. Integer operands with an integer output
     *  are combined exactly in 64 bits (add, subtract, multiply modulo 2^64, divide on the exact
     *  values) and wrapped to the output width, which no 32-bit overflow can make undefined; a
     *  floating operand or a double output computes in double. A divisor that ITK's almost-zero test
     *  takes for zero, in its own type, gives the largest value of the output type. */
    template <typename TInput1, typename TInput2, typename TOutput>
    class BinaryArithmetic
    {
    public:
      ArithmeticOperationType m_Operation = ArithmeticOperationType::NoOperation;

      bool operator==(const BinaryArithmetic &other) const { return m_Operation == other.m_Operation; }
      bool operator!=(const BinaryArithmetic &other) const { return !(*this == other); }

      TOutput operator()(const TInput1 &a, const TInput2 &b) const
      {
        using Op = ArithmeticOperationType;
        if (m_Operation == Op::Divide && itk::Math::AlmostEquals(b, TInput2(0)))
          return std::numeric_limits<TOutput>::max();
        if constexpr (std::is_integral_v<TInput1> && std::is_integral_v<TInput2> && std::is_integral_v<TOutput>)
        {
          const std::int64_t x = a;
          const std::int64_t y = b;
          const auto ux = static_cast<std::uint64_t>(x);
          const auto uy = static_cast<std::uint64_t>(y);
          std::uint64_t r = 0;
          switch (m_Operation)
          {
            case Op::Add:
              r = ux + uy;
              break;
            case Op::Subtract:
              r = ux - uy;
              break;
            case Op::Multiply:
              r = ux * uy;
              break;
            case Op::Divide:
              r = static_cast<std::uint64_t>(x / y);
              break;
            default:
              break;
          }
          // Modulo 2^width of the output: only the low bits are kept.
          return static_cast<TOutput>(r);
        }
        else
        {
          const double x = static_cast<double>(a);
          const double y = static_cast<double>(b);
          switch (m_Operation)
          {
            case Op::Add:
              return ToResultPixel<TOutput>(x + y);
            case Op::Subtract:
              return ToResultPixel<TOutput>(x - y);
            case Op::Multiply:
              return ToResultPixel<TOutput>(x * y);
            case Op::Divide:
              return ToResultPixel<TOutput>(x / y);
            default:
              return TOutput(0);
          }
        }
      }
    };
  } // namespace Functor
} // namespace vexo

#endif
