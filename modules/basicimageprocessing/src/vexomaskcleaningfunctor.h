#ifndef VEXOMASKCLEANINGFUNCTOR_H
#define VEXOMASKCLEANINGFUNCTOR_H

namespace vexo
{
  namespace Functor
  {
    /** The mask value, or 0 where a switched-on limit excludes the image value: lower above it or
     *  the value above upper. The value compares as a double, so a limit equal to it keeps it and a
     *  NaN on either side removes nothing. */
    template <typename TImage, typename TMask>
    class RangeBasedMasking
    {
    public:
      bool operator==(const RangeBasedMasking &o) const
      {
        return lowerOn == o.lowerOn && upperOn == o.upperOn && lower == o.lower && upper == o.upper;
      }
      bool operator!=(const RangeBasedMasking &o) const { return !(*this == o); }

      TMask operator()(const TImage &value, const TMask &mask) const
      {
        const double v = static_cast<double>(value);
        if ((lowerOn && lower > v) || (upperOn && v > upper))
          return TMask(0);
        return mask;
      }

      bool lowerOn = false;
      bool upperOn = false;
      double lower = 0.0;
      double upper = 1.0;
    };
  } // namespace Functor
} // namespace vexo

#endif
