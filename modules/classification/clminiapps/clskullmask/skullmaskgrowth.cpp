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
      // States of a working-mask voxel during the growth.
      constexpr unsigned short Unvisited = 0;
      constexpr unsigned short NotGrown = 1;
      constexpr unsigned short Grown = 2;
      constexpr unsigned short Pushed = 3;

      /** A voxel on the stack: x, y and z in 21 bits each, so that a neighbour is one addition. */
      using Packed = std::uint64_t;
      constexpr unsigned int Bits = 21;
      constexpr Packed AxisMask = (Packed(1) << Bits) - 1;
      constexpr Packed Step[3] = {Packed(1), Packed(1) << Bits, Packed(1) << (2 * Bits)};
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
      for (unsigned int k = 0; k < 3; ++k)
        if (size[k] > AxisMask)
          vexoThrow() << "HeadMask: an image of more than " << AxisMask << " voxels along an axis";

      auto mask = MaskType::New();
      mask->CopyInformation(first);
      mask->SetRegions(region);
      mask->Allocate();
      mask->FillBuffer(Unvisited);
      unsigned short *state = mask->GetBufferPointer();

      const std::uint64_t nx = size[0];
      const std::uint64_t nxy = nx * size[1];
      const auto offsetOf = [&](Packed voxel) {
        return (voxel & AxisMask) + nx * ((voxel >> Bits) & AxisMask) + nxy * (voxel >> (2 * Bits));
      };
      std::vector<const double *> values;
      for (const ImageType *image : images)
        values.push_back(image->GetBufferPointer());

      // Each voxel is marked when it is pushed, so it is on the stack at most once; the grown set
      // is the seed's connected component whatever the order of the visits.
      std::vector<Packed> stack;
      stack.reserve(1000);
      bool inside = region.GetNumberOfPixels() > 0;
      for (unsigned int k = 0; k < 3; ++k)
        inside = inside && seed[k] >= 0 && static_cast<std::uint64_t>(seed[k]) < size[k];
      if (inside)
      {
        const Packed packedSeed = Packed(seed[0]) | Packed(seed[1]) << Bits | Packed(seed[2]) << (2 * Bits);
        state[offsetOf(packedSeed)] = Pushed;
        stack.push_back(packedSeed);
      }
      const std::uint64_t last[3] = {size[0] - 1, size[1] - 1, size[2] - 1};
      const std::uint64_t offsetStep[3] = {1, nx, nxy};
      while (!stack.empty())
      {
        const Packed voxel = stack.back();
        stack.pop_back();
        const std::uint64_t offset = offsetOf(voxel);
        double minimum = std::numeric_limits<double>::max();
        for (const double *image : values)
          if (image[offset] < minimum)
            minimum = image[offset];
        if (!(minimum < Threshold))
        {
          state[offset] = NotGrown;
          continue;
        }
        state[offset] = Grown;
        // x + 1, x - 1, y + 1, y - 1, z + 1, z - 1.
        for (unsigned int k = 0; k < 3; ++k)
        {
          const std::uint64_t coordinate = (voxel >> (k * Bits)) & AxisMask;
          if (coordinate < last[k] && state[offset + offsetStep[k]] == Unvisited)
          {
            state[offset + offsetStep[k]] = Pushed;
            stack.push_back(voxel + Step[k]);
          }
          if (coordinate > 0 && state[offset - offsetStep[k]] == Unvisited)
          {
            state[offset - offsetStep[k]] = Pushed;
            stack.push_back(voxel - Step[k]);
          }
        }
      }

      const std::uint64_t count = region.GetNumberOfPixels();
      for (std::uint64_t k = 0; k < count; ++k)
        state[k] = state[k] == Grown ? 0 : 1;
      return mask;
    }
  } // namespace skullmask
} // namespace vexo
