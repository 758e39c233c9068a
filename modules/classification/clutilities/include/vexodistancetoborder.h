#ifndef VEXODISTANCETOBORDER_H
#define VEXODISTANCETOBORDER_H

#include <itkImage.h>

#include <array>
#include <cstdint>

#include "vexocoreimage.h"

namespace vexo
{
  /** The value of an inside voxel that no background voxel limits (never reached in practice: it
   *  needs an image more than 65534 voxels across). */
  constexpr std::uint16_t LargestBorderDistance = 65534;

  /**
   * Replaces the values of a box of `size` voxels (first axis fastest; size[2] = 1 in 2-D) with their
   * distance to the border: 0 stays 0 (background), every other value becomes the number of steps to
   * the nearest background voxel, one step reaching any of the 8 (2-D) or 26 (3-D) surrounding voxels,
   * at most LargestBorderDistance. The edge of the box is no border, unless the box holds no
   * background voxel at all: then positions outside it count as background. Returns the largest
   * distance, 0 when no voxel is inside. Two raster sweeps; the distances are exact.
   */
  int ChessboardDistanceToBorder(std::uint16_t *distance, const std::array<std::int64_t, 3> &size, unsigned int dimension);

  /**
   * The distance image of `mask` (any of the eight scalar pixel types, 2-D or 3-D): unsigned short,
   * with the mask's geometry, 0 where the mask value is below 1 (NaN is inside) and the chessboard
   * distance to the nearest such voxel elsewhere (see ChessboardDistanceToBorder). Puts it into
   * `distanceImage` (made when empty) and its largest value into `maximumDistance`. Throws
   * vexo::AccessByItkException for another dimension or pixel type, before touching either.
   */
  void CalculateDistanceImage(Image::Pointer mask, Image::Pointer &distanceImage, int &maximumDistance);

  /** The per-type step of CalculateDistanceImage, over the mask's largest possible region. */
  template <typename TPixel, unsigned int VDimension>
  void CalculateDistanceToBorder(const itk::Image<TPixel, VDimension> *mask,
                                 Image::Pointer &distanceImage,
                                 int &maximumDistance);
} // namespace vexo

#endif
