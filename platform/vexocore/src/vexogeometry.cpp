/*
 * Maps voxel indices to world coordinates through one affine transform and keeps the extent as
 * bounds in index units. Spacing and direction are not stored apart but derived from the matrix
 * columns, and the origin is the offset, so their setters rewrite the transform. SlicedGeometry3D
 * builds its slices on demand from slice 0, and ProportionalTimeGeometry holds a separate clone
 * for each time step.
 */
#include "vexogeometry.h"

#include "vexoexception.h"

#include <cmath>

namespace vexo
{
  BaseGeometry::BaseGeometry() : m_IndexToWorldTransform(TransformType::New()), m_Bounds{0, 1, 0, 1, 0, 1}
  {
    m_IndexToWorldTransform->SetIdentity();
  }

  Point3D BaseGeometry::GetOrigin() const
  {
    Point3D origin;
    const auto offset = m_IndexToWorldTransform->GetOffset();
    for (unsigned int i = 0; i < 3; ++i)
      origin[i] = offset[i];
    return origin;
  }

  void BaseGeometry::SetOrigin(const Point3D &origin)
  {
    TransformType::OutputVectorType offset;
    for (unsigned int i = 0; i < 3; ++i)
      offset[i] = origin[i];
    m_IndexToWorldTransform->SetOffset(offset);
    this->Modified();
  }

  // The length of a matrix column is the world distance of one index step along that axis: a
  // column (0, 3, 4) gives a spacing of 5. The result is never negative; a flipped axis shows only
  // in GetDirection().
  Vector3D BaseGeometry::GetSpacing() const
  {
    const MatrixType &matrix = m_IndexToWorldTransform->GetMatrix();
    Vector3D spacing;
    for (unsigned int c = 0; c < 3; ++c)
    {
      double sum = 0.0;
      for (unsigned int r = 0; r < 3; ++r)
        sum += matrix[r][c] * matrix[r][c];
      spacing[c] = std::sqrt(sum);
    }
    return spacing;
  }

  // Rescales each column and keeps its direction: a column (0, 3, 4) set to spacing 10 is
  // multiplied by 10 / 5 = 2 and becomes (0, 6, 8). The unnamed flag has no effect.
  void BaseGeometry::SetSpacing(const Vector3D &spacing, bool)
  {
    MatrixType matrix = m_IndexToWorldTransform->GetMatrix();
    const Vector3D current = this->GetSpacing();
    for (unsigned int c = 0; c < 3; ++c)
    {
      // A zero column has no direction to keep and would cause a division by zero, so it is
      // replaced by the matching coordinate axis.
      if (current[c] == 0.0)
      {
        for (unsigned int r = 0; r < 3; ++r)
          matrix[r][c] = (r == c) ? spacing[c] : 0.0;
        continue;
      }
      const double factor = spacing[c] / current[c];
      for (unsigned int r = 0; r < 3; ++r)
        matrix[r][c] *= factor;
    }
    // ITK's matrix transforms recompute the offset inside SetMatrix, so it is saved before and
    // restored after; otherwise the origin could move with the spacing.
    const auto offset = m_IndexToWorldTransform->GetOffset();
    m_IndexToWorldTransform->SetMatrix(matrix);
    m_IndexToWorldTransform->SetOffset(offset);
    this->Modified();
  }

  void BaseGeometry::SetIndexToWorldTransform(const TransformType *transform)
  {
    if (transform == nullptr)
      vexoThrow() << "BaseGeometry::SetIndexToWorldTransform: transform is null";
    // The values are copied and the pointer is not kept, so later changes to the caller's
    // transform do not reach this geometry. The offset goes second, for the same reason as in
    // SetSpacing.
    m_IndexToWorldTransform->SetMatrix(transform->GetMatrix());
    m_IndexToWorldTransform->SetOffset(transform->GetOffset());
    this->Modified();
  }

  BaseGeometry::MatrixType BaseGeometry::GetDirection() const
  {
    MatrixType direction = m_IndexToWorldTransform->GetMatrix();
    const Vector3D spacing = this->GetSpacing();
    for (unsigned int c = 0; c < 3; ++c)
      for (unsigned int r = 0; r < 3; ++r)
        direction[r][c] = spacing[c] != 0.0 ? direction[r][c] / spacing[c] : (r == c ? 1.0 : 0.0);
    return direction;
  }

  void BaseGeometry::SetBounds(const BoundsArrayType &bounds)
  {
    m_Bounds = bounds;
    this->Modified();
  }

  // Bounds run from 0 to the size, not to the last index: sizes {256, 128, 1} give 0..256, 0..128
  // and 0..1.
  void BaseGeometry::SetExtentInIndexUnits(const std::array<std::uint64_t, 3> &sizes)
  {
    this->SetBounds({0.0, double(sizes[0]), 0.0, double(sizes[1]), 0.0, double(sizes[2])});
  }

  void BaseGeometry::IndexToWorld(const Point3D &index, Point3D &world) const
  {
    world = m_IndexToWorldTransform->TransformPoint(index);
  }

  // Subtracts the offset and applies the inverse matrix: with spacing 2 and offset 10, world 14
  // gives index (14 - 10) / 2 = 2. The index is continuous and not rounded. The two arguments must
  // be different objects, because index is written while world is still being read.
  void BaseGeometry::WorldToIndex(const Point3D &world, Point3D &index) const
  {
    const MatrixType &matrix = m_IndexToWorldTransform->GetMatrix();
    const auto inverse = matrix.GetInverse(); // throws on a singular matrix
    const auto offset = m_IndexToWorldTransform->GetOffset();
    for (unsigned int r = 0; r < 3; ++r)
    {
      double value = 0.0;
      for (unsigned int c = 0; c < 3; ++c)
        value += inverse[r][c] * (world[c] - offset[c]);
      index[r] = value;
    }
  }

  Point3D BaseGeometry::IndexToWorld(const Point3D &index) const
  {
    Point3D world;
    this->IndexToWorld(index, world);
    return world;
  }

  Point3D BaseGeometry::WorldToIndex(const Point3D &world) const
  {
    Point3D index;
    this->WorldToIndex(world, index);
    return index;
  }

  void BaseGeometry::CopyFrom(const BaseGeometry &other)
  {
    m_IndexToWorldTransform->SetMatrix(other.m_IndexToWorldTransform->GetMatrix());
    m_IndexToWorldTransform->SetOffset(other.m_IndexToWorldTransform->GetOffset());
    m_Bounds = other.m_Bounds;
    this->Modified();
  }

  itk::LightObject::Pointer BaseGeometry::InternalClone() const
  {
    Pointer copy = BaseGeometry::New();
    copy->CopyFrom(*this);
    return copy.GetPointer();
  }

  void BaseGeometry::PrintSelf(std::ostream &os, itk::Indent indent) const
  {
    Superclass::PrintSelf(os, indent);
    os << indent << "Origin: " << this->GetOrigin() << "\n";
    os << indent << "Spacing: " << this->GetSpacing() << "\n";
    os << indent << "IndexToWorld matrix:\n" << m_IndexToWorldTransform->GetMatrix();
    os << indent << "Bounds:";
    for (double b : m_Bounds)
      os << " " << b;
    os << "\n";
  }

  SlicedGeometry3D::SlicedGeometry3D() { m_SliceGeometries.push_back(BaseGeometry::New()); }

  // Turns one slice geometry into a stack. The slice gets the bounds 0..1 along the third axis,
  // the stack takes over its transform with the bounds 0..slices, and only slice 0 is stored.
  void SlicedGeometry3D::InitializeUniformSlices(const BaseGeometry *sliceGeometry, unsigned int slices)
  {
    if (sliceGeometry == nullptr)
      vexoThrow() << "SlicedGeometry3D::InitializeUniformSlices: slice geometry is null";
    // The slice geometry may be one of our own, which is replaced below.
    BaseGeometry::Pointer first = sliceGeometry->Clone();
    BaseGeometry::BoundsArrayType sliceBounds = first->GetBounds();
    sliceBounds[4] = 0.0;
    sliceBounds[5] = 1.0;
    first->SetBounds(sliceBounds);

    this->CopyFrom(*first);
    BaseGeometry::BoundsArrayType bounds = sliceBounds;
    bounds[5] = double(slices);
    this->SetBounds(bounds);
    m_Slices = slices;
    m_SliceGeometries.assign(1, first);
  }

  BaseGeometry *SlicedGeometry3D::GetSliceGeometry(unsigned int slice)
  {
    // With zero slices, slice 0 can still be asked for; the list holds it from construction on.
    if (slice >= m_Slices && !(slice == 0 && m_Slices == 0))
      vexoThrow() << "SlicedGeometry3D::GetSliceGeometry: slice " << slice << " of " << m_Slices;
    if (m_SliceGeometries.size() <= slice)
      m_SliceGeometries.resize(slice + 1);
    if (m_SliceGeometries[slice].IsNull())
    {
      // A slice not built yet is a clone of slice 0 whose origin moves to the world position of
      // index (0, 0, slice), which follows the stack's axis even when it is oblique. With a
      // spacing of 2.5, slice 4 lies 10 units from slice 0. The result is stored, so later calls
      // return the same object.
      BaseGeometry::Pointer geometry = m_SliceGeometries[0]->Clone();
      Point3D index;
      index.Fill(0.0);
      index[2] = slice;
      geometry->SetOrigin(m_SliceGeometries[0]->IndexToWorld(index));
      m_SliceGeometries[slice] = geometry;
    }
    return m_SliceGeometries[slice];
  }

  itk::LightObject::Pointer SlicedGeometry3D::InternalClone() const
  {
    Pointer copy = SlicedGeometry3D::New();
    copy->CopyFrom(*this);
    copy->m_Slices = m_Slices;
    // Slice 0 is enough, since the copy builds its other slices from it on demand.
    copy->m_SliceGeometries.assign(1, m_SliceGeometries[0]->Clone());
    return copy.GetPointer();
  }

  void ProportionalTimeGeometry::Initialize(const BaseGeometry *geometry, std::uint64_t timeSteps)
  {
    if (geometry == nullptr)
      vexoThrow() << "ProportionalTimeGeometry::Initialize: geometry is null";
    m_Geometries.clear();
    m_Geometries.reserve(timeSteps);
    for (std::uint64_t t = 0; t < timeSteps; ++t)
      m_Geometries.push_back(geometry->Clone());
    this->Modified();
  }

  // A step out of range gives null and does not throw, so callers check the result, as
  // Image::Initialize does.
  BaseGeometry *ProportionalTimeGeometry::GetGeometryForTimeStep(std::uint64_t timeStep) const
  {
    return timeStep < m_Geometries.size() ? m_Geometries[timeStep].GetPointer() : nullptr;
  }

  TimeGeometry::Pointer ProportionalTimeGeometry::CloneTimeGeometry() const
  {
    Pointer copy = ProportionalTimeGeometry::New();
    for (const auto &geometry : m_Geometries)
      copy->m_Geometries.push_back(geometry->Clone());
    copy->m_FirstTimePoint = m_FirstTimePoint;
    copy->m_StepDuration = m_StepDuration;
    return copy.GetPointer();
  }
} // namespace vexo
