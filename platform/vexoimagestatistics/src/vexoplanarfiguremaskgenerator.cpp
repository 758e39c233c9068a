#include "vexoplanarfiguremaskgenerator.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "vexoexception.h"
#include "vexoimageaccessor.h"

namespace vexo
{
  namespace
  {
    /** The in-plane index axes of a slice across each axis. */
    constexpr unsigned int InPlaneAxes[3][2] = {{1, 2}, {0, 2}, {0, 1}};
    constexpr std::size_t FewestCorners = 3;

    struct Corner
    {
      double x;
      double y;
    };

    /** Sets row `y` of `mask` (`width` voxels) where the voxel centre (x, y) lies inside the polygon
     *  by the even-odd rule. An edge is crossed when exactly one of its ends lies above the row
     *  (y' > y), and a centre lies inside when an odd number of crossings lie right of it (x' > x):
     *  sorted crossings c0 <= c1 <= ... enclose the voxels from ceil(c0) to ceil(c1) - 1, and so on. */
    void FillRow(const std::vector<Corner> &polygon, double y, unsigned int width, unsigned char *row, std::vector<double> &crossings)
    {
      crossings.clear();
      for (std::size_t k = 0; k < polygon.size(); ++k)
      {
        const Corner &p = polygon[k];
        const Corner &q = polygon[(k + 1) % polygon.size()];
        if ((p.y > y) != (q.y > y))
        {
          // Written so that no product or difference of far corners overflows.
          const double t = (y - p.y) / (q.y - p.y);
          double x = (1.0 - t) * p.x + t * q.x;
          // Crossings beyond the row's voxels act as the row's ends; NaN from far corners too.
          if (!(x > -1.0))
            x = -1.0;
          if (!(x < static_cast<double>(width)))
            x = static_cast<double>(width);
          crossings.push_back(x);
        }
      }
      std::sort(crossings.begin(), crossings.end());
      for (std::size_t k = 0; k + 1 < crossings.size(); k += 2)
      {
        const long first = std::max(0L, static_cast<long>(std::ceil(crossings[k])));
        const long end = std::min(static_cast<long>(width), static_cast<long>(std::ceil(crossings[k + 1])));
        for (long x = first; x < end; ++x)
          row[x] = 1;
      }
    }
  } // namespace

  void PlanarFigureMaskGenerator::SetPlanarFigure(const PlanarFigure *figure)
  {
    if (m_PlanarFigure != figure)
    {
      m_PlanarFigure = figure;
      this->Modified();
    }
  }

  Image::Pointer PlanarFigureMaskGenerator::GetMask()
  {
    const Image *image = this->GetInputImage();
    if (image == nullptr || !image->IsInitialized())
      vexoThrow() << "PlanarFigureMaskGenerator: no input image";
    if (m_PlanarFigure.IsNull())
      vexoThrow() << "PlanarFigureMaskGenerator: no planar figure";
    const PlanarFigure::PolygonType &polygon = m_PlanarFigure->GetPolygon();
    if (polygon.size() < FewestCorners)
      vexoThrow() << "PlanarFigureMaskGenerator: the polygon has " << polygon.size() << " corners; a closed polygon needs at least "
                  << FewestCorners;
    if (this->GetTimeStep() >= image->GetTimeSteps())
      vexoThrow() << "PlanarFigureMaskGenerator: the image has no time step " << this->GetTimeStep();
    const BaseGeometry *geometry = image->GetGeometry(this->GetTimeStep());

    // The index axis most parallel to the figure's normal.
    const BaseGeometry::MatrixType direction = geometry->GetDirection();
    const Vector3D normal = m_PlanarFigure->GetPlaneNormal();
    unsigned int axis = 0;
    double best = -1.0;
    for (unsigned int k = 0; k < 3; ++k)
    {
      double length = 0.0, dot = 0.0;
      for (unsigned int r = 0; r < 3; ++r)
      {
        length += direction[r][k] * direction[r][k];
        dot += direction[r][k] * normal[r];
      }
      const double alignment = std::abs(dot) / std::sqrt(length);
      if (alignment > best)
      {
        best = alignment;
        axis = k;
      }
    }
    if (image->GetDimension() == 2 && axis != 2)
      vexoThrow() << "PlanarFigureMaskGenerator: the figure is not drawn on the 2-D image: its plane is normal to index axis " << axis
                  << ", the image has only axes 0 and 1";

    const unsigned int sizes[3] = {image->GetDimension(0), image->GetDimension(1), image->GetDimension(2)};
    const double planeIndex = geometry->WorldToIndex(m_PlanarFigure->GetPlaneOrigin())[axis];
    const double slice = std::floor(planeIndex + 0.5);
    if (!(slice >= 0.0 && slice < static_cast<double>(sizes[axis])))
      vexoThrow() << "PlanarFigureMaskGenerator: the figure lies at index " << planeIndex << " of axis " << axis << ", outside the image's "
                  << sizes[axis] << " slices";

    const unsigned int a = InPlaneAxes[axis][0];
    const unsigned int b = InPlaneAxes[axis][1];
    std::vector<Corner> corners;
    corners.reserve(polygon.size());
    for (const PlanarFigure::Point2D &point : polygon)
    {
      const Point3D index = geometry->WorldToIndex(m_PlanarFigure->PlaneToWorld(point));
      if (!std::isfinite(index[a]) || !std::isfinite(index[b]))
        vexoThrow() << "PlanarFigureMaskGenerator: a corner of the polygon lies too far from the image to be given an index";
      corners.push_back({index[a], index[b]});
    }

    // The mask lies on the slice: its index (i, j) is the image's index with i on axis a, j on b.
    auto mask = Image::New();
    const unsigned int maskSizes[2] = {sizes[a], sizes[b]};
    mask->InitializeLayout(MakePixelType(itk::IOComponentEnum::UCHAR, itk::IOPixelEnum::SCALAR, 1), 2, maskSizes);
    const BaseGeometry::TransformType *toWorld = geometry->GetIndexToWorldTransform();
    auto maskToWorld = BaseGeometry::TransformType::New();
    BaseGeometry::MatrixType matrix;
    const unsigned int columns[3] = {a, b, axis};
    for (unsigned int r = 0; r < 3; ++r)
      for (unsigned int c = 0; c < 3; ++c)
        matrix[r][c] = toWorld->GetMatrix()[r][columns[c]];
    Point3D sliceOrigin;
    sliceOrigin.Fill(0.0);
    sliceOrigin[axis] = slice;
    const Point3D worldOrigin = geometry->IndexToWorld(sliceOrigin);
    maskToWorld->SetMatrix(matrix);
    BaseGeometry::TransformType::OutputVectorType offset;
    for (unsigned int r = 0; r < 3; ++r)
      offset[r] = worldOrigin[r];
    maskToWorld->SetOffset(offset);
    mask->GetGeometry(0)->SetIndexToWorldTransform(maskToWorld);

    {
      ImageWriteAccessor write(mask);
      auto *voxels = static_cast<unsigned char *>(write.GetData());
      std::fill(voxels, voxels + std::size_t(maskSizes[0]) * maskSizes[1], 0);
      std::vector<double> crossings;
      for (unsigned int j = 0; j < maskSizes[1]; ++j)
        FillRow(corners, static_cast<double>(j), maskSizes[0], voxels + std::size_t(j) * maskSizes[0], crossings);
    }
    m_Axis = axis;
    m_Slice = static_cast<unsigned int>(slice);
    return mask;
  }
} // namespace vexo
