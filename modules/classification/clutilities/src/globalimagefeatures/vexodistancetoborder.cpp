#include "vexodistancetoborder.h"

#include <itkImageRegionConstIterator.h>

#include <algorithm>
#include <vector>

#include "vexoadoptitkimagememory.h"
#include "vexoimageaccessbyitk.h"
#include "vexoimagebridgeinstances.h"

namespace vexo
{
  namespace
  {
    /** One step to a surrounding voxel: per axis and as a change of position. */
    struct Step
    {
      std::array<std::int64_t, 3> axis;
      std::int64_t linear;
    };

    /** Distances measured to the edge of the box, as when every position outside it were background. */
    int DistanceToBoxEdge(std::uint16_t *distance, const std::array<std::int64_t, 3> &size, unsigned int dimension)
    {
      int maximum = 0;
      for (std::int64_t z = 0; z < size[2]; ++z)
        for (std::int64_t y = 0; y < size[1]; ++y)
          for (std::int64_t x = 0; x < size[0]; ++x)
          {
            const std::array<std::int64_t, 3> index = {{x, y, z}};
            std::int64_t nearest = LargestBorderDistance;
            for (unsigned int axis = 0; axis < dimension; ++axis)
              nearest = std::min({nearest, index[axis] + 1, size[axis] - index[axis]});
            *distance++ = static_cast<std::uint16_t>(nearest);
            maximum = std::max(maximum, static_cast<int>(nearest));
          }
      return maximum;
    }
  } // namespace

  int ChessboardDistanceToBorder(std::uint16_t *distance, const std::array<std::int64_t, 3> &size, unsigned int dimension)
  {
    const std::int64_t count = size[0] * size[1] * size[2];
    if (count == 0)
      return 0;
    if (std::find(distance, distance + count, std::uint16_t{0}) == distance + count)
      return DistanceToBoxEdge(distance, size, dimension);

    // Not reached yet: larger than every distance. Capping each new value at LargestBorderDistance gives
    // the capped exact distances, since the cap commutes with the minimum and the step of one.
    constexpr std::uint16_t Unreached = LargestBorderDistance + 1;
    std::replace_if(distance, distance + count, [](std::uint16_t value) { return value != 0; }, Unreached);

    // The surrounding voxels before a voxel in raster order, and those after it.
    const std::array<std::int64_t, 3> stride = {{1, size[0], size[0] * size[1]}};
    std::vector<Step> before, after;
    const std::int64_t zReach = dimension == 3 ? 1 : 0;
    for (std::int64_t dz = -zReach; dz <= zReach; ++dz)
      for (std::int64_t dy = -1; dy <= 1; ++dy)
        for (std::int64_t dx = -1; dx <= 1; ++dx)
        {
          if (dx == 0 && dy == 0 && dz == 0)
            continue;
          const Step step{{{dx, dy, dz}}, dx * stride[0] + dy * stride[1] + dz * stride[2]};
          const bool isBefore = dz < 0 || (dz == 0 && (dy < 0 || (dy == 0 && dx < 0)));
          (isBefore ? before : after).push_back(step);
        }

    // A voxel takes the smallest distance of the steps' voxels plus one. The forward sweep carries
    // distances from the voxels before it, the backward sweep from those after it; for the chessboard
    // metric on a box these two sweeps give the exact distances.
    auto sweep = [&](const std::vector<Step> &steps, bool forward) {
      for (std::int64_t t = 0; t < count; ++t)
      {
        const std::int64_t position = forward ? t : count - 1 - t;
        const unsigned int current = distance[position];
        if (current == 0)
          continue;
        const std::array<std::int64_t, 3> index = {
          {position % size[0], (position / size[0]) % size[1], position / stride[2]}};
        bool interior = true;
        for (unsigned int axis = 0; axis < dimension; ++axis)
          interior = interior && index[axis] > 0 && index[axis] + 1 < size[axis];
        unsigned int smallest = current;
        for (const Step &step : steps)
        {
          if (!interior)
          {
            bool inside = true;
            for (unsigned int axis = 0; axis < 3; ++axis)
              inside = inside && index[axis] + step.axis[axis] >= 0 && index[axis] + step.axis[axis] < size[axis];
            if (!inside)
              continue;
          }
          smallest = std::min(smallest, distance[position + step.linear] + 1u);
        }
        distance[position] = static_cast<std::uint16_t>(std::min<unsigned int>(smallest, LargestBorderDistance));
      }
    };
    sweep(before, true);
    sweep(after, false);
    return *std::max_element(distance, distance + count);
  }

  template <typename TPixel, unsigned int VDimension>
  void CalculateDistanceToBorder(const itk::Image<TPixel, VDimension> *mask, Image::Pointer &distanceImage, int &maximumDistance)
  {
    using DistanceImageType = itk::Image<unsigned short, VDimension>;
    const auto region = mask->GetLargestPossibleRegion();
    std::array<std::int64_t, 3> size = {{1, 1, 1}};
    for (unsigned int axis = 0; axis < VDimension; ++axis)
      size[axis] = static_cast<std::int64_t>(region.GetSize(axis));

    // The distances are computed in place in the result's buffer, which the toolkit image then takes over.
    auto result = DistanceImageType::New();
    result->CopyInformation(mask);
    result->SetRegions(region);
    result->Allocate();
    // Background is a value below 1 in the mask's own type; NaN is inside.
    itk::ImageRegionConstIterator<itk::Image<TPixel, VDimension>> it(mask, region);
    for (unsigned short *voxel = result->GetBufferPointer(); !it.IsAtEnd(); ++it, ++voxel)
      *voxel = it.Get() < TPixel(1) ? 0 : 1;
    const int maximum = ChessboardDistanceToBorder(result->GetBufferPointer(), size, VDimension);
    distanceImage = AdoptItkImageMemory(result.GetPointer(), distanceImage.GetPointer(), nullptr, false);
    maximumDistance = maximum;
  }

  void CalculateDistanceImage(Image::Pointer mask, Image::Pointer &distanceImage, int &maximumDistance)
  {
    AccessByItk(static_cast<const Image *>(mask.GetPointer()),
                [&](auto *typed) { CalculateDistanceToBorder(typed, distanceImage, maximumDistance); });
  }

#define VEXO_DISTANCE_TO_BORDER_INSTANCE(T, D) \
  template void CalculateDistanceToBorder<T, D>(const itk::Image<T, D> *, Image::Pointer &, int &);
#define VEXO_DISTANCE_TO_BORDER_INSTANCES(T) \
  VEXO_DISTANCE_TO_BORDER_INSTANCE(T, 2)     \
  VEXO_DISTANCE_TO_BORDER_INSTANCE(T, 3)

  VEXO_DISTANCE_TO_BORDER_INSTANCES(char)
  VEXO_DISTANCE_TO_BORDER_INSTANCES(unsigned char)
  VEXO_DISTANCE_TO_BORDER_INSTANCES(short)
  VEXO_DISTANCE_TO_BORDER_INSTANCES(unsigned short)
  VEXO_DISTANCE_TO_BORDER_INSTANCES(int)
  VEXO_DISTANCE_TO_BORDER_INSTANCES(unsigned int)
  VEXO_DISTANCE_TO_BORDER_INSTANCES(float)
  VEXO_DISTANCE_TO_BORDER_INSTANCES(double)
} // namespace vexo
