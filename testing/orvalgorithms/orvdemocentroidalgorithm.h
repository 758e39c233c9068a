#ifndef ORVDEMOCENTROIDALGORITHM_H
#define ORVDEMOCENTROIDALGORITHM_H

// Texts of the demo algorithm, for the tests that run it.

namespace orv
{
  namespace demo
  {
    constexpr const char *AlgorithmName = "Demo: intensity centroid translation (3-D)";
    /** Followed by which image and its dimension. */
    constexpr const char *DimensionRefusalText = "The centroid demo registers 3-D images only: ";
    /** Followed by which image. */
    constexpr const char *NoCentroidText = "The centroid demo needs a positive intensity sum in ";
  } // namespace demo
} // namespace orv

#endif
