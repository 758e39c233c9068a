#ifndef CLUTILTESTHELPERS_H
#define CLUTILTESTHELPERS_H

// Shared by the tests of vexo::CLUtil: toolkit images from value lists and back.

#include <itkImage.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <exception>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "vexoimageaccessbyitk.h"
#include "vexoimagebridgeinstances.h"
#include "vexoimagecast.h"
#include "vexoimagetoitk.h"

namespace clutiltest
{
  /** Origin, spacing (growing by `spacingStep` per axis) and an axis permutation as direction. */
  struct Grid
  {
    double origin = 0.0;
    double spacing = 1.0;
    double spacingStep = 0.0;
    bool permuted = false;
  };

  /** A grid that a result which loses its input's grid cannot match by chance. */
  constexpr Grid UnusualGrid{-12.5, 0.75, 0.5, true};

  /** A toolkit image of T with the size and grid whose voxels, first axis fastest, are `values`
   *  (missing values are 0). */
  template <typename T, unsigned int D>
  vexo::Image::Pointer MakeImage(const std::array<unsigned int, D> &size, const std::vector<double> &values = {}, const Grid &grid = {})
  {
    using ImageType = itk::Image<T, D>;
    auto image = ImageType::New();
    typename ImageType::SizeType itkSize;
    typename ImageType::SpacingType spacing;
    typename ImageType::PointType origin;
    typename ImageType::DirectionType direction;
    direction.SetIdentity();
    for (unsigned int d = 0; d < D; ++d)
    {
      itkSize[d] = size[d];
      spacing[d] = grid.spacing + d * grid.spacingStep;
      origin[d] = grid.origin + d;
    }
    if (grid.permuted)
    {
      direction.Fill(0.0);
      for (unsigned int d = 0; d < D; ++d)
        direction[d][(d + 1) % D] = 1.0;
    }
    image->SetRegions(itkSize);
    image->SetSpacing(spacing);
    image->SetOrigin(origin);
    image->SetDirection(direction);
    image->Allocate(true);
    std::transform(values.begin(), values.end(), image->GetBufferPointer(), [](double v) { return static_cast<T>(v); });
    vexo::Image::Pointer result;
    vexo::ItkImageToVexoImage(image.GetPointer(), result);
    return result;
  }

  /** The typed view of a toolkit image; throws when its pixel type or dimension differ. */
  template <typename T, unsigned int D>
  typename itk::Image<T, D>::Pointer View(const vexo::Image::Pointer &image)
  {
    return vexo::ToItkImage<itk::Image<T, D>>(static_cast<const vexo::Image *>(image.GetPointer()));
  }

  /** The voxels of a toolkit image of T as doubles, first axis fastest. */
  template <typename T, unsigned int D>
  std::vector<double> Values(const vexo::Image::Pointer &image)
  {
    auto view = View<T, D>(image);
    const T *begin = view->GetBufferPointer();
    return std::vector<double>(begin, begin + view->GetLargestPossibleRegion().GetNumberOfPixels());
  }

  /** Dimension, sizes, origin, spacing and direction of a toolkit image, in one list. */
  inline std::vector<double> GridOf(const vexo::Image::Pointer &image)
  {
    std::vector<double> grid;
    vexo::AccessByItk(static_cast<const vexo::Image *>(image.GetPointer()), [&](auto *view) {
      constexpr unsigned int D = std::remove_pointer_t<decltype(view)>::ImageDimension;
      grid.push_back(D);
      for (unsigned int d = 0; d < D; ++d)
        grid.push_back(view->GetLargestPossibleRegion().GetSize(d));
      for (unsigned int d = 0; d < D; ++d)
        grid.insert(grid.end(), {view->GetOrigin()[d], view->GetSpacing()[d]});
      for (unsigned int r = 0; r < D; ++r)
        for (unsigned int c = 0; c < D; ++c)
          grid.push_back(view->GetDirection()[r][c]);
    });
    return grid;
  }

  template <typename T>
  bool HasPixelType(const vexo::Image::Pointer &image)
  {
    return image.IsNotNull() && image->GetPixelType() == vexo::ScalarPixelTypeOf<T>();
  }

  /** The message of the exception that `call` throws, or "" when it throws none. */
  inline std::string ErrorOf(const std::function<void()> &call)
  {
    try
    {
      call();
    }
    catch (const std::exception &error)
    {
      return error.what();
    }
    return "";
  }

  inline bool StartsWith(const std::string &text, const std::string &start)
  {
    return text.compare(0, start.size(), start) == 0;
  }
} // namespace clutiltest

#endif
