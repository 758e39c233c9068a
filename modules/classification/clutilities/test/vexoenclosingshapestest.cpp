#include "vexoenclosingshapes.h"
#include "vexoshapefeaturesupport.h"

#include <vtkCellArray.h>
#include <vtkIdList.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <Eigen/Dense>

#include <gtest/gtest.h>

#include "shapetesthelpers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <utility>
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
  std::string Ellipsoid(vtkPolyData *mesh, double tolerance, double &volume, double &surface, vtkPolyData *hull = nullptr)
  {
    testing::internal::CaptureStdout();
    vexo::CalculateMinimumVolumeEnclosingEllipsoid(mesh, volume, surface, tolerance, hull);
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

  /** The points of the mask's marching-cubes surface. */
  vtkSmartPointer<vtkPolyData> MaskMesh(const std::array<unsigned int, 3> &size,
                                        const std::function<double(int, int, int)> &inside,
                                        const std::array<double, 3> &spacing = {1, 1, 1})
  {
    return vexo::MaskSurface(shapetest::Volume<unsigned char>(size, inside, spacing));
  }

  /** Corners (+-a, 0, 0), (0, +-b, 0), (0, 0, +-c) moved by (1, 2, 3), with the centre, points on
   *  faces and edges and inside. */
  vtkSmartPointer<vtkPolyData> Octahedron(double a, double b, double c)
  {
    std::vector<Point> points = {{a, 0, 0}, {-a, 0, 0}, {0, b, 0}, {0, -b, 0}, {0, 0, c}, {0, 0, -c},
                                 {0, 0, 0}, {a / 3, b / 3, c / 3}, {-a / 2, 0, -c / 2}, {0.1, -0.2, 0.3}};
    for (Point &p : points)
      p = {p[0] + 1, p[1] + 2, p[2] + 3};
    return Mesh(points);
  }

  /**
   * Checks that `hull` is the convex hull of the points of `mesh` without asking Qhull: its
   * triangles close a surface in which every edge is crossed once each way, no point lies more than
   * 1e-9 mm in front of any triangle's plane, and its corners are points of the mesh. Such a surface
   * bounds a convex body holding every point, with corners among them: their convex hull. Its
   * volume and area, summed here over the triangles, are those the hull reports.
   */
  void ExpectConvexHullOf(vtkPolyData *mesh, const vexo::ConvexHull &hull)
  {
    vtkPolyData *surface = hull.surface;
    ASSERT_GT(surface->GetNumberOfCells(), 3);
    const vtkIdType points = mesh->GetNumberOfPoints();
    std::map<std::pair<vtkIdType, vtkIdType>, int> edges;
    double volume = 0.0, area = 0.0;
    auto ids = vtkSmartPointer<vtkIdList>::New();
    for (vtkIdType cell = 0; cell < surface->GetNumberOfCells(); ++cell)
    {
      surface->GetCellPoints(cell, ids);
      ASSERT_EQ(ids->GetNumberOfIds(), 3);
      double p[3][3];
      for (int k = 0; k < 3; ++k)
      {
        ASSERT_GE(ids->GetId(k), 0);
        ASSERT_LT(ids->GetId(k), points);
        mesh->GetPoint(ids->GetId(k), p[k]);
        ++edges[{ids->GetId(k), ids->GetId((k + 1) % 3)}];
      }
      const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
      const double v[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
      const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      volume += (p[0][0] * n[0] + p[0][1] * n[1] + p[0][2] * n[2]) / 6;
      const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      area += length / 2;
      // A triangulated face may hold triangles of no area; their planes say nothing.
      if (length < 1e-9)
        continue;
      double worst = -1e300;
      for (vtkIdType i = 0; i < points; ++i)
      {
        double q[3];
        mesh->GetPoint(i, q);
        worst = std::max(worst, ((q[0] - p[0][0]) * n[0] + (q[1] - p[0][1]) * n[1] + (q[2] - p[0][2]) * n[2]) / length);
      }
      EXPECT_LE(worst, 1e-9) << "triangle " << cell;
    }
    for (const auto &edge : edges)
    {
      EXPECT_EQ(edge.second, 1) << edge.first.first << "-" << edge.first.second;
      const auto back = edges.find({edge.first.second, edge.first.first});
      EXPECT_TRUE(back != edges.end() && back->second == 1) << edge.first.first << "-" << edge.first.second;
    }
    EXPECT_NEAR(hull.volume, volume, 1e-9 * volume);
    EXPECT_NEAR(hull.area, area, 1e-9 * area);
    EXPECT_GT(volume, 0.0);
  }

  // Known hulls by hand; lattice points (many on one plane or sphere) on their own.
  TEST(ConvexHull, IsTheTrueHullOfTheMeshPoints)
  {
    const auto turned = [](const Point &p) {
      const double c = std::cos(Pi / 7), s = std::sin(Pi / 7);
      return Point{c * p[0] - s * p[2] + 4, p[1] - 3, s * p[0] + c * p[2] + 2};
    };
    const double a = 2, b = 3, c = 1.5;
    struct Case
    {
      const char *what;
      vtkSmartPointer<vtkPolyData> mesh;
      double volume, area; // by hand, or 0
    };
    const Case cases[] = {
      // The box 3 x 2 x 1 with a point inside, turned: 6 and 2 (6 + 3 + 2).
      {"cuboid", Cuboid(turned), 6.0, 22.0},
      // Eight faces with corners (a,0,0), (0,b,0), (0,0,c): 4/3 abc and 8 x sqrt(a^2 b^2 + b^2 c^2 +
      // c^2 a^2) / 2.
      {"octahedron", Octahedron(a, b, c), 4.0 / 3 * a * b * c, 4 * std::sqrt(a * a * b * b + b * b * c * c + c * c * a * a)},
      {"lattice ball of radius 10 voxels", MaskMesh({23, 23, 23}, shapetest::Ball(11, 10)), 0, 0},
      {"slab one voxel thick", MaskMesh({14, 11, 3}, shapetest::Block({1, 1, 1}, {12, 9, 1})), 0, 0},
      {"spacing (0.98, 0.98, 3)",
       MaskMesh({16, 15, 9}, [](int x, int y, int z) { return (x - 7) * (x - 7) + (y - 7) * (y - 7) + 9 * (z - 4) * (z - 4) <= 40 + x % 3; },
                {0.98, 0.98, 3}),
       0, 0},
    };
    for (const Case &k : cases)
    {
      SCOPED_TRACE(k.what);
      const vexo::ConvexHull hull = vexo::ComputeConvexHull(k.mesh);
      ExpectConvexHullOf(k.mesh, hull);
      if (k.volume > 0)
      {
        EXPECT_NEAR(hull.volume, k.volume, 1e-9);
        EXPECT_NEAR(hull.area, k.area, 1e-9);
      }
      // The same points give the same triangles.
      const vexo::ConvexHull again = vexo::ComputeConvexHull(k.mesh);
      ASSERT_EQ(again.surface->GetNumberOfCells(), hull.surface->GetNumberOfCells());
      auto ids = vtkSmartPointer<vtkIdList>::New(), otherIds = vtkSmartPointer<vtkIdList>::New();
      for (vtkIdType cell = 0; cell < hull.surface->GetNumberOfCells(); ++cell)
      {
        hull.surface->GetCellPoints(cell, ids);
        again.surface->GetCellPoints(cell, otherIds);
        for (int i = 0; i < 3; ++i)
          EXPECT_EQ(ids->GetId(i), otherIds->GetId(i));
      }
      EXPECT_EQ(again.volume, hull.volume);
    }
  }

  // The surface of a concave mask lies partly inside its hull: an L of two blocks.
  TEST(ConvexHull, ConcaveMeshHasTheLargerHull)
  {
    const auto mesh = MaskMesh({9, 9, 4}, [](int x, int y, int z) { return z >= 1 && z <= 2 && x >= 1 && y >= 1 && (x <= 2 || y <= 2) && x <= 7 && y <= 7; });
    const vexo::ConvexHull hull = vexo::ComputeConvexHull(mesh);
    ExpectConvexHullOf(mesh, hull);
    double volume = 0.0, area = 0.0;
    vexo::MeshVolumeAndSurface(mesh, volume, area);
    EXPECT_GT(hull.volume, 1.5 * volume);
  }

  TEST(ConvexHull, PointsSpanningNoVolumeGiveNoFacets)
  {
    for (const auto &mesh : {Mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0.5, 0.3, 0}}), Mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}),
                             vtkSmartPointer<vtkPolyData>::New()})
    {
      const vexo::ConvexHull hull = vexo::ComputeConvexHull(mesh);
      EXPECT_EQ(hull.surface->GetNumberOfCells(), 0);
      EXPECT_EQ(hull.volume, 0.0);
      EXPECT_EQ(hull.area, 0.0);
    }
  }

  /** Khachiyan's iteration over every point, each sum in point order: the plain form of the fit. */
  void PlainEllipsoid(vtkPolyData *mesh, double tolerance, double &volume, double &surface)
  {
    const vtkIdType count = mesh->GetNumberOfPoints();
    std::vector<Point> points(static_cast<std::size_t>(count));
    for (vtkIdType i = 0; i < count; ++i)
      mesh->GetPoint(i, points[static_cast<std::size_t>(i)].data());
    std::vector<double> u(points.size(), 1.0 / static_cast<double>(count));
    double error = 1.0;
    while (tolerance < error)
    {
      Eigen::Matrix4d X = Eigen::Matrix4d::Zero();
      for (std::size_t i = 0; i < points.size(); ++i)
      {
        const double q[4] = {points[i][0], points[i][1], points[i][2], 1.0};
        for (int r = 0; r < 4; ++r)
          for (int k = r; k < 4; ++k)
            X(r, k) += u[i] * q[r] * q[k];
      }
      for (int r = 0; r < 4; ++r)
        for (int k = 0; k < r; ++k)
          X(r, k) = X(k, r);
      const Eigen::Matrix4d inverse = X.inverse();
      std::size_t largest = 0;
      double m = 0.0;
      for (std::size_t i = 0; i < points.size(); ++i)
      {
        const double q[4] = {points[i][0], points[i][1], points[i][2], 1.0};
        double value = 0.0;
        for (int r = 0; r < 4; ++r)
        {
          double row = 0.0;
          for (int k = 0; k < 4; ++k)
            row += inverse(r, k) * q[k];
          value += q[r] * row;
        }
        if (i == 0 || value > m)
        {
          m = value;
          largest = i;
        }
      }
      const double step = (m - 3 - 1) / ((m - 1) * 4);
      double squaredChange = 0.0;
      for (std::size_t i = 0; i < points.size(); ++i)
      {
        double next = (1 - step) * u[i];
        if (i == largest)
          next += step;
        squaredChange += (next - u[i]) * (next - u[i]);
        u[i] = next;
      }
      error = std::sqrt(squaredChange);
    }
    Eigen::Vector3d centre = Eigen::Vector3d::Zero();
    Eigen::Matrix3d spread = Eigen::Matrix3d::Zero();
    for (std::size_t i = 0; i < points.size(); ++i)
    {
      const Eigen::Map<const Eigen::Vector3d> p(points[i].data());
      centre += u[i] * p;
      spread += u[i] * p * p.transpose();
    }
    const Eigen::Matrix3d shape = (spread - centre * centre.transpose()).inverse() / 3.0;
    const Eigen::Vector3d singular = Eigen::JacobiSVD<Eigen::Matrix3d>(shape).singularValues();
    const double ea = 1 / std::sqrt(singular[2]), eb = 1 / std::sqrt(singular[1]), ec = 1 / std::sqrt(singular[0]);
    volume = ea * 4 * Pi * eb * ec / 3;
    surface = vexo::ApproximateEllipsoidSurface(ea, eb, ec);
  }

  // Searching the hull's corners only, the fit takes the same steps: on symmetric meshes, where
  // many points tie and rounding picks among them, the values keep every bit.
  TEST(MinimumVolumeEnclosingEllipsoid, HullCornersGiveTheSameBitsAsEveryPoint)
  {
    const vtkSmartPointer<vtkPolyData> meshes[] = {
      MaskMesh({8, 6, 4}, shapetest::Block({1, 1, 1}, {6, 4, 2})),
      MaskMesh({13, 13, 13}, shapetest::Ball(6, 5.5)),
      MaskMesh({16, 15, 9}, [](int x, int y, int z) { return (x - 7) * (x - 7) + (y - 7) * (y - 7) + 9 * (z - 4) * (z - 4) <= 40 + x % 3; },
               {0.98, 0.98, 3}),
    };
    for (const auto &mesh : meshes)
    {
      double volume = 0.0, surface = 0.0, plainVolume = 0.0, plainSurface = 0.0;
      Ellipsoid(mesh, 1e-4, volume, surface, vexo::ComputeConvexHull(mesh).surface);
      PlainEllipsoid(mesh, 1e-4, plainVolume, plainSurface);
      EXPECT_EQ(std::memcmp(&volume, &plainVolume, sizeof volume), 0) << volume << " " << plainVolume;
      EXPECT_EQ(std::memcmp(&surface, &plainSurface, sizeof surface), 0) << surface << " " << plainSurface;
    }
  }

  TEST(OrientedMinimumBoundingBox, HullWithoutCellsGivesNaN)
  {
    double volume = 0.0, surface = 0.0;
    vexo::CalculateOrientedMinimumBoundingBox(Mesh(CubeCorners()), volume, surface);
    EXPECT_TRUE(std::isnan(volume));
    EXPECT_TRUE(std::isnan(surface));
  }
} // namespace
