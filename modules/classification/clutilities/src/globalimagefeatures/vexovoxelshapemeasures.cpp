#include "vexovoxelshapemeasures.h"

#include <cmath>
#include <cstring>

namespace vexo
{
  namespace
  {
    template <unsigned int D>
    double LargestDistance(const std::vector<double> &points)
    {
      constexpr std::size_t Lanes = 4;
      const std::size_t count = points.size() / D;
      // One array per axis, padded to whole lanes with copies of the last point (distance 0 to it).
      const std::size_t padded = (count + Lanes - 1) / Lanes * Lanes;
      std::vector<double> axis[D];
      for (unsigned int i = 0; i < D; ++i)
      {
        axis[i].resize(padded, count > 0 ? points[(count - 1) * D + i] : 0.0);
        for (std::size_t a = 0; a < count; ++a)
          axis[i][a] = points[a * D + i];
      }
      // The squared distances are compared: the root of the largest is the largest root. Each point
      // meets the later ones `Lanes` at a time, in independent lanes.
      double largest[Lanes] = {};
#if defined(__GNUC__)
      // Explicit two-wide vectors: the compiler does not vectorize this maximum by itself.
      typedef double Pair __attribute__((vector_size(16)));
      const auto load = [](const double *from) {
        Pair v;
        std::memcpy(&v, from, sizeof v);
        return v;
      };
      Pair low = {0.0, 0.0}, high = {0.0, 0.0};
      for (std::size_t a = 0; a < count; ++a)
      {
        Pair p[D];
        for (unsigned int i = 0; i < D; ++i)
          p[i] = Pair{axis[i][a], axis[i][a]};
        for (std::size_t b = a / Lanes * Lanes; b < padded; b += Lanes)
        {
          Pair squaredLow = {0.0, 0.0}, squaredHigh = {0.0, 0.0};
          for (unsigned int i = 0; i < D; ++i)
          {
            const Pair dLow = p[i] - load(&axis[i][b]);
            const Pair dHigh = p[i] - load(&axis[i][b + 2]);
            squaredLow += dLow * dLow;
            squaredHigh += dHigh * dHigh;
          }
          low = squaredLow > low ? squaredLow : low;
          high = squaredHigh > high ? squaredHigh : high;
        }
      }
      std::memcpy(largest, &low, sizeof low);
      std::memcpy(largest + 2, &high, sizeof high);
#else
      for (std::size_t a = 0; a < count; ++a)
        for (std::size_t b = a / Lanes * Lanes; b < padded; b += Lanes)
          for (std::size_t l = 0; l < Lanes; ++l)
          {
            double squared = 0.0;
            for (unsigned int i = 0; i < D; ++i)
            {
              const double d = axis[i][a] - axis[i][b + l];
              squared += d * d;
            }
            largest[l] = squared > largest[l] ? squared : largest[l];
          }
#endif
      double result = 0.0;
      for (double lane : largest)
        result = lane > result ? lane : result;
      return std::sqrt(result);
    }
  } // namespace

  double LargestPointDistance(const std::vector<double> &points, unsigned int dimension)
  {
    return dimension == 2 ? LargestDistance<2>(points) : LargestDistance<3>(points);
  }
} // namespace vexo
