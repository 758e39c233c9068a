/*
 * Builds the inputs of the rendering tests in memory: images filled voxel by voxel from a
 * function, matrices that place them in the world, and nodes that carry them. MakeImage places its
 * image through SetIndexToWorld, for which Scaled can turn a direction and a spacing into the
 * matrix. Picture is the other end: a byte buffer to draw into, read back as integer triples that
 * compare directly with Grey.
 */
#ifndef VEXORENDERINGTESTHELPERS_H
#define VEXORENDERINGTESTHELPERS_H

// Small images, nodes and scenes for the tests of the rendering layer.

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "vexocoreimage.h"
#include "vexodatanode.h"
#include "vexodatastorage.h"
#include "vexoimageaccessor.h"
#include "vexopixeltype.h"

namespace vexotest
{
  using Matrix3 = std::array<std::array<double, 3>, 3>;
  inline const Matrix3 Identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

  /** Index-to-world matrix: the columns of `direction` scaled by the spacing. */
  inline Matrix3 Scaled(const Matrix3 &direction, std::array<double, 3> spacing)
  {
    Matrix3 matrix = direction;
    for (unsigned int r = 0; r < 3; ++r)
      for (unsigned int c = 0; c < 3; ++c)
        matrix[r][c] *= spacing[c];
    return matrix;
  }

  // Index (0, 0, 0) lands on `origin`. One transform object is handed to the geometry of each time
  // step, so the steps of an image share one placement.
  inline void SetIndexToWorld(vexo::Image &image, const Matrix3 &matrix, std::array<double, 3> origin)
  {
    auto transform = vexo::BaseGeometry::TransformType::New();
    vexo::BaseGeometry::MatrixType m;
    vexo::BaseGeometry::TransformType::OutputVectorType offset;
    for (unsigned int r = 0; r < 3; ++r)
    {
      for (unsigned int c = 0; c < 3; ++c)
        m[r][c] = matrix[r][c];
      offset[r] = origin[r];
    }
    transform->SetMatrix(m);
    transform->SetOffset(offset);
    for (unsigned int t = 0; t < image.GetTimeSteps(); ++t)
      image.GetGeometry(t)->SetIndexToWorldTransform(transform);
  }

  /** An image of T with the given sizes whose voxel (x, y, z) holds value(x, y, z). */
  template <class T>
  vexo::Image::Pointer MakeImage(std::vector<unsigned int> sizes,
                                 const std::function<T(unsigned int, unsigned int, unsigned int)> &value,
                                 const Matrix3 &matrix = Identity,
                                 std::array<double, 3> origin = {0, 0, 0})
  {
    auto image = vexo::Image::New();
    image->InitializeLayout(vexo::MakePixelType(itk::ImageIOBase::MapPixelType<T>::CType, itk::IOPixelEnum::SCALAR, 1), static_cast<unsigned int>(sizes.size()), sizes.data());
    // Padded after the layout is set: {4, 4} stays a 2-D image, while the loops below still find
    // one slice to run over.
    sizes.resize(3, 1);
    {
      vexo::ImageWriteAccessor write(image);
      // x runs fastest: in a 4 x 4 x 3 image voxel (3, 3, 2) is element (2 * 4 + 3) * 4 + 3 = 47.
      T *voxels = static_cast<T *>(write.GetData());
      for (unsigned int z = 0; z < sizes[2]; ++z)
        for (unsigned int y = 0; y < sizes[1]; ++y)
          for (unsigned int x = 0; x < sizes[0]; ++x)
            voxels[(z * sizes[1] + y) * sizes[0] + x] = value(x, y, z);
    }
    SetIndexToWorld(*image, matrix, origin);
    return image;
  }

  inline vexo::DataNode::Pointer MakeNode(vexo::BaseData *data, const std::string &name = "")
  {
    auto node = vexo::DataNode::New();
    node->SetName(name);
    node->SetData(data);
    return node;
  }

  /** An RGB picture as bytes, with the pixel at (x, y). */
  struct Picture
  {
    unsigned int width = 0, height = 0;
    std::vector<unsigned char> bytes;
    // Widening to size_t first keeps the product from wrapping in unsigned int. The zeros make an
    // undrawn pixel black.
    Picture(unsigned int w, unsigned int h) : width(w), height(h), bytes(std::size_t(w) * h * 3, 0) {}
    std::array<int, 3> At(unsigned int x, unsigned int y) const
    {
      // Three bytes a pixel, rows from the top without padding. The position is not checked, so it
      // must lie inside the picture.
      const unsigned char *p = bytes.data() + 3 * (std::size_t(y) * width + x);
      return {p[0], p[1], p[2]};
    }
  };

  inline std::array<int, 3> Grey(int g) { return {g, g, g}; }
} // namespace vexotest

#endif
