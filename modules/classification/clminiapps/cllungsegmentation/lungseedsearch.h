#ifndef LUNGSEEDSEARCH_H
#define LUNGSEEDSEARCH_H

// The seed search of the lung region growing, on ITK alone.

#include <itkImage.h>

#include <cmath>
#include <optional>

namespace vexo
{
  namespace lung
  {
    /** Half-open offset ranges of the search window around the centre (-50..49 on the first two
     *  axes, -20..19 on the third) and the factor that turns the spacing sum into the bound. */
    constexpr int WindowHalfWidth = 50;
    constexpr int WindowHalfDepth = 20;
    constexpr double BoundFactor = 2500.0;

    /** The distance bound: (s1 + s0) + s2 in 3-D, s0 + s1 in 2-D, times 2500, truncated toward zero. */
    template <unsigned int D>
    double SeedDistanceBound(const itk::Vector<double, D> &spacing)
    {
      static_assert(D == 2 || D == 3, "the seed search covers 2-D and 3-D masks");
      const double sum = D == 3 ? (spacing[1] + spacing[0]) + spacing[D - 1] : spacing[0] + spacing[1];
      return std::trunc(sum * BoundFactor);
    }

    /** The foreground voxel (value > 0; NaN is not) of the window around the centre (the half size
     *  of each axis, rounded down) whose squared offsets, each weighted by the spacing of its axis,
     *  sum to the smallest distance after truncation toward zero, if that lies below the bound. The
     *  scan runs x, then y, then z innermost; the first of equal distances wins. Distances stay in
     *  double, so that no spacing overflows an integer. Nothing when no voxel qualifies. */
    template <typename T, unsigned int D>
    std::optional<itk::Index<D>> FindSeed(const itk::Image<T, D> *mask)
    {
      const auto region = mask->GetLargestPossibleRegion();
      const auto &spacing = mask->GetSpacing();
      itk::Index<D> centre;
      for (unsigned int d = 0; d < D; ++d)
        centre[d] = static_cast<itk::IndexValueType>(region.GetSize(d) / 2);

      double best = SeedDistanceBound<D>(spacing);
      if (!(best > 0.0))
        return std::nullopt;
      // A 2-D mask has no third axis: one pass instead of 40 over the same candidates.
      const int zFirst = D == 3 ? -WindowHalfDepth : 0;
      const int zEnd = D == 3 ? WindowHalfDepth : 1;
      std::optional<itk::Index<D>> seed;
      for (int x = -WindowHalfWidth; x < WindowHalfWidth; ++x)
        for (int y = -WindowHalfWidth; y < WindowHalfWidth; ++y)
          for (int z = zFirst; z < zEnd; ++z)
          {
            itk::Index<D> candidate = centre;
            candidate[0] += x;
            candidate[1] += y;
            double distance = (y * y) * spacing[1] + (x * x) * spacing[0];
            if constexpr (D == 3)
            {
              candidate[D - 1] += z;
              distance += (z * z) * spacing[D - 1];
            }
            if (!region.IsInside(candidate) || !(mask->GetPixel(candidate) > 0))
              continue;
            distance = std::trunc(distance);
            if (distance < best)
            {
              best = distance;
              seed = candidate;
            }
          }
      return seed;
    }
  } // namespace lung
} // namespace vexo

#endif
