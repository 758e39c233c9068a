#ifndef VEXOENCLOSINGSHAPES_H
#define VEXOENCLOSINGSHAPES_H

// Shapes that enclose a surface mesh, for the morphological density features: the minimum-volume
// enclosing ellipsoid, the oriented minimum bounding box and the surface of an ellipsoid. Internal
// to the feature library.

#include <vtkSmartPointer.h>

class vtkPolyData;

namespace vexo
{
  /** The line the ellipsoid fit writes to standard output as it starts. */
  constexpr const char *EnclosingEllipsoidStartText = "Initialize Q ";

  /**
   * Surface estimate of an ellipsoid with semi-axes a >= b >= c: 4 pi a b times the sum over
   * nu = 0 ... 19 of (alpha beta)^nu P_nu((alpha^2 + beta^2) / (2 alpha beta)) / (1 - 4 nu^2), with
   * alpha = sqrt(1 - b^2/a^2), beta = sqrt(1 - c^2/a^2) and P_nu the Legendre polynomials (formed by
   * their recurrence, which never divides by alpha beta). Exact for a sphere (4 pi a^2); the series
   * is cut after 20 terms, so it overestimates flat ellipsoids (42.9569 for 2, 2, 1, whose surface
   * is about 34.69).
   */
  double ApproximateEllipsoidSurface(double a, double b, double c);

  /**
   * Writes "Initialize Q " and a line end to standard output, then fits the minimum-volume ellipsoid
   * around the points of `mesh` by Khachiyan's iteration, until the weights move by no more than
   * `tolerance` in one pass, and returns its volume and ApproximateEllipsoidSurface of its semi-axes.
   * With `hull` (the convex hull of the mesh's points, ComputeConvexHull) each pass searches only the
   * hull's corners for the point to move weight to: the same point, since the function searched is
   * strictly convex, and the same arithmetic otherwise. A mesh without points gives NaN for both;
   * points in one plane give infinite or NaN values.
   */
  void CalculateMinimumVolumeEnclosingEllipsoid(vtkPolyData *mesh,
                                                double &volume,
                                                double &surface,
                                                double tolerance,
                                                vtkPolyData *hull = nullptr);

  /** The convex hull of the points of a mesh. */
  struct ConvexHull
  {
    /** The mesh's points and the hull's facets as triangles over them, each turned outwards (its
     *  corners counter-clockwise seen from outside). */
    vtkSmartPointer<vtkPolyData> surface;
    /** Volume and area of the hull, summed over its facets. */
    double volume = 0.0;
    double area = 0.0;
  };

  /** Start of the error when Qhull fails on points that span a volume. */
  constexpr const char *ConvexHullFailedText = "Convex hull: Qhull failed: ";

  /**
   * The convex hull of the points of `mesh` by Qhull (reentrant library, on the calling thread; the
   * same points give the same hull): facets of coplanar points merged, then triangulated. Every
   * point lies inside or within rounding of the hull. Fewer than four points, or points that span
   * no volume, give a hull without facets, volume and area 0. Throws vexo::Exception
   * (ConvexHullFailedText and Qhull's message) when Qhull fails otherwise.
   */
  ConvexHull ComputeConvexHull(vtkPolyData *mesh);

  /**
   * Volume and surface of the least-volume box among those aligned with an edge of a triangle of
   * `hull` (each edge in turn laid along x by a rotation about x and one about z); the first box of
   * the least volume wins. Only the points of the cells are measured. Without cells both are NaN.
   */
  void CalculateOrientedMinimumBoundingBox(vtkPolyData *hull, double &volume, double &surface);
} // namespace vexo

#endif
