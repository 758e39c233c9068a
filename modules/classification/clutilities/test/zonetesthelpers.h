#ifndef ZONETESTHELPERS_H
#define ZONETESTHELPERS_H

// Random fixtures and a union-find count of grey-level zones, shared by the size-zone and distance-zone tests.

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

namespace zonetest
{
  /** Levels and mask values of a box, first axis fastest. */
  struct Volume
  {
    std::vector<int> levels;
    std::vector<int> mask;
  };

  /** Levels 0 ... levelCount - 1 at random, each voxel masked with probability `inside`. */
  inline Volume RandomVolume(std::mt19937 &random, const std::array<int, 3> &size, int levelCount, double inside)
  {
    const std::size_t n = static_cast<std::size_t>(size[0] * size[1] * size[2]);
    std::uniform_int_distribution<int> level(0, levelCount - 1);
    std::bernoulli_distribution masked(inside);
    Volume volume;
    for (std::size_t k = 0; k < n; ++k)
    {
      volume.levels.push_back(level(random));
      volume.mask.push_back(masked(random) ? 1 : 0);
    }
    return volume;
  }

  /** The zone of every voxel, named by one of its voxels (-1 for an unmasked voxel): masked voxels of one level
   *  that touch at a face, an edge or a corner (8 neighbours in 2-D, 26 in 3-D) are joined. */
  inline std::vector<int> ZoneRoots(const Volume &volume, const std::array<int, 3> &size, unsigned int dimension)
  {
    const int n = size[0] * size[1] * size[2];
    std::vector<int> parent(static_cast<std::size_t>(n));
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&](int k) {
      while (parent[k] != k)
        k = parent[k] = parent[parent[k]];
      return k;
    };
    const int zReach = dimension == 3 ? 1 : 0;
    for (int z = 0; z < size[2]; ++z)
      for (int y = 0; y < size[1]; ++y)
        for (int x = 0; x < size[0]; ++x)
        {
          const int p = x + size[0] * (y + size[1] * z);
          if (!volume.mask[p])
            continue;
          for (int dz = -zReach; dz <= zReach; ++dz)
            for (int dy = -1; dy <= 1; ++dy)
              for (int dx = -1; dx <= 1; ++dx)
              {
                const int qx = x + dx, qy = y + dy, qz = z + dz;
                if (qx < 0 || qy < 0 || qz < 0 || qx >= size[0] || qy >= size[1] || qz >= size[2])
                  continue;
                const int q = qx + size[0] * (qy + size[1] * qz);
                if (volume.mask[q] && volume.levels[q] == volume.levels[p])
                  parent[find(p)] = find(q);
              }
        }
    std::vector<int> roots(static_cast<std::size_t>(n), -1);
    for (int p = 0; p < n; ++p)
      if (volume.mask[p])
        roots[p] = find(p);
    return roots;
  }

  /** Zones by (level, size), and their count by level. */
  struct ZoneCounts
  {
    std::map<std::pair<int, std::int64_t>, double> bySize;
    std::map<int, double> byLevel;
    std::int64_t largest = 0;
  };

  inline ZoneCounts CountZones(const Volume &volume, const std::array<int, 3> &size, unsigned int dimension)
  {
    std::map<int, std::int64_t> sizes;
    for (const int root : ZoneRoots(volume, size, dimension))
      if (root >= 0)
        ++sizes[root];
    ZoneCounts counts;
    for (const auto &[root, zoneSize] : sizes)
    {
      counts.bySize[{volume.levels[root], zoneSize}] += 1;
      counts.byLevel[volume.levels[root]] += 1;
      counts.largest = std::max(counts.largest, zoneSize);
    }
    return counts;
  }
} // namespace zonetest

#endif
