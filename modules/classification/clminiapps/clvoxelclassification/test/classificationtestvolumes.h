#ifndef CLASSIFICATIONTESTVOLUMES_H
#define CLASSIFICATIONTESTVOLUMES_H

// The volumes of the collection programs' end-to-end tests: 16 x 16 x 4 voxels, written as raw
// NRRD files.

#include <filesystem>
#include <fstream>
#include <vector>

namespace classificationtest
{
  constexpr int SizeX = 16;
  constexpr int SizeY = 16;
  constexpr int SizeZ = 4;

  /** A raw NRRD of the NRRD type `type` holding `values` (T in memory, x fastest); its folder is
   *  made. */
  template <typename T>
  void WriteNrrd(const std::filesystem::path &path, const char *type, const std::vector<T> &values)
  {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary);
    file << "NRRD0004\ntype: " << type << "\ndimension: 3\nsizes: " << SizeX << " " << SizeY << " " << SizeZ
         << "\nspacings: 1 1 1\nencoding: raw\nendian: little\n\n";
    file.write(reinterpret_cast<const char *>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(T)));
  }

  /** Voxel values from f(x, y, z), x fastest. */
  template <typename T, typename F>
  std::vector<T> Volume(F f)
  {
    std::vector<T> values;
    for (int z = 0; z < SizeZ; ++z)
      for (int y = 0; y < SizeY; ++y)
        for (int x = 0; x < SizeX; ++x)
          values.push_back(static_cast<T>(f(x, y, z)));
    return values;
  }
} // namespace classificationtest

#endif
