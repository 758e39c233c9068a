#include "vexoenclosingshapes.h"

#include <vtkCellArray.h>
#include <vtkIdList.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
  const double Pi = 3.141592653589793;
  using Point = std::array<double, 3>;

  /** A point set with the given triangles (corner indices into `points`). */
  vtkSmartPointer<vtkPolyData> Mesh(const std::vector<Point> &points, const std::vector<std::array<vtkIdType, 3>> &triangles = {})
  {
    auto vtkPointsList = vtkSmartPointer<vtkPoints>::New();
    vtkPointsList->SetDataTypeToDouble();
    for (const Point &p : points)
      vtkPointsList->InsertNextPoint(p.data());
    auto cells = vtkSmartPointer<vtkCellArray>::New();
    for (const auto &t : triangles)
      cells->InsertNextCell(3, t.data());
    auto mesh = vtkSmartPointer<vtkPolyData>::New();
    mesh->SetPoints(vtkPointsList);
    mesh->SetPolys(cells);
    return mesh;
  }

  std::vector<Point> CubeCorners()
  {
    std::vector<Point> corners;
    for (int i = 0; i < 8; ++i)
      corners.push_back({i & 1 ? 1.0 : -1.0, i & 2 ? 1.0 : -1.0, i & 4 ? 1.0 : -1.0});
    return corners;
  }

  /** The ellipsoid fit with its standard-output line captured. */
  std::string Ellipsoid(vtkPolyData *mesh, double tolerance, double &volume, double &surface)
  {
    testing::internal::CaptureStdout();
    vexo::CalculateMinimumVolumeEnclosingEllipsoid(mesh, volume, surface, tolerance);
    return testing::internal::GetCapturedStdout();
  }

  TEST(ApproximateEllipsoidSurface, ExactForSpheresAndTheTruncatedSeriesOtherwise)
  {
    EXPECT_NEAR(vexo::ApproximateEllipsoidSurface(1, 1, 1), 4 * Pi, 1e-12);
    EXPECT_NEAR(vexo::ApproximateEllipsoidSurface(2.5, 2.5, 2.5), 4 * Pi * 6.25, 1e-11);
    // alpha = 0, beta^2 = 3/4: 16 pi (1 - s/3 - ...) with s = 3/8. The exact surface is about 34.69.
    EXPECT_NEAR(vexo::ApproximateEllipsoidSurface(2, 2, 1), 42.9569, 1e-4);
    // Finite as b and c approach a.
    EXPECT_NEAR(vexo::ApproximateEllipsoidSurface(1, 1 - 1e-12, 1 - 1e-12), 4 * Pi, 1e-9);
  }

  // The corners of [-1, 1]^3 with equal weights: X = identity, every M_i = 4, step 0, one pass. The
  // ellipsoid is the sphere through the corners, radius sqrt(3).
  TEST(MinimumVolumeEnclosingEllipsoid, CubeCornersTakeOnePass)
  {
    double volume = 0.0, surface = 0.0;
    const auto mesh = Mesh(CubeCorners());
    EXPECT_EQ(Ellipsoid(mesh, 1e-4, volume, surface), "Initialize Q \n");
    EXPECT_NEAR(volume, 4 * std::sqrt(3.0) * Pi, 1e-9);
    EXPECT_NEAR(surface, 12 * Pi, 1e-9);
  }

  // The corners and the centre. A tolerance of 1 or more runs no pass: equal weights 1/9 give the
  // scatter 8/9 per axis, A = (9/8) / 3 and semi-axes sqrt(8/3). Iterating moves the centre's weight
  // to the corners, towards the sphere of radius sqrt(3).
  TEST(MinimumVolumeEnclosingEllipsoid, ToleranceDecidesHowFarTheWeightsMove)
  {
    std::vector<Point> points = CubeCorners();
    points.push_back({0, 0, 0});
    const auto mesh = Mesh(points);
    double volume = 0.0, surface = 0.0;
    Ellipsoid(mesh, 1.0, volume, surface);
    const double r2 = 8.0 / 3;
    EXPECT_NEAR(volume, 4 * Pi * r2 * std::sqrt(r2) / 3, 1e-9);
    EXPECT_NEAR(surface, 4 * Pi * r2, 1e-9);

    // Khachiyan's steps shrink with the change they make: 1e-4 ends within a few per cent.
    Ellipsoid(mesh, 1e-4, volume, surface);
    EXPECT_NEAR(volume, 4 * std::sqrt(3.0) * Pi, 0.03 * 4 * std::sqrt(3.0) * Pi);
  }

  TEST(MinimumVolumeEnclosingEllipsoid, NoPointsGiveNaNAfterTheLine)
  {
    double volume = 0.0, surface = 0.0;
    const auto empty = vtkSmartPointer<vtkPolyData>::New();
    EXPECT_EQ(Ellipsoid(empty, 1e-4, volume, surface), "Initialize Q \n");
    EXPECT_TRUE(std::isnan(volume));
    EXPECT_TRUE(std::isnan(surface));
  }

  /** The corners of the box [0, 3] x [0, 2] x [0, 1], each turned by `turn`, and its 12 triangles;
   *  one more point lies inside. */
  vtkSmartPointer<vtkPolyData> Cuboid(const std::function<Point(const Point &)> &turn)
  {
    std::vector<Point> points;
    for (int i = 0; i < 8; ++i)
      points.push_back(turn({i & 1 ? 3.0 : 0.0, i & 2 ? 2.0 : 0.0, i & 4 ? 1.0 : 0.0}));
    points.push_back(turn({1.5, 1.0, 0.5}));
    return Mesh(points, {{0, 1, 3}, {0, 3, 2}, {4, 7, 5}, {4, 6, 7}, {0, 5, 1}, {0, 4, 5},
                         {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}});
  }

  // An edge of the hull along a side of the box finds the box itself: volume 3 x 2 x 1, surface
  // 2 (6 + 3 + 2), however the box is turned.
  TEST(OrientedMinimumBoundingBox, CuboidHullGivesTheCuboid)
  {
    const auto identity = [](const Point &p) { return p; };
    // 30 degrees about z, then 20 degrees about x, then shifted.
    const auto turned = [](const Point &p) {
      const double cz = std::cos(Pi / 6), sz = std::sin(Pi / 6), cx = std::cos(Pi / 9), sx = std::sin(Pi / 9);
      const Point q = {cz * p[0] - sz * p[1], sz * p[0] + cz * p[1], p[2]};
      return Point{q[0] + 5, cx * q[1] - sx * q[2] - 2, sx * q[1] + cx * q[2] + 1};
    };
    for (const auto &turn : {std::function<Point(const Point &)>(identity), std::function<Point(const Point &)>(turned)})
    {
      double volume = 0.0, surface = 0.0;
      vexo::CalculateOrientedMinimumBoundingBox(Cuboid(turn), volume, surface);
      EXPECT_NEAR(volume, 6.0, 1e-9);
      EXPECT_NEAR(surface, 22.0, 1e-9);
    }
  }

  // The hull of the box's corners and an inner point: 12 triangles that close the box, each turned
  // outwards, so that the signed volumes of the triangles' cones from the origin add up to the box's
  // 6 and their areas to its 22; the inner point is on none. A second run gives the same triangles.
  TEST(ConvexHullSurface, BoundaryOfTheTetrahedraTurnedOutwards)
  {
    const auto turned = [](const Point &p) {
      const double c = std::cos(Pi / 7), s = std::sin(Pi / 7);
      return Point{c * p[0] - s * p[2] + 4, p[1] - 3, s * p[0] + c * p[2] + 2};
    };
    const auto points = Cuboid(turned);
    const auto hull = vexo::ConvexHullSurface(points);
    ASSERT_EQ(hull->GetNumberOfPolys(), 12);
    double volume = 0.0, area = 0.0;
    auto ids = vtkSmartPointer<vtkIdList>::New();
    for (vtkIdType cell = 0; cell < hull->GetNumberOfCells(); ++cell)
    {
      hull->GetCellPoints(cell, ids);
      ASSERT_EQ(ids->GetNumberOfIds(), 3);
      double p[3][3];
      for (int k = 0; k < 3; ++k)
      {
        hull->GetPoint(ids->GetId(k), p[k]);
        double inner[3];
        points->GetPoint(8, inner);
        EXPECT_FALSE(p[k][0] == inner[0] && p[k][1] == inner[1] && p[k][2] == inner[2]);
      }
      const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
      const double v[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
      const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      volume += (p[0][0] * n[0] + p[0][1] * n[1] + p[0][2] * n[2]) / 6;
      area += std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) / 2;
    }
    EXPECT_NEAR(volume, 6.0, 1e-9);
    EXPECT_NEAR(area, 22.0, 1e-9);

    const auto again = vexo::ConvexHullSurface(points);
    ASSERT_EQ(again->GetNumberOfPolys(), 12);
    auto otherIds = vtkSmartPointer<vtkIdList>::New();
    for (vtkIdType cell = 0; cell < hull->GetNumberOfCells(); ++cell)
    {
      hull->GetCellPoints(cell, ids);
      again->GetCellPoints(cell, otherIds);
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(ids->GetId(k), otherIds->GetId(k));
    }
  }

  TEST(ConvexHullSurface, PointsInOnePlaneGiveNoCells)
  {
    const auto flat = Mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0.5, 0.3, 0}});
    EXPECT_EQ(vexo::ConvexHullSurface(flat)->GetNumberOfCells(), 0);
  }

  TEST(OrientedMinimumBoundingBox, HullWithoutCellsGivesNaN)
  {
    double volume = 0.0, surface = 0.0;
    vexo::CalculateOrientedMinimumBoundingBox(Mesh(CubeCorners()), volume, surface);
    EXPECT_TRUE(std::isnan(volume));
    EXPECT_TRUE(std::isnan(surface));
  }
} // namespace
