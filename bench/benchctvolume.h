#ifndef BENCHCTVOLUME_H
#define BENCHCTVOLUME_H

// A generated CT-like short volume and ball masks in its middle, for the feature benchmarks.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "vexocoreimage.h"
#include "vexoimageaccessor.h"

namespace benchsupport
{
  inline std::uint32_t Hash(std::uint32_t x)
  {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
  }

  /** A CT-like volume of `size`: smooth structures from -1000 to about 1400 with noise of +-40. */
  inline vexo::Image::Pointer CtLikeVolume(const unsigned int (&size)[3])
  {
    auto image = vexo::Image::New();
    image->InitializeLayout(vexo::MakePixelType(itk::IOComponentEnum::SHORT, itk::IOPixelEnum::SCALAR, 1), 3, size);
    vexo::ImageWriteAccessor write(image);
    auto *voxels = static_cast<short *>(write.GetData());
    std::size_t k = 0;
    for (unsigned int z = 0; z < size[2]; ++z)
      for (unsigned int y = 0; y < size[1]; ++y)
        for (unsigned int x = 0; x < size[0]; ++x, ++k)
        {
          const double smooth = 900.0 * std::sin(x / 17.0) * std::cos(y / 23.0) + 300.0 * std::sin(z / 11.0) + 200.0;
          const int noise = int(Hash(std::uint32_t(k)) % 81) - 40;
          voxels[k] = short(std::max(-1000, int(smooth) + noise));
        }
    return image;
  }

  struct Ball
  {
    vexo::Image::Pointer mask;
    std::int64_t voxels = 0;
    unsigned int low[3], high[3]; // the mask's bounding box
  };

  /** An unsigned char ball of about `voxels` voxels around the middle voxel of a volume of `size`. */
  inline Ball BallMask(const unsigned int (&size)[3], double voxels)
  {
    Ball ball;
    const double radius = std::cbrt(3.0 * voxels / (4.0 * M_PI));
    ball.mask = vexo::Image::New();
    ball.mask->InitializeLayout(vexo::MakePixelType(itk::IOComponentEnum::UCHAR, itk::IOPixelEnum::SCALAR, 1), 3, size);
    vexo::ImageWriteAccessor write(ball.mask);
    auto *mask = static_cast<unsigned char *>(write.GetData());
    for (unsigned int d = 0; d < 3; ++d)
    {
      ball.low[d] = size[d];
      ball.high[d] = 0;
    }
    std::size_t k = 0;
    for (unsigned int z = 0; z < size[2]; ++z)
      for (unsigned int y = 0; y < size[1]; ++y)
        for (unsigned int x = 0; x < size[0]; ++x, ++k)
        {
          const double dx = x - size[0] / 2.0, dy = y - size[1] / 2.0, dz = z - size[2] / 2.0;
          if (dx * dx + dy * dy + dz * dz > radius * radius)
            continue;
          mask[k] = 1;
          ++ball.voxels;
          const unsigned int at[3] = {x, y, z};
          for (unsigned int d = 0; d < 3; ++d)
          {
            ball.low[d] = std::min(ball.low[d], at[d]);
            ball.high[d] = std::max(ball.high[d], at[d]);
          }
        }
    return ball;
  }
} // namespace benchsupport

#endif
