/*
 * Holds a polygon drawn in a plane in space; the plane is an origin and two unit axes. SetPlane
 * and SetPolygon check their whole input before they store it, so a throw leaves the figure and
 * its modified time as they were. PlaneToWorld and GetPlaneNormal rely on that: from the
 * constructor on, the axes have length one and are not parallel.
 */
#include "vexoplanarfigure.h"

#include <cmath>

#include "vexoexception.h"

namespace vexo
{
  namespace
  {
    // Axes whose normalised cross product is shorter than this are taken as parallel.
    constexpr double ParallelTolerance = 1e-9;

    template <class T>
    bool Finite(const T &values, unsigned int count)
    {
      for (unsigned int k = 0; k < count; ++k)
        if (!std::isfinite(values[k]))
          return false;
      return true;
    }
  } // namespace

  PlanarFigure::PlanarFigure()
  {
    m_Origin.Fill(0.0);
    m_Axis0.Fill(0.0);
    m_Axis1.Fill(0.0);
    m_Axis0[0] = 1.0;
    m_Axis1[1] = 1.0;
  }

  void PlanarFigure::SetPlane(const Point3D &origin, const Vector3D &axis0, const Vector3D &axis1)
  {
    if (!Finite(origin, 3) || !Finite(axis0, 3) || !Finite(axis1, 3))
      vexoThrow() << "PlanarFigure: the plane has a coordinate that is no finite number";
    const double length0 = axis0.GetNorm();
    const double length1 = axis1.GetNorm();
    // Finite coordinates can still give an infinite length: the squares of 1e200 overflow.
    if (!(length0 > 0.0) || !(length1 > 0.0) || !std::isfinite(length0) || !std::isfinite(length1))
      vexoThrow() << "PlanarFigure: a plane axis is zero (or too long to measure)";
    const Vector3D unit0 = axis0 / length0;
    const Vector3D unit1 = axis1 / length1;
    // Both vectors have length one here, so this norm is the sine of the angle between them and
    // the tolerance does not depend on the lengths passed in. The axes (1,0,0) and (5,0,0) give 0
    // and throw.
    if (itk::CrossProduct(unit0, unit1).GetNorm() < ParallelTolerance)
      vexoThrow() << "PlanarFigure: the two plane axes are parallel";
    m_Origin = origin;
    m_Axis0 = unit0;
    m_Axis1 = unit1;
    this->Modified();
  }

  Vector3D PlanarFigure::GetPlaneNormal() const
  {
    // The axes need not be perpendicular, so their product can be shorter than one and has to be
    // normalised. Swapping the axes turns the normal round.
    Vector3D normal = itk::CrossProduct(m_Axis0, m_Axis1);
    normal.Normalize();
    return normal;
  }

  void PlanarFigure::SetPolygon(const PolygonType &polygon)
  {
    for (const Point2D &point : polygon)
      if (!Finite(point, 2))
        vexoThrow() << "PlanarFigure: a polygon corner has a coordinate that is no finite number";
    m_Polygon = polygon;
    this->Modified();
  }

  // Since the axes are unit vectors, plane coordinates are lengths in world units. With origin
  // (10,0,0) and the default axes, point (2,3) becomes (12,3,0).
  Point3D PlanarFigure::PlaneToWorld(const Point2D &point) const { return m_Origin + m_Axis0 * point[0] + m_Axis1 * point[1]; }

  itk::LightObject::Pointer PlanarFigure::InternalClone() const
  {
    Pointer copy = PlanarFigure::New();
    copy->m_Origin = m_Origin;
    copy->m_Axis0 = m_Axis0;
    copy->m_Axis1 = m_Axis1;
    copy->m_Polygon = m_Polygon;
    copy->SetTimeGeometry(this->GetTimeGeometry()->CloneTimeGeometry());
    copy->SetPropertyList(this->GetPropertyList()->CloneList());
    return copy.GetPointer();
  }

  void PlanarFigure::PrintSelf(std::ostream &os, itk::Indent indent) const
  {
    Superclass::PrintSelf(os, indent);
    os << indent << "Plane origin: " << m_Origin << ", axes: " << m_Axis0 << ", " << m_Axis1 << "\n";
    os << indent << "Polygon: " << m_Polygon.size() << " corners\n";
  }
} // namespace vexo
