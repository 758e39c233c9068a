/*
 * Finds the smallest and largest finite voxel value in an image's first channel, and whether its
 * voxels form a two-valued mask. ComputeVoxelRange picks the voxel type at run time through
 * VisitDrawableType and hands the raw buffer to Scan, which fills the range in one pass. An
 * uninitialized image gives back a default VoxelRange.
 */
#include "vexovoxelrange.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include "vexodrawablevoxels.h"
#include "vexoimageaccessor.h"

namespace vexo
{
  namespace
  {
    template <class T>
    void Scan(const T *voxels, std::uint64_t count, VoxelRange &range)
    {
      // Starting at +infinity and -infinity leaves minimum above maximum when no finite value
      // turns up, and range then keeps the limits it came with.
      double minimum = std::numeric_limits<double>::infinity();
      double maximum = -minimum;
      T nonZero = 0;
      bool zero = false;
      bool binary = std::is_integral_v<T>;
      for (std::uint64_t i = 0; i < count; ++i)
      {
        const T value = voxels[i];
        if constexpr (std::is_integral_v<T>)
        {
          if (value == 0)
            zero = true;
          else
          {
            if (nonZero == 0)
              nonZero = value;
            else if (value != nonZero)
              binary = false;
          }
        }
        else if (!std::isfinite(value))
          continue;
        const double v = static_cast<double>(value);
        minimum = v < minimum ? v : minimum;
        maximum = v > maximum ? v : maximum;
      }
      // A zero is required: 0 and -4 or all zeros count as binary, all 7 does not.
      range.binary = binary && zero;
      if (minimum <= maximum)
      {
        range.minimum = minimum;
        range.maximum = maximum;
      }
    }
  } // namespace

  VoxelRange ComputeVoxelRange(const Image &image)
  {
    VoxelRange range;
    if (!image.IsInitialized())
      return range;
    const PixelType type = image.GetPixelType(0);
    // A 4-D image of 5 time steps has its voxels per volume multiplied by 5, so the scan covers
    // every step.
    const std::uint64_t count = image.GetNumberOfVoxelsPerVolume() * (image.GetDimension() > 3 ? image.GetDimension(3) : 1);
    range.drawable = drawing::VisitDrawableType(type, [&](auto tag) {
      using T = decltype(tag);
      if (count == 0)
        return;
      ImageReadAccessor read(Image::ConstPointer(&image), image.GetChannelData(0).GetPointer());
      Scan(static_cast<const T *>(read.GetData()), count, range);
    });
    return range;
  }
} // namespace vexo
