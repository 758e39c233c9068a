/*
 * Checks image and mask inputs, meshes the boundary of a mask, walks its voxels and reduces point
 * positions to three variances. The mesh and the walk each come in two forms, for a whole mask and
 * for a region; both forms end in one helper that takes the index of the first voxel in the whole
 * grid, so a crop does not shift any coordinate. The walk returns flat x, y, z triples, the layout
 * that the variance function expects, and the mesh is what the volume and area function takes. The
 * input checks belong before the walk, which reads image and mask with the mask's sizes. No state
 * is kept between calls.
 */
#include "vexoshapefeaturesupport.h"

#include <vtkDoubleArray.h>
#include <vtkImageData.h>
#include <vtkImageMarchingCubes.h>
#include <vtkMassProperties.h>
#include <vtkPCAStatistics.h>
#include <vtkPolyData.h>
#include <vtkTable.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "vexoexception.h"
#include "vexoimageaccessbyitk.h"
#include "vexoimagebridgeinstances.h"
#include "vexomasksize.h"
#include "vexoreadsinglevoxel.h"

namespace vexo
{
  namespace
  {
    /** One row of a volume at a time, as doubles, through one accessor held for the whole walk. */
    class RowReader
    {
    public:
      // Readers are owned and deleted through a pointer to this base, so the destructor has to be
      // virtual.
      virtual ~RowReader() = default;
      virtual void Read(std::int64_t y, std::int64_t z, double *row) const = 0;
    };

    // The element type is fixed when the reader is made, so a walk pays one virtual call per row
    // and none per voxel.
    template <typename T>
    class TypedRowReader : public RowReader
    {
    public:
      TypedRowReader(const Image *image, const ImageDataItem *item, std::int64_t width)
        : m_Accessor(image, item, ReadSingleVoxelAccessOptions), m_Width(width)
      {
      }

      // `row` must have room for m_Width values.
      void Read(std::int64_t y, std::int64_t z, double *row) const override
      {
        itk::Index<3> index = {{0, y, z}};
        for (std::int64_t x = 0; x < m_Width; ++x)
        {
          index[0] = x;
          row[x] = static_cast<double>(m_Accessor.GetPixelComponentByIndex(index, 0));
        }
      }

    private:
      ImagePixelReadAccessor<T, 3> m_Accessor;
      // Both readers of a walk get the mask's width, which relies on image and mask having equal
      // sizes.
      std::int64_t m_Width;
    };

    // Turns the run-time pixel type into a template argument: the lambda receives a value of the
    // element type and uses nothing but its type.
    std::unique_ptr<RowReader> MakeRowReader(const Image *image, std::int64_t width)
    {
      // The smart pointer holds a reference to the data item while the accessor is built from its
      // raw pointer.
      const ImageDataItem::Pointer volume = image->GetVolumeData(0, 0);
      return WithVoxelElementType(image->GetPixelType(0), [&](auto element) -> std::unique_ptr<RowReader> {
        return std::make_unique<TypedRowReader<decltype(element)>>(image, volume.GetPointer(), width);
      });
    }

    std::string MaskSizeMessage(const std::string &className) { return className + ShapeFeatureMaskSizeText; }

    /** The surface of `mask`, a part of `frame` whose first voxel lies at `start` in it. The padded
     *  grid's origin is the frame's, moved to the voxel before `start`: the mesh points are computed
     *  as for the whole frame (origin plus spacing times index), whatever part is meshed. */
    vtkSmartPointer<vtkPolyData> PaddedMaskSurface(const Image *mask,
                                                   const Image *frame,
                                                   const std::array<std::int64_t, 3> &start)
    {
      const vtkSmartPointer<vtkImageData> view = mask->GetVtkImageData(0, 0);
      int dims[3];
      view->GetDimensions(dims);
      const double *spacing = view->GetSpacing();
      const Point3D origin = frame->GetGeometry(0)->GetOrigin();

      auto padded = vtkSmartPointer<vtkImageData>::New();
      // One more voxel on either side of each axis: a mask of 4 x 5 x 1 voxels gets a grid of 6 x
      // 7 x 3.
      padded->SetDimensions(dims[0] + 2, dims[1] + 2, dims[2] + 2);
      padded->SetSpacing(spacing[0], spacing[1], spacing[2]);
      // With origin 10, spacing 2 and start 3 the padded origin is 10 + 2 * 2 = 14. The first mask
      // voxel sits at padded index 1, so at 16, which is its place in the frame: 10 + 2 * 3.
      padded->SetOrigin(origin[0] + spacing[0] * static_cast<double>(start[0] - 1),
                        origin[1] + spacing[1] * static_cast<double>(start[1] - 1),
                        origin[2] + spacing[2] * static_cast<double>(start[2] - 1));
      padded->AllocateScalars(view->GetScalarType(), view->GetNumberOfScalarComponents());
      const std::size_t voxelBytes =
        static_cast<std::size_t>(view->GetScalarSize()) * static_cast<std::size_t>(view->GetNumberOfScalarComponents());
      // The allocation leaves the scalars unset and the copy below does not touch the outer layer,
      // so the zeros must be written here. Each factor is widened before the product, which could
      // exceed the range of int for a large grid.
      std::memset(padded->GetScalarPointer(), 0,
                  voxelBytes * static_cast<std::size_t>(dims[0] + 2) * static_cast<std::size_t>(dims[1] + 2) *
                    static_cast<std::size_t>(dims[2] + 2));
      // Rows are the largest blocks that can be copied at once, because a padded row is two voxels
      // longer than a mask row. Every target index is one higher than its source, which leaves the
      // layer of 0 free on all sides.
      if (dims[0] > 0)
        for (int z = 0; z < dims[2]; ++z)
          for (int y = 0; y < dims[1]; ++y)
            std::memcpy(padded->GetScalarPointer(1, y + 1, z + 1), view->GetScalarPointer(0, y, z),
                        voxelBytes * static_cast<std::size_t>(dims[0]));

      auto cubes = vtkSmartPointer<vtkImageMarchingCubes>::New();
      cubes->SetInputData(padded);
      // The filter interpolates linearly between neighbours: from 0 to 1 the surface lies halfway,
      // from 0 to 2 it would lie a quarter of the step away from the 0 voxel. The mask's values
      // therefore shape the mesh, not just which voxels are set.
      cubes->SetValue(0, 0.5);
      // No measure reads the normals, the costliest part of the filter.
      cubes->ComputeNormalsOff();
      cubes->Update();
      // The smart pointer takes its own reference, so the mesh outlives the filter.
      vtkSmartPointer<vtkPolyData> surface = cubes->GetOutput();
      return surface;
    }

    /** The walk over `mask`, whose first voxel lies at `start` in `frame`: indices and positions are
     *  counted in the frame; without a voxel above 0 the extremes are the frame's sizes and 0. */
    MaskVoxelPositions CollectPositions(const Image *image,
                                        const Image *mask,
                                        bool keepAll,
                                        const std::array<std::int64_t, 3> &start,
                                        const Image *frame)
    {
      // The row readers index in three dimensions, so this has to be settled before they are made.
      if (image->GetDimension() != 3 || mask->GetDimension() != 3)
        vexoThrow() << "Mask voxel walk: image and mask must be three-dimensional";
      const std::int64_t size[3] = {mask->GetDimension(0), mask->GetDimension(1), mask->GetDimension(2)};
      const Vector3D spacing = mask->GetGeometry(0)->GetSpacing();

      const std::unique_ptr<RowReader> imageRows = MakeRowReader(image, size[0]);
      const std::unique_ptr<RowReader> maskRows = MakeRowReader(mask, size[0]);
      std::vector<double> imageRow(static_cast<std::size_t>(size[0])), maskRow(imageRow.size());

      MaskVoxelPositions positions;
      for (int i = 0; i < 3; ++i)
      {
        // Any index is below the frame's size and at least 0, so the first selected voxel replaces
        // these values and the loop needs no special case for it.
        positions.lowest[i] = frame->GetDimension(i);
        positions.highest[i] = 0;
      }
      for (std::int64_t z = 0; z < size[2]; ++z)
        for (std::int64_t y = 0; y < size[1]; ++y)
        {
          imageRows->Read(y, z, imageRow.data());
          maskRows->Read(y, z, maskRow.data());
          for (std::int64_t x = 0; x < size[0]; ++x)
          {
            // The negated test also skips NaN, for which every comparison is false; `maskRow[x] <=
            // 0` would let it through.
            if (!(maskRow[x] > 0))
              continue;
            // The offset is added before the spacing is applied: start 3, x 2 and spacing 0.5 give
            // index 5 and position 2.5.
            const std::int64_t index[3] = {x + start[0], y + start[1], z + start[2]};
            const double position[3] = {index[0] * spacing[0], index[1] * spacing[1], index[2] * spacing[2]};
            for (int i = 0; i < 3; ++i)
            {
              // The extremes include voxels whose image value is NaN, as `all` does; only `valid`
              // leaves them out.
              positions.lowest[i] = std::min(positions.lowest[i], index[i]);
              positions.highest[i] = std::max(positions.highest[i], index[i]);
            }
            if (keepAll)
              positions.all.insert(positions.all.end(), position, position + 3);
            if (!std::isnan(imageRow[x]))
              positions.valid.insert(positions.valid.end(), position, position + 3);
          }
        }
      return positions;
    }
  } // namespace

  void CheckShapeFeatureImagesGiven(const std::string &className, const Image *image, const Image *mask)
  {
    if (image == nullptr)
      vexoThrow() << className << ShapeFeatureNoImageText;
    if (mask == nullptr)
      vexoThrow() << className << ShapeFeatureNoMaskText;
  }

  void CheckShapeFeatureMaskSize(const std::string &className, const Image *image, const Image *mask)
  {
    // The loop ends at the first difference and does not start when the numbers of dimensions
    // differ, so the mask is not asked for an axis it lacks.
    bool same = mask->GetDimension() == image->GetDimension();
    for (unsigned int i = 0; same && i < image->GetDimension(); ++i)
      same = mask->GetDimension(static_cast<int>(i)) == image->GetDimension(static_cast<int>(i));
    if (!same)
      vexoThrow() << MaskSizeMessage(className) << masksize::SizeText(mask->GetDimensions(), mask->GetDimension())
                  << MaskSizeImageText << masksize::SizeText(image->GetDimensions(), image->GetDimension());
  }

  void CheckShapeFeatureInputs(const std::string &className, const Image *image, const Image *mask)
  {
    // The order matters: the later checks dereference both pointers, and a mask that passes the
    // size check has the image's number of dimensions, so its own dispatch at the end can only
    // object to the pixel type.
    CheckShapeFeatureImagesGiven(className, image, mask);
    // The dispatch itself tells whether it accepts an image: the views it makes share the voxels.
    const auto accept = [](auto *) {};
    const auto threeDimensional = std::integer_sequence<unsigned int, 2, 3>{};
    AccessByItk<ScalarPixelTypes>(image, accept, threeDimensional);
    CheckShapeFeatureMaskSize(className, image, mask);
    AccessByItk<ScalarPixelTypes>(mask, accept, threeDimensional);
  }

  vtkSmartPointer<vtkPolyData> MaskSurface(const Image *mask) { return PaddedMaskSurface(mask, mask, {{0, 0, 0}}); }

  vtkSmartPointer<vtkPolyData> MaskSurface(const FeatureRegion &region)
  {
    std::array<std::int64_t, 3> start{{0, 0, 0}};
    if (region.IsCropped())
      for (unsigned int d = 0; d < 3; ++d)
        start[d] = region.GetRegion().GetIndex(d);
    return PaddedMaskSurface(region.GetMask(), region.GetWholeMask(), start);
  }

  void MeshVolumeAndSurface(vtkPolyData *mesh, double &volume, double &surface)
  {
    // The mass-properties filter complains about an empty input; an empty surface encloses nothing.
    if (mesh->GetNumberOfPolys() == 0)
    {
      volume = 0.0;
      surface = 0.0;
      return;
    }
    // The filter takes triangles and assumes a closed surface, which the layer of 0 around the
    // mask provides.
    auto properties = vtkSmartPointer<vtkMassProperties>::New();
    properties->SetInputData(mesh);
    properties->Update();
    volume = properties->GetVolume();
    surface = properties->GetSurfaceArea();
  }

  MaskVoxelPositions CollectMaskVoxelPositions(const Image *image, const Image *mask, bool keepAll)
  {
    return CollectPositions(image, mask, keepAll, {{0, 0, 0}}, mask);
  }

  MaskVoxelPositions CollectMaskVoxelPositions(const FeatureRegion &region, bool keepAll)
  {
    std::array<std::int64_t, 3> start{{0, 0, 0}};
    if (region.IsCropped())
      for (unsigned int d = 0; d < 3; ++d)
        start[d] = region.GetRegion().GetIndex(d);
    return CollectPositions(region.GetImage(), region.GetMask(), keepAll, start, region.GetWholeMask());
  }

  std::array<double, 3> PrincipalAxisVariances(const std::vector<double> &positions)
  {
    // Positions are interleaved, three values per point.
    const vtkIdType count = static_cast<vtkIdType>(positions.size() / 3);
    // The engine reports nothing usable for fewer than two points.
    if (count == 0)
      return {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(),
              std::numeric_limits<double>::quiet_NaN()};
    // One point has no spread, and the divisor n - 1 would be 0.
    if (count == 1)
      return {0.0, 0.0, 0.0};

    constexpr const char *columns[3] = {"M1", "M2", "M3"};
    auto table = vtkSmartPointer<vtkTable>::New();
    for (int axis = 0; axis < 3; ++axis)
    {
      auto column = vtkSmartPointer<vtkDoubleArray>::New();
      column->SetName(columns[axis]);
      column->SetNumberOfTuples(count);
      // Gathers one coordinate of all points into a column, since the engine takes variables as
      // columns: y of point 2 is element 3 * 2 + 1 = 7.
      for (vtkIdType i = 0; i < count; ++i)
        column->SetValue(i, positions[static_cast<std::size_t>(3 * i + axis)]);
      table->AddColumn(column);
    }

    auto pca = vtkSmartPointer<vtkPCAStatistics>::New();
    pca->SetInputData(vtkStatisticsAlgorithm::INPUT_DATA, table);
    for (const char *column : columns)
      pca->SetColumnStatus(column, 1);
    // Turns the three columns switched on above into a single request, so they are analysed
    // together as one 3 x 3 covariance matrix.
    pca->RequestSelectedColumns();
    // The eigenvalues are worked out in the derive step; the learning step before it gathers the
    // means and covariances.
    pca->SetDeriveOption(true);
    pca->Update();

    auto eigenvalues = vtkSmartPointer<vtkDoubleArray>::New();
    pca->GetEigenvalues(eigenvalues);
    std::array<double, 3> variances;
    for (int i = 0; i < 3; ++i)
    {
      const double value =
        i < eigenvalues->GetNumberOfTuples() ? eigenvalues->GetValue(i) : std::numeric_limits<double>::quiet_NaN();
      // Points in one plane have a variance of 0 that rounding can turn into something like
      // -1e-17, hence the clamp. NaN fails the comparison and is passed on, so a missing
      // eigenvalue stays visible.
      variances[static_cast<std::size_t>(i)] = value < 0.0 ? 0.0 : value;
    }
    return variances;
  }
} // namespace vexo
