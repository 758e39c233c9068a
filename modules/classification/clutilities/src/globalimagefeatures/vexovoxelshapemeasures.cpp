#include "vexovoxelshapemeasures.h"

#include <cmath>

namespace vexo
{
  namespace
  {
    template <unsigned int D>
    double LargestDistance(const std::vector<double> &points)
    {
      const std::size_t count = points.size() / D;
      // The squared distances are compared: the root of the largest is the largest root.
      double largest = 0.0;
      for (std::size_t a = 0; a < count; ++a)
      {
        const double *p = &points[a * D];
        for (std::size_t b = a + 1; b < count; ++b)
        {
          const double *q = &points[b * D];
          double squared = 0.0;
          for (unsigned int i = 0; i < D; ++i)
            squared += (p[i] - q[i]) * (p[i] - q[i]);
          largest = squared > largest ? squared : largest;
        }
      }
      return std::sqrt(largest);
    }
  } // namespace

  double LargestPointDistance(const std::vector<double> &points, unsigned int dimension)
  {
    return dimension == 2 ? LargestDistance<2>(points) : LargestDistance<3>(points);
  }
} // namespace vexo
