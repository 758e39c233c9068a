#ifndef VEXOINVERSEDISTANCEPAIRSUMS_H
#define VEXOINVERSEDISTANCEPAIRSUMS_H

// Sums over every pair of distinct voxels of a set, weighted by the inverse of their physical
// distance, without visiting the pairs: each sum is a sum over the voxels of a product with a
// convolution by the kernel 1 / |M d| (d the index difference), taken by FFT. Internal to the feature
// library, for the spatial autocorrelation of the morphological density features.

#include <array>
#include <cstdint>
#include <vector>

namespace vexo
{
  /** The grid of the transforms: the voxels' bounding box and the padded sizes, each at least twice
   *  the box less one (so the circular convolution is the linear one) with no prime factor above 7. */
  struct PairSumGrid
  {
    std::array<std::uint64_t, 3> box{{1, 1, 1}};
    std::array<std::uint64_t, 3> padded{{1, 1, 1}};
    /** The most memory the sums hold at once, for `threads` threads, voxel lists excluded. */
    std::uint64_t bytes = 0;
  };

  /** The grid for a bounding box of these extents (each at least 1) and `threads` threads. */
  PairSumGrid MakePairSumGrid(const std::array<std::uint64_t, 3> &box, unsigned int threads);

  /** Padded grids of fewer voxels are transformed on the calling thread: their work is less than
   *  the threads' start-up. The split never changes a result. */
  constexpr double PairSumThreadedGridVoxels = 262144;

  /** The smallest size at least `size` whose prime factors are 2, 3, 5 or 7. */
  std::uint64_t SmoothTransformSize(std::uint64_t size);

  /** Start of the memory refusal; the text goes on with the grid, the bytes needed and those of the
   *  machine. */
  constexpr const char *PairSumMemoryText = "Volume density statistic: the pair sums of ";

  /** Throws vexo::Exception (PairSumMemoryText, the voxel count, the box and padded sizes, the bytes
   *  needed and `memoryBytes`) when the grid needs more than `memoryBytes`. */
  void CheckPairSumMemory(const PairSumGrid &grid, std::uint64_t voxels, std::uint64_t memoryBytes);

  /** Sums over ordered pairs (i, j), i != j, of the voxels with weight w_ij = 1 / |M (index_i -
   *  index_j)|: the weights, the cross products of the deviations and their squares times the
   *  weight of every partner. */
  struct InverseDistancePairSums
  {
    /** W = sum w_ij. */
    double weights = 0.0;
    /** A = sum f_i w_ij f_j. */
    double cross = 0.0;
    /** P = sum f_i^2 w_ij; so that sum w_ij (f_i - f_j)^2 = 2 (P - A). */
    double squaredDeviations = 0.0;
  };

  /**
   * The pair sums of the voxels at `offsets` (linear indices in the bounding box of the grid, first
   * axis fastest, ascending) with deviations `deviations`. `step[r][c]` is coordinate r of the
   * physical step of one index along axis c (direction times spacing). Each sum is a sum over the
   * spectrum of the padded grid (Parseval) of the kernel's transform times those of the voxel
   * indicator, the deviations and their squares. The transforms run in double on FFTW, each 2-D
   * slice and each line by one single-threaded plan, spread over ITK's threads; partial sums are
   * added in a fixed order, so the result has the same bits for any number of threads.
   */
  InverseDistancePairSums SumInverseDistancePairs(const PairSumGrid &grid,
                                                  const std::vector<std::uint64_t> &offsets,
                                                  const std::vector<double> &deviations,
                                                  const double (&step)[3][3]);
} // namespace vexo

#endif
