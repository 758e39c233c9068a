#ifndef VEXOTRANSFORMATIONFUNCTORS_H
#define VEXOTRANSFORMATIONFUNCTORS_H

#include <cmath>

#include "vexopixeltypetraits.h"

namespace vexo
{
  namespace Functor
  {
    /** x rounded half away from zero (2.5 gives 3, -2.5 gives -3), stored as TOutput: beyond the
     *  type's range its extreme, NaN 0 in an integer type. */
    template <typename TInput, typename TOutput>
    class RoundValue
    {
    public:
      bool operator==(const RoundValue &) const { return true; }
      bool operator!=(const RoundValue &) const { return false; }
      TOutput operator()(const TInput &x) const { return ToPixelValue<TOutput>(std::round(static_cast<double>(x))); }
    };

    /** 1 unless m_Threshold is greater than x, else 0: a value equal to the threshold, and NaN, give 1. */
    template <typename T>
    class ThresholdValue
    {
    public:
      bool operator==(const ThresholdValue &other) const { return m_Threshold == other.m_Threshold; }
      bool operator!=(const ThresholdValue &other) const { return !(*this == other); }
      T operator()(const T &x) const { return m_Threshold > static_cast<double>(x) ? T(0) : T(1); }

      double m_Threshold = 0.0;
    };

    /** A filter's real-valued response stored as TOutput by ToPixelValue: truncated toward zero,
     *  the type's extreme beyond its range, NaN 0 in an integer type. */
    template <typename TInput, typename TOutput>
    class ResponseToPixel
    {
    public:
      bool operator==(const ResponseToPixel &) const { return true; }
      bool operator!=(const ResponseToPixel &) const { return false; }
      TOutput operator()(const TInput &x) const { return ToPixelValue<TOutput>(static_cast<double>(x)); }
    };
  } // namespace Functor
} // namespace vexo

#endif
