#ifndef VEXOTEXTUREOFFSETS_H
#define VEXOTEXTUREOFFSETS_H

#include <itkNeighborhood.h>
#include <itkOffset.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vexo
{
  /** The offsets of a radius-1 neighbourhood that come before its centre, in neighbourhood order
   *  (first component fastest, every component starting at -1): 4 in 2-D, 13 in 3-D. The other
   *  half is covered by symmetry, since the texture matrices count each pair in both orders. */
  template <unsigned int D>
  std::vector<itk::Offset<D>> HalfNeighborhoodOffsets()
  {
    itk::Neighborhood<char, D> neighborhood;
    neighborhood.SetRadius(1);
    const unsigned int centre = neighborhood.GetCenterNeighborhoodIndex();
    std::vector<itk::Offset<D>> offsets;
    offsets.reserve(centre);
    for (unsigned int i = 0; i < centre; ++i)
      offsets.push_back(neighborhood.GetOffset(i));
    return offsets;
  }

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
    /** 0 for an empty or a one-value series. */
    double GetDeviation() const
    {
      return m_Count == 0 ? 0.0 : std::sqrt(std::max(0.0, m_SumOfSquares) / static_cast<double>(m_Count));
    }

  private:
    unsigned long m_Count = 0;
    double m_Mean = 0.0;
    double m_SumOfSquares = 0.0;
  };
} // namespace vexo

#endif
