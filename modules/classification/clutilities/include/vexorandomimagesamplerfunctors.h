#ifndef VEXORANDOMIMAGESAMPLERFUNCTORS_H
#define VEXORANDOMIMAGESAMPLERFUNCTORS_H

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace vexo
{
  /** A draw from 0 to 32767 out of the C library's rand(). Where RAND_MAX is larger (glibc) the
   *  high bits are kept, so a rate keeps the acceptance probability ceil(rate * 32767) / 32768. */
  inline int DrawRand15()
  {
    static_assert(((static_cast<unsigned long long>(RAND_MAX) + 1) & RAND_MAX) == 0 && RAND_MAX >= 32767,
                  "RAND_MAX + 1 must be a power of two of at least 2^15");
    return static_cast<int>(static_cast<unsigned long long>(std::rand()) /
                            ((static_cast<unsigned long long>(RAND_MAX) + 1) / 32768));
  }

  /** The label of a voxel value: the value plus 0.5, truncated toward zero. Values of -1.5 or
   *  below, not-a-number and values of 2^64 or more have none. */
  template <typename T>
  bool SampleLabelOf(T value, std::uint64_t &label)
  {
    const double shifted = static_cast<double>(value) + 0.5;
    if (!(shifted > -1.0 && shifted < 18446744073709551616.0))
      return false;
    label = shifted < 1.0 ? 0 : static_cast<std::uint64_t>(shifted);
    return true;
  }
} // namespace vexo

/** Keeps a value when AcceptanceRate * 32767 exceeds a draw from 0 to 32767; one draw per call. */
template <typename TInput, typename TOutput>
class RandomlySampleFunctor
{
public:
  void SetAcceptanceRate(double rate) { m_AcceptanceRate = rate; }
  double GetAcceptanceRate() const { return m_AcceptanceRate; }

  bool operator==(const RandomlySampleFunctor &other) const { return m_AcceptanceRate == other.m_AcceptanceRate; }
  bool operator!=(const RandomlySampleFunctor &other) const { return !(*this == other); }

  TOutput operator()(const TInput &value) const
  {
    const int draw = vexo::DrawRand15();
    return m_AcceptanceRate * 32767.0 > static_cast<double>(draw) ? static_cast<TOutput>(value) : TOutput(0);
  }

private:
  double m_AcceptanceRate = 0.1;
};

/** As RandomlySampleFunctor with the rate of the value's label; a label without a rate has rate 0. */
template <typename TInput, typename TOutput>
class RandomlySampleClassDependedFunctor
{
public:
  void SetAcceptanceRateVector(std::vector<double> rates) { m_AcceptanceRate = std::move(rates); }
  const std::vector<double> &GetAcceptanceRateVector() const { return m_AcceptanceRate; }

  bool operator==(const RandomlySampleClassDependedFunctor &other) const
  {
    return m_AcceptanceRate == other.m_AcceptanceRate;
  }
  bool operator!=(const RandomlySampleClassDependedFunctor &other) const { return !(*this == other); }

  TOutput operator()(const TInput &value) const
  {
    std::uint64_t label = 0;
    double rate = 0.0;
    if (vexo::SampleLabelOf(value, label) && label < m_AcceptanceRate.size())
      rate = m_AcceptanceRate[label];
    const int draw = vexo::DrawRand15();
    return rate * 32767.0 > static_cast<double>(draw) ? static_cast<TOutput>(value) : TOutput(0);
  }

private:
  std::vector<double> m_AcceptanceRate;
};

#endif
