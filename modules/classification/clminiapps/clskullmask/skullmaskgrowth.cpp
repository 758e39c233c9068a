#include "skullmaskgrowth.h"

#include <cstdint>
#include <limits>

#include "vexoexception.h"

namespace vexo
{
  namespace skullmask
  {
    namespace
    {
      // States of a working-mask voxel during the growth; a voxel is tested once.
      constexpr unsigned short Untested = 0;
      constexpr unsigned short NotGrown = 1;
      constexpr unsigned short Grown = 2;

      /** Voxels x0 to x1 of the row (y, z), grown already; their neighbours are still to be tested. */
      struct Span
      {
        std::uint64_t x0, x1, y, z;
      };
    } // namespace

    MaskType::IndexType DarkestCorner(const ImageType *image, const std::function<void(const MaskType::IndexType &)> &visit)
    {
      const auto size = image->GetLargestPossibleRegion().GetSize();
      const auto start = image->GetLargestPossibleRegion().GetIndex();
      // The image is read at the corners' offsets from its start index.
      const auto valueAt = [&](const MaskType::IndexType &corner) {
        ImageType::IndexType index;
        for (unsigned int k = 0; k < 3; ++k)
          index[k] = start[k] + corner[k];
        return image->GetPixel(index);
      };
      MaskType::IndexType seed = {{0, 0, 0}};
      for (unsigned int i = 0; i < 8; ++i)
      {
        MaskType::IndexType corner;
        for (unsigned int k = 0; k < 3; ++k)
          corner[k] = (i >> k) & 1u ? static_cast<MaskType::IndexValueType>(size[k]) - 1 : 0;
        if (visit)
          visit(corner);
        if (valueAt(seed) > valueAt(corner))
          seed = corner;
      }
      return seed;
    }

    MaskType::Pointer HeadMask(const std::vector<const ImageType *> &images, const MaskType::IndexType &seed)
    {
      if (images.empty())
        vexoThrow() << "HeadMask: no image";
      const ImageType *first = images.front();
      const auto region = first->GetLargestPossibleRegion();
      const auto size = region.GetSize();
      for (const ImageType *image : images)
        if (image->GetLargestPossibleRegion().GetSize() != size || image->GetBufferedRegion() != image->GetLargestPossibleRegion())
          vexoThrow() << "HeadMask: every image must hold all voxels of the first image's size";

      auto mask = MaskType::New();
      mask->CopyInformation(first);
      mask->SetRegions(region);
      mask->Allocate();
      mask->FillBuffer(Untested);
      unsigned short *state = mask->GetBufferPointer();

      std::vector<const double *> values;
      for (const ImageType *image : images)
        values.push_back(image->GetBufferPointer());
      // Grows the voxel at `offset` when it is untested and its minimum is below the threshold.
      const auto grow = [&](std::uint64_t offset) {
        if (state[offset] != Untested)
          return false;
        double minimum = std::numeric_limits<double>::max();
        for (const double *image : values)
          if (image[offset] < minimum)
            minimum = image[offset];
        state[offset] = minimum < Threshold ? Grown : NotGrown;
        return state[offset] == Grown;
      };

      // A scanline fill: runs of a row are grown together and the rows beside them scanned over
      // the run's width. Every grown voxel has each of its six neighbours tested, so the grown set is
      // the seed's connected component; only the order of the visits differs from a voxel stack.
      const std::uint64_t nx = size[0];
      const std::uint64_t ny = size[1];
      const std::uint64_t nz = size[2];
      const auto rowStart = [&](std::uint64_t y, std::uint64_t z) { return nx * (y + ny * z); };
      std::vector<Span> stack;
      stack.reserve(1000);
      bool inside = region.GetNumberOfPixels() > 0;
      for (unsigned int k = 0; k < 3; ++k)
        inside = inside && seed[k] >= 0 && static_cast<std::uint64_t>(seed[k]) < size[k];
      if (inside)
      {
        const Span start = {std::uint64_t(seed[0]), std::uint64_t(seed[0]), std::uint64_t(seed[1]), std::uint64_t(seed[2])};
        if (grow(rowStart(start.y, start.z) + start.x0))
          stack.push_back(start);
      }
      while (!stack.empty())
      {
        const Span span = stack.back();
        stack.pop_back();
        const std::uint64_t row = rowStart(span.y, span.z);
        std::uint64_t left = span.x0;
        while (left > 0 && grow(row + left - 1))
          --left;
        std::uint64_t right = span.x1;
        while (right + 1 < nx && grow(row + right + 1))
          ++right;
        const auto scan = [&](std::uint64_t y, std::uint64_t z) {
          const std::uint64_t next = rowStart(y, z);
          for (std::uint64_t x = left; x <= right; ++x)
            if (grow(next + x))
            {
              const std::uint64_t first = x;
              while (x < right && grow(next + x + 1))
                ++x;
              stack.push_back({first, x, y, z});
            }
        };
        if (span.y + 1 < ny)
          scan(span.y + 1, span.z);
        if (span.y > 0)
          scan(span.y - 1, span.z);
        if (span.z + 1 < nz)
          scan(span.y, span.z + 1);
        if (span.z > 0)
          scan(span.y, span.z - 1);
      }

      const std::uint64_t count = region.GetNumberOfPixels();
      for (std::uint64_t k = 0; k < count; ++k)
        state[k] = state[k] == Grown ? 0 : 1;
      return mask;
    }
  } // namespace skullmask
} // namespace vexo
