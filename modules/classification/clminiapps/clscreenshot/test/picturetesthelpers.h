#ifndef PICTURETESTHELPERS_H
#define PICTURETESTHELPERS_H

// Helpers of the picture programs' end-to-end tests: small images written with the toolkit, the
// pixels of a written picture, and a run whose standard output is a full device.

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "vexocoreimage.h"
#include "vexoimageaccessor.h"
#include "vexoioutil.h"
#include "vexoprogramtesthelpers.h"

namespace picturetest
{
  namespace fs = std::filesystem;

  /** Writes an image of T with the given sizes whose voxel (x, y, z) holds value(x, y, z) in every
   *  component, spacing 1 and voxel 0 at `origin`. */
  template <class T>
  void WriteImage(const fs::path &path,
                  std::vector<unsigned int> sizes,
                  const std::function<T(unsigned int, unsigned int, unsigned int)> &value,
                  itk::IOPixelEnum kind = itk::IOPixelEnum::SCALAR,
                  unsigned int components = 1,
                  const std::array<double, 3> &origin = {0, 0, 0})
  {
    auto image = vexo::Image::New();
    image->InitializeLayout(vexo::MakePixelType(itk::ImageIOBase::MapPixelType<T>::CType, kind, components),
                            static_cast<unsigned int>(sizes.size()), sizes.data());
    sizes.resize(4, 1);
    {
      vexo::ImageWriteAccessor write(image);
      T *voxels = static_cast<T *>(write.GetData());
      for (unsigned int t = 0; t < sizes[3]; ++t)
        for (unsigned int z = 0; z < sizes[2]; ++z)
          for (unsigned int y = 0; y < sizes[1]; ++y)
            for (unsigned int x = 0; x < sizes[0]; ++x)
              for (unsigned int c = 0; c < components; ++c)
                *voxels++ = value(x, y, z);
    }
    for (unsigned int t = 0; t < image->GetTimeSteps(); ++t)
      image->GetGeometry(t)->SetOrigin(vexo::Point3D(origin.data()));
    vexo::IOUtil::Save(image, path.string());
  }

  /** A written RGB picture: its size and the colour at (x, y), row 0 at the top. */
  struct Picture
  {
    unsigned int width = 0, height = 0;
    std::vector<unsigned char> bytes;

    explicit Picture(const fs::path &path)
    {
      const vexo::Image::Pointer image = vexo::IOUtil::Load<vexo::Image>(path.string());
      width = image->GetDimension(0);
      height = image->GetDimension(1);
      if (image->GetPixelType().GetNumberOfComponents() != 3 || image->GetDimension() != 2)
        throw std::runtime_error("not a 2-D RGB picture: " + path.string());
      vexo::ImageReadAccessor read(image);
      const auto *data = static_cast<const unsigned char *>(read.GetData());
      bytes.assign(data, data + std::size_t(width) * height * 3);
    }
    std::array<int, 3> At(unsigned int x, unsigned int y) const
    {
      const unsigned char *p = bytes.data() + 3 * (std::size_t(y) * width + x);
      return {p[0], p[1], p[2]};
    }
  };

  inline std::array<int, 3> Grey(int g) { return {g, g, g}; }

  /** Runs `program` in `folder` with standard output on /dev/full; its exit code. */
  inline int RunWithFullStandardOutput(const fs::path &folder, const std::string &program, const std::vector<std::string> &arguments)
  {
    std::string command = "cd " + vexotest::ShellQuote(folder.string()) + " && " + vexotest::ShellQuote(program);
    for (const auto &argument : arguments)
      command += " " + vexotest::ShellQuote(argument);
    command += " > /dev/full 2> stderr.txt < /dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  /** Every regular file under `folder`: its name, size and a hash of its bytes, to show that a
   *  run changed nothing (and to keep failure messages short). */
  inline std::vector<std::string> FilesIn(const fs::path &folder)
  {
    std::vector<std::string> files;
    for (const auto &entry : fs::recursive_directory_iterator(folder))
      if (entry.is_regular_file())
      {
        const std::string bytes = vexotest::ReadFile(entry.path());
        files.push_back(fs::relative(entry.path(), folder).string() + " " + std::to_string(bytes.size()) + " bytes, hash " +
                        std::to_string(std::hash<std::string>()(bytes)));
      }
    std::sort(files.begin(), files.end());
    return files;
  }

  /** Fills the file system of `folder` with one file until `left` bytes remain free. */
  inline void FillUpTo(const fs::path &folder, std::uintmax_t left)
  {
    const std::uintmax_t available = fs::space(folder).available;
    std::ofstream filler(folder / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    for (std::uintmax_t written = 0; written + left < available; written += block.size())
      filler.write(block.data(), static_cast<std::streamsize>(std::min<std::uintmax_t>(block.size(), available - left - written)));
  }

} // namespace picturetest

#endif
