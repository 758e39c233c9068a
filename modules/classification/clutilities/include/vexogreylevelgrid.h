#ifndef VEXOGREYLEVELGRID_H
#define VEXOGREYLEVELGRID_H

#include <itkImage.h>
#include <itkOffset.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "vexocoreimage.h"

namespace vexo
{
  /** Texts of the grid's errors. */
  constexpr const char *GreyLevelGridRegionText =
    "Grey-level grid: the image and the mask must hold the computed region in memory";
  constexpr const char *GreyLevelGridDimensionText = "Grey-level grid: the mask's dimension differs from the image's: ";

  /** The grey level of `value` among `bins` levels of width `binSize` from `minimum`:
   *  floor((value - minimum) / binSize) limited to 0 ... bins - 1, a quotient that is not a number
   *  (NaN, or 0 / 0 with width 0) giving 0. The rule of IntensityQuantifier::IntensityToIndex. */
  inline std::uint32_t GreyLevelOf(double value, double minimum, double binSize, std::uint32_t bins)
  {
    const double level = std::floor((value - minimum) / binSize);
    const double last = static_cast<double>(bins) - 1.0;
    if (level > last)
      return static_cast<std::uint32_t>(last);
    // False for NaN.
    return level > 0.0 ? static_cast<std::uint32_t>(level) : 0u;
  }

  /** How the voxels of an image become grey levels. */
  struct GreyLevelFrame
  {
    double Minimum = 0.0;
    double BinSize = 1.0;
    std::uint32_t Bins = 1;
    /** A NaN voxel is left out, as if unmasked, instead of falling into grey level 0. */
    bool NaNOutside = false;
  };

  /**
   * The grey levels of the masked voxels of one image region, on which the zone and dependence
   * matrices are built. Stored first axis fastest with a border of `Padding` voxels on each side of
   * every axis, so that a neighbour step of at most `Padding` never leaves the storage; a 2-D region
   * has size 1 and no border along the third axis. Border voxels, voxels whose mask value is 0 and
   * (with GreyLevelFrame::NaNOutside) NaN voxels hold `Outside`.
   */
  struct GreyLevelGrid
  {
    static constexpr std::uint32_t Outside = std::numeric_limits<std::uint32_t>::max();

    /** A grid of `Outside` over a region of `size` voxels (size[2] = 1 in 2-D). */
    GreyLevelGrid(unsigned int dimension, const std::array<std::int64_t, 3> &size, std::int64_t padding);

    /** Position in `Levels` of the region voxel (x, y, z), each counted from the region's start. */
    std::int64_t IndexOf(std::int64_t x, std::int64_t y, std::int64_t z) const
    {
      return (x + Padding[0]) * Stride[0] + (y + Padding[1]) * Stride[1] + (z + Padding[2]) * Stride[2];
    }

    /** The change of position in `Levels` for one step along `offset`. */
    std::int64_t StepOf(const std::array<std::int64_t, 3> &offset) const
    {
      return offset[0] * Stride[0] + offset[1] * Stride[1] + offset[2] * Stride[2];
    }

    unsigned int Dimension;
    std::array<std::int64_t, 3> Size;
    std::array<std::int64_t, 3> Padding;
    std::array<std::int64_t, 3> Stride;
    std::vector<std::uint32_t> Levels;
    /** Voxels of the region whose mask value is not 0, NaN voxels included. */
    std::uint64_t MaskedVoxels = 0;
  };

  /**
   * The grid of `image` over its requested region, with `padding` voxels of border on every axis of
   * the image. A voxel is masked when the value of `mask` at its index, converted to unsigned short,
   * is not 0 (for floating-point masks: when it is NaN or at least 1 in magnitude). Throws
   * vexo::Exception when image or mask does not hold the region in memory or the mask has another
   * dimension; the mask's size is the caller's to check. Instances exist for the eight scalar pixel
   * types in 2-D and 3-D.
   */
  template <typename TPixel, unsigned int VDimension>
  GreyLevelGrid MakeGreyLevelGrid(const itk::Image<TPixel, VDimension> *image,
                                  const Image *mask,
                                  const GreyLevelFrame &frame,
                                  std::int64_t padding);

  /** The offsets as three-component steps (the third 0 for 2-D offsets). */
  template <unsigned int VDimension>
  std::vector<std::array<std::int64_t, 3>> ToGridOffsets(const std::vector<itk::Offset<VDimension>> &offsets)
  {
    std::vector<std::array<std::int64_t, 3>> result;
    for (const auto &offset : offsets)
    {
      std::array<std::int64_t, 3> step = {{0, 0, 0}};
      for (unsigned int axis = 0; axis < VDimension; ++axis)
        step[axis] = offset[axis];
      result.push_back(step);
    }
    return result;
  }

  /** The steps in `grid` to the neighbours of a voxel: each non-zero offset in both signs. Every
   *  offset component must lie within the grid's padding. */
  std::vector<std::int64_t> ZoneSteps(const GreyLevelGrid &grid, const std::vector<std::array<std::int64_t, 3>> &offsets);

  /**
   * Finds the zones of `grid`, the maximal sets of voxels of one grey level linked by `steps`, in the
   * order in which a raster scan meets their first voxel. For each zone, onVoxel(position) runs for
   * every voxel and then onZone(level, size) once. The voxels are set to `Outside` as they are found,
   * so the grid is used up. Each voxel is pushed on the work stack once, when it is first reached.
   */
  template <class TOnVoxel, class TOnZone>
  void WalkZones(GreyLevelGrid &grid, const std::vector<std::int64_t> &steps, TOnVoxel &&onVoxel, TOnZone &&onZone)
  {
    std::uint32_t *levels = grid.Levels.data();
    std::vector<std::int64_t> stack;
    for (std::int64_t z = 0; z < grid.Size[2]; ++z)
      for (std::int64_t y = 0; y < grid.Size[1]; ++y)
      {
        const std::int64_t row = grid.IndexOf(0, y, z);
        for (std::int64_t x = 0; x < grid.Size[0]; ++x)
        {
          const std::uint32_t level = levels[row + x];
          if (level == GreyLevelGrid::Outside)
            continue;
          levels[row + x] = GreyLevelGrid::Outside;
          stack.push_back(row + x);
          std::int64_t size = 0;
          while (!stack.empty())
          {
            const std::int64_t position = stack.back();
            stack.pop_back();
            ++size;
            onVoxel(position);
            for (const std::int64_t step : steps)
            {
              const std::int64_t neighbour = position + step;
              if (levels[neighbour] == level)
              {
                levels[neighbour] = GreyLevelGrid::Outside;
                stack.push_back(neighbour);
              }
            }
          }
          onZone(level, size);
        }
      }
  }
} // namespace vexo

#endif
