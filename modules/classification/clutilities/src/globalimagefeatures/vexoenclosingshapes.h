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
   * A mesh without points gives NaN for both; points in one plane give infinite or NaN values.
   */
  void CalculateMinimumVolumeEnclosingEllipsoid(vtkPolyData *mesh, double &volume, double &surface, double tolerance);

  /**
   * The convex hull of the points of `mesh` as a surface of triangles: the faces of the tetrahedra
   * of the 3-D Delaunay triangulation (alpha 0) that belong to one tetrahedron only, each turned
   * away from its tetrahedron, in the order the tetrahedra give them. The faces are found on the
   * calling thread, so the hull and every sum over it are the same from run to run. Points in one
   * plane give no tetrahedron and a hull without cells.
   */
  vtkSmartPointer<vtkPolyData> ConvexHullSurface(vtkPolyData *mesh);

  /**
   * Volume and surface of the least-volume box among those aligned with an edge of a triangle of
   * `hull` (each edge in turn laid along x by a rotation about x and one about z); the first box of
   * the least volume wins. Only the points of the cells are measured. Without cells both are NaN.
   */
  void CalculateOrientedMinimumBoundingBox(vtkPolyData *hull, double &volume, double &surface);
} // namespace vexo

#endif
