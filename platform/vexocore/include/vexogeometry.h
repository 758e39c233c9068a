#ifndef VEXOGEOMETRY_H
#define VEXOGEOMETRY_H

#include <itkObject.h>
#include <itkObjectFactory.h>
#include <itkPoint.h>
#include <itkScalableAffineTransform.h>
#include <itkVector.h>

#include <array>
#include <cstdint>
#include <vector>

#include "VexoCoreExport.h"

namespace vexo
{
  template <class T, unsigned int N>
  using Point = itk::Point<T, N>;
  template <class T, unsigned int N>
  using Vector = itk::Vector<T, N>;
  using Point3D = Point<double, 3>;
  using Vector3D = Vector<double, 3>;

  /** Geometry of a 3-D grid: index-to-world transform (direction x diag(spacing), offset = origin)
   *  and bounds in index units. Index coordinates are continuous; index (0,0,0) is the centre of the
   *  first voxel and maps onto the origin. 2-D images use a grid of one slice (spacing 1, origin 0). */
  class VEXOCORE_EXPORT BaseGeometry : public itk::Object
  {
  public:
    using Self = BaseGeometry;
    using Superclass = itk::Object;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;
    using TransformType = itk::ScalableAffineTransform<double, 3>;
    using MatrixType = TransformType::MatrixType;
    using BoundsArrayType = std::array<double, 6>;

    itkNewMacro(Self);
    itkTypeMacro(BaseGeometry, itk::Object);

    Point3D GetOrigin() const;
    void SetOrigin(const Point3D &origin);

    /** Length of each column of the index-to-world matrix. */
    Vector3D GetSpacing() const;
    /** Rescales each column of the index-to-world matrix to the given length; a zero column becomes
     *  the axis's unit vector first. The flag is accepted for callers that pass it and not read. */
    void SetSpacing(const Vector3D &spacing, bool enforceSetSpacing = false);

    TransformType *GetIndexToWorldTransform() { return m_IndexToWorldTransform; }
    const TransformType *GetIndexToWorldTransform() const { return m_IndexToWorldTransform; }
    void SetIndexToWorldTransform(const TransformType *transform);
    /** The index-to-world matrix with each column divided by its spacing. */
    MatrixType GetDirection() const;

    const BoundsArrayType &GetBounds() const { return m_Bounds; }
    void SetBounds(const BoundsArrayType &bounds);
    /** Bounds [0, size] on each axis. */
    void SetExtentInIndexUnits(const std::array<std::uint64_t, 3> &sizes);
    double GetExtent(unsigned int axis) const { return m_Bounds[2 * axis + 1] - m_Bounds[2 * axis]; }

    void IndexToWorld(const Point3D &index, Point3D &world) const;
    void WorldToIndex(const Point3D &world, Point3D &index) const;
    Point3D IndexToWorld(const Point3D &index) const;
    Point3D WorldToIndex(const Point3D &world) const;

  protected:
    BaseGeometry();
    /** Clone() makes a deep copy through this. */
    itk::LightObject::Pointer InternalClone() const override;
    ~BaseGeometry() override = default;
    void CopyFrom(const BaseGeometry &other);
    void PrintSelf(std::ostream &os, itk::Indent indent) const override;

  private:
    TransformType::Pointer m_IndexToWorldTransform;
    BoundsArrayType m_Bounds;
  };

  /** A stack of equal slices: slice s is the slice geometry moved by s along the third matrix column. */
  class VEXOCORE_EXPORT SlicedGeometry3D : public BaseGeometry
  {
  public:
    using Self = SlicedGeometry3D;
    using Superclass = BaseGeometry;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;

    itkNewMacro(Self);
    itkTypeMacro(SlicedGeometry3D, BaseGeometry);

    /** Rebuilds this geometry as `slices` equal slices of `sliceGeometry` (its transform and its
     *  in-plane bounds); the slice geometry may be one of this object's own. */
    virtual void InitializeUniformSlices(const BaseGeometry *sliceGeometry, unsigned int slices);
    virtual BaseGeometry *GetSliceGeometry(unsigned int slice);
    unsigned int GetSlices() const { return m_Slices; }

  protected:
    SlicedGeometry3D();
    itk::LightObject::Pointer InternalClone() const override;
    ~SlicedGeometry3D() override = default;

  private:
    unsigned int m_Slices = 1;
    std::vector<BaseGeometry::Pointer> m_SliceGeometries;
  };

  /** Geometry over time: one 3-D geometry per time step. */
  class VEXOCORE_EXPORT TimeGeometry : public itk::Object
  {
  public:
    using Self = TimeGeometry;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;
    itkTypeMacro(TimeGeometry, itk::Object);

    virtual std::uint64_t CountTimeSteps() const = 0;
    virtual BaseGeometry *GetGeometryForTimeStep(std::uint64_t timeStep) const = 0;
    virtual Pointer CloneTimeGeometry() const = 0;

  protected:
    TimeGeometry() = default;
    ~TimeGeometry() override = default;
  };

  /** Time steps of equal duration, each with its own copy of one geometry. */
  class VEXOCORE_EXPORT ProportionalTimeGeometry : public TimeGeometry
  {
  public:
    using Self = ProportionalTimeGeometry;
    using Pointer = itk::SmartPointer<Self>;
    itkNewMacro(Self);
    itkTypeMacro(ProportionalTimeGeometry, TimeGeometry);

    void Initialize(const BaseGeometry *geometry, std::uint64_t timeSteps);
    std::uint64_t CountTimeSteps() const override { return m_Geometries.size(); }
    BaseGeometry *GetGeometryForTimeStep(std::uint64_t timeStep) const override;
    TimeGeometry::Pointer CloneTimeGeometry() const override;

    double GetFirstTimePoint() const { return m_FirstTimePoint; }
    double GetStepDuration() const { return m_StepDuration; }
    void SetFirstTimePoint(double t) { m_FirstTimePoint = t; }
    void SetStepDuration(double d) { m_StepDuration = d; }

  protected:
    ProportionalTimeGeometry() = default;
    ~ProportionalTimeGeometry() override = default;

  private:
    std::vector<BaseGeometry::Pointer> m_Geometries;
    double m_FirstTimePoint = 0.0;
    double m_StepDuration = 1.0;
  };
} // namespace vexo

#endif
