/*
 * Turns a point set into an index box on an image grid and paints such a box as ones and zeros.
 * The points are first reduced to a world box, whose corners are then taken to indices, because on
 * a flipped or rotated grid the least index can come from any corner. The resulting box may reach
 * one voxel past the image; painting visits only existing voxels, so the box needs no cropping.
 */
#include "pointsetbox.h"

#include <itkImageRegionIteratorWithIndex.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "vexoexception.h"

namespace vexo
{
  namespace pointsetbox
  {
    IndexBox BoxOfPoints(const PointSet &points, const ImageType &image, const std::string &source)
    {
      IndexBox box;
      if (points.Begin(0) == points.End(0))
        return box;
      double low[3], high[3];
      // The lowest double is -max(); min() is the smallest positive one and would give a wrong
      // upper bound for negative coordinates.
      std::fill(low, low + 3, std::numeric_limits<double>::max());
      std::fill(high, high + 3, -std::numeric_limits<double>::max());
      for (auto it = points.Begin(0); it != points.End(0); ++it)
        for (unsigned int k = 0; k < 3; ++k)
        {
          low[k] = std::min(low[k], it->second[k]);
          high[k] = std::max(high[k], it->second[k]);
        }

      const ImageType::SizeType size = image.GetLargestPossibleRegion().GetSize();
      const ImageType::IndexType start = image.GetLargestPossibleRegion().GetIndex();
      for (unsigned int k = 0; k < 3; ++k)
      {
        box.lower[k] = std::numeric_limits<ImageType::IndexValueType>::max();
        box.upper[k] = std::numeric_limits<ImageType::IndexValueType>::min();
      }
      // Bit k of the number picks the bound on axis k: corner 5, binary 101, is high x, low y,
      // high z.
      for (unsigned int corner = 0; corner < 8; ++corner)
      {
        ImageType::PointType point;
        for (unsigned int k = 0; k < 3; ++k)
          point[k] = (corner >> k) & 1 ? high[k] : low[k];
        const auto continuous = image.TransformPhysicalPointToContinuousIndex<double>(point);
        for (unsigned int k = 0; k < 3; ++k)
        {
          // Checked before clamping, which would turn an infinity into an ordinary bound and let a
          // NaN through to the integer conversion.
          if (!std::isfinite(continuous[k]))
            vexoThrow() << "The point set \"" << source << "\" reaches so far beyond the image that its box has no index";
          // Clamped to one voxel beyond each side first, so that no far point converts out of range.
          const double first = static_cast<double>(start[k]) - 1.0;
          const double last = static_cast<double>(start[k]) + static_cast<double>(size[k]);
          const double clamped = std::min(std::max(continuous[k], first), last);
          // Rounds halves up on both sides of zero: 2.5 gives 3 and -2.5 gives -2, where
          // std::round would give -3.
          const auto index = static_cast<ImageType::IndexValueType>(std::floor(clamped + 0.5));
          box.lower[k] = std::min(box.lower[k], index);
          box.upper[k] = std::max(box.upper[k], index);
        }
      }
      box.empty = false;
      return box;
    }

    void FillBox(ImageType &image, const IndexBox &box)
    {
      for (itk::ImageRegionIteratorWithIndex<ImageType> it(&image, image.GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
      {
        const ImageType::IndexType &index = it.GetIndex();
        // The bounds of an empty box are never assigned; starting from false keeps the loop from
        // reading them.
        bool inside = !box.empty;
        for (unsigned int k = 0; k < 3 && inside; ++k)
          inside = box.lower[k] <= index[k] && index[k] <= box.upper[k];
        it.Set(inside ? 1 : 0);
      }
    }
  } // namespace pointsetbox
} // namespace vexo
