#ifndef VEXORUNNINGMEANANDDEVIATION_H
#define VEXORUNNINGMEANANDDEVIATION_H

#include <algorithm>
#include <cmath>

namespace vexo
{
  /** Mean and population deviation (divisor n) of a series, in one pass with Welford's recurrence,
   *  so the deviation of equal values is exactly 0 and never the root of a negative number. */
  class RunningMeanAndDeviation
  {
  public:
    void Add(double x)
    {
      ++m_Count;
      const double previousMean = m_Mean;
      m_Mean += (x - previousMean) / static_cast<double>(m_Count);
      m_SumOfSquares += (x - previousMean) * (x - m_Mean);
    }

    unsigned long GetCount() const { return m_Count; }
    /** 0 for an empty series. */
    double GetMean() const { return m_Mean; }
    /** Population variance; 0 for an empty or a one-value series. */
    double GetVariance() const
    {
      return m_Count == 0 ? 0.0 : std::max(0.0, m_SumOfSquares) / static_cast<double>(m_Count);
    }
    double GetDeviation() const { return std::sqrt(GetVariance()); }

  private:
    unsigned long m_Count = 0;
    double m_Mean = 0.0;
    double m_SumOfSquares = 0.0;
  };
} // namespace vexo

#endif
