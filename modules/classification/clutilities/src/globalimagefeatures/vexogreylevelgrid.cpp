/*
 * Turns an image region and its mask into a padded grid of grey levels that can be walked with
 * plain index steps. The grid starts out as Outside everywhere, masked voxels are then marked with
 * level 0, and MakeGreyLevelGrid finally replaces each mark by the voxel's real level. The marking
 * pass must therefore come before the level pass. ZoneSteps converts neighbour offsets into linear
 * steps for such a grid. Two-dimensional images use the same three-axis layout with a third extent
 * of 1.
 */
#include "vexogreylevelgrid.h"

#include <type_traits>
#include <utility>

#include "vexoexception.h"
#include "vexoimageaccessbyitk.h"
#include "vexoimagebridgeinstances.h"

namespace vexo
{
  namespace
  {
    /** Whether a mask value counts as inside: its unsigned short form is not 0. A floating-point value
     *  is compared before the conversion, which is undefined for NaN and values out of range. */
    template <typename T>
    bool IsMaskedValue(T value)
    {
      // Matches truncation to an integer: 0.7 and -0.7 are outside, 1.0 and -1.5 inside. NaN fails
      // the comparison and so counts as inside. Integers wrap to 16 bits: -1 becomes 65535 and is
      // inside, while 65536 becomes 0 and is outside.
      if constexpr (std::is_floating_point_v<T>)
        return !(std::abs(value) < T(1));
      else
        return static_cast<unsigned short>(value) != 0;
    }

    /** Sets every masked voxel of the grid's region, which starts at `start` in the mask, to level 0
     *  and counts them; the others stay Outside. */
    template <unsigned int VDimension>
    void MarkMaskedVoxels(const Image *mask, const itk::Index<VDimension> &start, GreyLevelGrid &grid)
    {
      if (mask->GetDimension() != VDimension)
        vexoThrow() << GreyLevelGridDimensionText << mask->GetDimension() << " and " << VDimension;
      AccessByItk<ScalarPixelTypes>(
        mask,
        [&](auto *typedMask) {
          using MaskType = std::remove_const_t<std::remove_pointer_t<decltype(typedMask)>>;
          // The grid's extent without padding, placed at the image region's start index, so mask
          // and image are matched by index and not by physical position.
          typename MaskType::RegionType region;
          region.SetIndex(start);
          for (unsigned int axis = 0; axis < VDimension; ++axis)
            region.SetSize(axis, static_cast<itk::SizeValueType>(grid.Size[axis]));
          // An empty region has nothing to mark, so it leaves before the bounds check.
          if (region.GetNumberOfPixels() == 0)
            return;
          // Must hold before the loops, which read the mask through raw pointers without further
          // bounds checks.
          if (!typedMask->GetBufferedRegion().IsInside(region))
            vexoThrow() << GreyLevelGridRegionText;
          std::uint64_t masked = 0;
          for (std::int64_t z = 0; z < grid.Size[2]; ++z)
            for (std::int64_t y = 0; y < grid.Size[1]; ++y)
            {
              typename MaskType::IndexType rowStart = start;
              rowStart[1] += y;
              // The index is written VDimension - 1 because this line is compiled for 2-D too,
              // where a literal 2 would be out of range. In 2-D z only takes the value 0.
              if (VDimension == 3)
                rowStart[VDimension - 1] += z;
              // Voxels along the first axis are contiguous in the buffer, so one offset per row is
              // enough.
              const auto *row = typedMask->GetBufferPointer() + typedMask->ComputeOffset(rowStart);
              std::uint32_t *levels = grid.Levels.data() + grid.IndexOf(0, y, z);
              for (std::int64_t x = 0; x < grid.Size[0]; ++x)
                if (IsMaskedValue(row[x]))
                {
                  levels[x] = 0;
                  ++masked;
                }
            }
          // Counts voxels by the mask alone. MakeGreyLevelGrid may later put NaN voxels back to
          // Outside without lowering this number.
          grid.MaskedVoxels = masked;
        },
        std::integer_sequence<unsigned int, VDimension>{});
    }
  } // namespace

  GreyLevelGrid::GreyLevelGrid(unsigned int dimension, const std::array<std::int64_t, 3> &size, std::int64_t padding)
    : Dimension(dimension), Size(size)
  {
    // Axes the image does not have get no padding, so a 2-D grid stays one slice thick.
    for (unsigned int axis = 0; axis < 3; ++axis)
      Padding[axis] = axis < dimension ? padding : 0;
    Stride[0] = 1;
    // Padding lies on both sides of an axis. A 2-D grid of 4 x 3 with padding 1 has strides 1, 6
    // and 30, and 30 entries in all.
    Stride[1] = Size[0] + 2 * Padding[0];
    Stride[2] = Stride[1] * (Size[1] + 2 * Padding[1]);
    // The padding keeps this value for good, so a neighbour step no longer than the padding lands
    // on Outside and needs no bounds test.
    Levels.assign(static_cast<std::size_t>(Stride[2] * (Size[2] + 2 * Padding[2])), Outside);
  }

  // Each offset yields its step and the opposite one, so an offset with step 6 gives 6 and -6.
  // Duplicates are not removed. The steps fit only grids with the same strides.
  std::vector<std::int64_t> ZoneSteps(const GreyLevelGrid &grid, const std::vector<std::array<std::int64_t, 3>> &offsets)
  {
    std::vector<std::int64_t> steps;
    for (const auto &offset : offsets)
    {
      const std::int64_t step = grid.StepOf(offset);
      // A zero offset links a voxel to itself only.
      if (step == 0)
        continue;
      steps.push_back(step);
      steps.push_back(-step);
    }
    return steps;
  }

  template <typename TPixel, unsigned int VDimension>
  GreyLevelGrid MakeGreyLevelGrid(const itk::Image<TPixel, VDimension> *image,
                                  const Image *mask,
                                  const GreyLevelFrame &frame,
                                  std::int64_t padding)
  {
    const auto region = image->GetRequestedRegion();
    // The requested region must lie in the buffered one because the rows are read through raw
    // pointers. An empty region is let through.
    if (region.GetNumberOfPixels() != 0 && !image->GetBufferedRegion().IsInside(region))
      vexoThrow() << GreyLevelGridRegionText;
    // Unused axes keep an extent of 1, so the z loop runs once for 2-D images.
    std::array<std::int64_t, 3> size = {{1, 1, 1}};
    for (unsigned int axis = 0; axis < VDimension; ++axis)
      size[axis] = static_cast<std::int64_t>(region.GetSize(axis));
    GreyLevelGrid grid(VDimension, size, padding);
    MarkMaskedVoxels<VDimension>(mask, region.GetIndex(), grid);

    for (std::int64_t z = 0; z < size[2]; ++z)
      for (std::int64_t y = 0; y < size[1]; ++y)
      {
        auto rowStart = region.GetIndex();
        rowStart[1] += y;
        if (VDimension == 3)
          rowStart[VDimension - 1] += z;
        const TPixel *row = image->GetBufferPointer() + image->ComputeOffset(rowStart);
        std::uint32_t *levels = grid.Levels.data() + grid.IndexOf(0, y, z);
        for (std::int64_t x = 0; x < size[0]; ++x)
        {
          // Relies on the marking pass: whatever is not Outside here is a masked voxel still
          // waiting for its level.
          if (levels[x] == GreyLevelGrid::Outside)
            continue;
          const double value = static_cast<double>(row[x]);
          // The condition covers both tests: a NaN voxel leaves the grid only if the frame asks
          // for it. Otherwise NaN goes to GreyLevelOf like any other value.
          levels[x] = frame.NaNOutside && std::isnan(value) ? GreyLevelGrid::Outside
                                                            : GreyLevelOf(value, frame.Minimum, frame.BinSize, frame.Bins);
        }
      }
    return grid;
  }

// The template is defined in this source file, so other units can link only to the pixel types and
// dimensions instantiated below. A new pixel type needs its own line.
#define VEXO_GREY_LEVEL_GRID_INSTANCE(T, D)                                                                      \
  template GreyLevelGrid MakeGreyLevelGrid<T, D>(const itk::Image<T, D> *, const Image *, const GreyLevelFrame &, \
                                                 std::int64_t);
#define VEXO_GREY_LEVEL_GRID_INSTANCES(T) \
  VEXO_GREY_LEVEL_GRID_INSTANCE(T, 2)     \
  VEXO_GREY_LEVEL_GRID_INSTANCE(T, 3)

  VEXO_GREY_LEVEL_GRID_INSTANCES(char)
  VEXO_GREY_LEVEL_GRID_INSTANCES(unsigned char)
  VEXO_GREY_LEVEL_GRID_INSTANCES(short)
  VEXO_GREY_LEVEL_GRID_INSTANCES(unsigned short)
  VEXO_GREY_LEVEL_GRID_INSTANCES(int)
  VEXO_GREY_LEVEL_GRID_INSTANCES(unsigned int)
  VEXO_GREY_LEVEL_GRID_INSTANCES(float)
  VEXO_GREY_LEVEL_GRID_INSTANCES(double)
} // namespace vexo
