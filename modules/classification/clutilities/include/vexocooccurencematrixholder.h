#ifndef VEXOCOOCCURENCEMATRIXHOLDER_H
#define VEXOCOOCCURENCEMATRIXHOLDER_H

#include <Eigen/Dense>

#include <itkImage.h>
#include <itkOffset.h>

namespace vexo
{
  /** Texts of the holder's and the builder's errors. */
  constexpr const char *CooccurenceBinsText = "Co-occurrence matrix: the number of bins must be at least 1, got ";
  constexpr const char *CooccurenceRegionText =
    "Co-occurrence matrix: the image and the mask must cover the same region, held whole in memory";
  constexpr const char *CooccurenceOffsetText = "Co-occurrence matrix: the offset ";
  constexpr const char *CooccurenceDistanceText = " reaches beyond the neighbourhood of distance ";

  /**
   * One grey-level co-occurrence matrix and the intensity frame its bins are cut in: `bins` bins of
   * equal width from `minimum` to `maximum`. Element (i, j) counts the pairs whose first voxel falls
   * into bin i and whose second into bin j; every pair is counted in both orders, so the matrix is
   * symmetric and sums to twice the number of pairs.
   */
  struct CooccurenceMatrixHolder
  {
    /** An all-zero matrix of bins x bins; throws vexo::Exception for fewer than one bin. */
    CooccurenceMatrixHolder(double minimum, double maximum, int bins);

    /** The bin of `value`: below the first bin (or NaN) gives 0, above the last gives bins - 1. */
    int BinOfIntensity(double value) const;

    double minimum;
    double maximum;
    double binWidth; ///< (maximum - minimum) / bins
    int bins;
    Eigen::MatrixXd matrix;
  };

  /**
   * Adds to `holder` the pairs (p, p + offset) of `image` whose both voxels lie inside `mask` (a
   * non-zero value), inside the image and hold a number. `distance` bounds the offset: no component
   * may exceed distance + 1 in magnitude. Counts already in the holder stay. Throws vexo::Exception,
   * before counting anything, when image and mask differ in region or the offset is out of bounds.
   * Instances exist for the eight scalar pixel types in 2-D and 3-D.
   */
  template <typename TPixel, unsigned int VDimension>
  void FillCooccurenceMatrix(const itk::Image<TPixel, VDimension> *image,
                             const itk::Image<unsigned short, VDimension> *mask,
                             const itk::Offset<VDimension> &offset,
                             int distance,
                             CooccurenceMatrixHolder &holder);
} // namespace vexo

#endif
