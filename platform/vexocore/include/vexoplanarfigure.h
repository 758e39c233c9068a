#ifndef VEXOPLANARFIGURE_H
#define VEXOPLANARFIGURE_H

#include <vector>

#include "VexoCoreExport.h"
#include "vexobasedata.h"

namespace vexo
{
  /** A closed polygon drawn on a plane in world space: the plane is an origin and two in-plane axes
   *  (unit vectors, world mm), the polygon's corners are plane coordinates (u, v) in mm, the corner
   *  (u, v) lying at origin + u * axis0 + v * axis1.
   *
   *    auto figure = vexo::PlanarFigure::New();
   *    figure->SetPlane(origin, {1, 0, 0}, {0, 1, 0});
   *    figure->SetPolygon({{0, 0}, {5, 0}, {0, 5}});
   */
  class VEXOCORE_EXPORT PlanarFigure : public BaseData
  {
  public:
    using Self = PlanarFigure;
    using Superclass = BaseData;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;
    itkNewMacro(Self);
    itkTypeMacro(PlanarFigure, BaseData);
    static const char *GetStaticNameOfClass() { return "PlanarFigure"; }

    using Point2D = Point<double, 2>;
    using PolygonType = std::vector<Point2D>;

    /** Sets the plane; the axes are normalised. Throws vexo::Exception for a coordinate that is not
     *  finite, a zero axis or two parallel axes, and keeps the plane it had. */
    void SetPlane(const Point3D &origin, const Vector3D &axis0, const Vector3D &axis1);
    const Point3D &GetPlaneOrigin() const { return m_Origin; }
    /** Axis 0 or 1 of the plane, a unit vector. */
    const Vector3D &GetPlaneAxis(unsigned int axis) const { return axis == 0 ? m_Axis0 : m_Axis1; }
    /** The unit normal axis0 x axis1 of the plane. */
    Vector3D GetPlaneNormal() const;

    /** Sets the polygon's corners; throws vexo::Exception for a coordinate that is not finite. */
    void SetPolygon(const PolygonType &polygon);
    const PolygonType &GetPolygon() const { return m_Polygon; }
    /** The world position of plane coordinates (u, v). */
    Point3D PlaneToWorld(const Point2D &point) const;

    std::vector<std::string> GetClassHierarchy() const override { return {"PlanarFigure", "BaseData"}; }

  protected:
    PlanarFigure();
    ~PlanarFigure() override = default;
    itk::LightObject::Pointer InternalClone() const override;
    void PrintSelf(std::ostream &os, itk::Indent indent) const override;

  private:
    Point3D m_Origin;
    Vector3D m_Axis0;
    Vector3D m_Axis1;
    PolygonType m_Polygon;
  };
} // namespace vexo

#endif
