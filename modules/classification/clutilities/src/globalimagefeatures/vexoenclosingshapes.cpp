#include "vexoenclosingshapes.h"

#include <vtkCellArray.h>
#include <vtkCellType.h>
#include <vtkDelaunay3D.h>
#include <vtkIdList.h>
#include <vtkMatrix4x4.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>
#include <vtkUnstructuredGrid.h>

#include <Eigen/Dense>

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace vexo
{
  namespace
  {
    constexpr double FourPi = 12.566370614359172;
    constexpr double DegreesPerRadian = 57.29577951308232;
    constexpr int EllipsoidSeriesTerms = 20;
  } // namespace

  double ApproximateEllipsoidSurface(double a, double b, double c)
  {
    const double alpha = std::sqrt(1 - b * b / a / a);
    const double beta = std::sqrt(1 - c * c / a / a);
    const double ab = alpha * beta;
    const double s = (alpha * alpha + beta * beta) / 2;
    // Q_nu = (alpha beta)^nu P_nu(s / (alpha beta)), by the Legendre recurrence multiplied out.
    double previous = 1.0, current = s;
    double sum = 1.0 + current / static_cast<double>(1 - 4);
    for (int nu = 1; nu + 1 < EllipsoidSeriesTerms; ++nu)
    {
      const double next = ((2 * nu + 1) * s * current - nu * ab * ab * previous) / (nu + 1);
      previous = current;
      current = next;
      sum += current / static_cast<double>(1 - 4 * (nu + 1) * (nu + 1));
    }
    return a * FourPi * b * sum;
  }

  void CalculateMinimumVolumeEnclosingEllipsoid(vtkPolyData *mesh, double &volume, double &surface, double tolerance)
  {
    std::cout << EnclosingEllipsoidStartText << std::endl;

    const vtkIdType count = mesh->GetNumberOfPoints();
    if (count == 0)
    {
      volume = surface = std::numeric_limits<double>::quiet_NaN();
      return;
    }
    std::vector<double> points(static_cast<std::size_t>(3 * count));
    for (vtkIdType i = 0; i < count; ++i)
      mesh->GetPoint(i, &points[static_cast<std::size_t>(3 * i)]);
    const auto point = [&](vtkIdType i) { return &points[static_cast<std::size_t>(3 * i)]; };

    std::vector<double> u(static_cast<std::size_t>(count), 1.0 / static_cast<double>(count));
    double error = 1.0;
    // Each step is at least 0 (the largest M is at least d + 1 = 4), so the iteration converges; a
    // singular X makes the error NaN, which ends it as well.
    while (tolerance < error)
    {
      // X = Q diag(u) Q^T with q = (p, 1).
      Eigen::Matrix4d X = Eigen::Matrix4d::Zero();
      for (vtkIdType i = 0; i < count; ++i)
      {
        const double *p = point(i);
        const double q[4] = {p[0], p[1], p[2], 1.0};
        const double w = u[static_cast<std::size_t>(i)];
        for (int r = 0; r < 4; ++r)
          for (int k = r; k < 4; ++k)
            X(r, k) += w * q[r] * q[k];
      }
      for (int r = 0; r < 4; ++r)
        for (int k = 0; k < r; ++k)
          X(r, k) = X(k, r);
      const Eigen::Matrix4d inverse = X.inverse();

      // The point of the largest q^T X^-1 q, the lowest index on ties.
      vtkIdType largest = 0;
      double m = 0.0;
      for (vtkIdType i = 0; i < count; ++i)
      {
        const double *p = point(i);
        const double q[4] = {p[0], p[1], p[2], 1.0};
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
      for (vtkIdType i = 0; i < count; ++i)
      {
        double &weight = u[static_cast<std::size_t>(i)];
        double next = (1 - step) * weight;
        if (i == largest)
          next += step;
        squaredChange += (next - weight) * (next - weight);
        weight = next;
      }
      error = std::sqrt(squaredChange);
    }

    // Centre c = P u and shape A = (P diag(u) P^T - c c^T)^-1 / d.
    Eigen::Vector3d centre = Eigen::Vector3d::Zero();
    Eigen::Matrix3d spread = Eigen::Matrix3d::Zero();
    for (vtkIdType i = 0; i < count; ++i)
    {
      const Eigen::Map<const Eigen::Vector3d> p(point(i));
      const double w = u[static_cast<std::size_t>(i)];
      centre += w * p;
      spread += w * p * p.transpose();
    }
    const Eigen::Matrix3d shape = (spread - centre * centre.transpose()).inverse() / 3.0;
    const Eigen::Vector3d singular = Eigen::JacobiSVD<Eigen::Matrix3d>(shape).singularValues();
    const double a = 1 / std::sqrt(singular[2]);
    const double b = 1 / std::sqrt(singular[1]);
    const double c = 1 / std::sqrt(singular[0]);
    volume = a * FourPi * b * c / 3;
    surface = ApproximateEllipsoidSurface(a, b, c);
  }

  vtkSmartPointer<vtkPolyData> ConvexHullSurface(vtkPolyData *mesh)
  {
    auto delaunay = vtkSmartPointer<vtkDelaunay3D>::New();
    delaunay->SetInputData(mesh);
    delaunay->SetAlpha(0);
    delaunay->Update();
    vtkUnstructuredGrid *tetrahedra = delaunay->GetOutput();

    // Each face by its sorted point ids: how many tetrahedra hold it, and its first form turned
    // away from the tetrahedron's fourth point.
    struct Face
    {
      std::array<vtkIdType, 3> ids;
      int count;
    };
    std::vector<Face> faces;
    std::map<std::array<vtkIdType, 3>, std::size_t> faceIndex;
    auto ids = vtkSmartPointer<vtkIdList>::New();
    constexpr int FaceCorners[4][4] = {{0, 1, 2, 3}, {0, 1, 3, 2}, {0, 2, 3, 1}, {1, 2, 3, 0}};
    for (vtkIdType cell = 0; cell < tetrahedra->GetNumberOfCells(); ++cell)
    {
      if (tetrahedra->GetCellType(cell) != VTK_TETRA)
        continue;
      tetrahedra->GetCellPoints(cell, ids);
      for (const auto &corners : FaceCorners)
      {
        std::array<vtkIdType, 3> face = {ids->GetId(corners[0]), ids->GetId(corners[1]), ids->GetId(corners[2])};
        std::array<vtkIdType, 3> key = face;
        std::sort(key.begin(), key.end());
        const auto found = faceIndex.find(key);
        if (found != faceIndex.end())
        {
          ++faces[found->second].count;
          continue;
        }
        double a[3], b[3], c[3], d[3];
        tetrahedra->GetPoint(face[0], a);
        tetrahedra->GetPoint(face[1], b);
        tetrahedra->GetPoint(face[2], c);
        tetrahedra->GetPoint(ids->GetId(corners[3]), d);
        const Eigen::Vector3d pa(a[0], a[1], a[2]), pb(b[0], b[1], b[2]), pc(c[0], c[1], c[2]), pd(d[0], d[1], d[2]);
        if ((pb - pa).cross(pc - pa).dot(pd - pa) > 0)
          std::swap(face[1], face[2]);
        faceIndex.emplace(key, faces.size());
        faces.push_back({face, 1});
      }
    }

    auto triangles = vtkSmartPointer<vtkCellArray>::New();
    for (const Face &face : faces)
      if (face.count == 1)
        triangles->InsertNextCell(3, face.ids.data());
    auto hull = vtkSmartPointer<vtkPolyData>::New();
    hull->SetPoints(tetrahedra->GetPoints());
    hull->SetPolys(triangles);
    return hull;
  }

  void CalculateOrientedMinimumBoundingBox(vtkPolyData *hull, double &volume, double &surface)
  {
    volume = surface = std::numeric_limits<double>::quiet_NaN();
    const vtkIdType cells = hull->GetNumberOfCells();
    if (cells == 0)
      return;

    // Points inside the hull never set an extreme: only the cells' points are measured.
    std::vector<char> used(static_cast<std::size_t>(hull->GetNumberOfPoints()), 0);
    auto ids = vtkSmartPointer<vtkIdList>::New();
    for (vtkIdType cell = 0; cell < cells; ++cell)
    {
      hull->GetCellPoints(cell, ids);
      for (vtkIdType k = 0; k < ids->GetNumberOfIds(); ++k)
        used[static_cast<std::size_t>(ids->GetId(k))] = 1;
    }
    std::vector<double> points;
    for (vtkIdType i = 0; i < static_cast<vtkIdType>(used.size()); ++i)
      if (used[static_cast<std::size_t>(i)])
      {
        double p[3];
        hull->GetPoint(i, p);
        points.insert(points.end(), p, p + 3);
      }

    double best = std::numeric_limits<double>::max();
    for (vtkIdType cell = 0; cell < cells; ++cell)
    {
      hull->GetCellPoints(cell, ids);
      const vtkIdType corners = ids->GetNumberOfIds();
      if (corners < 2)
        continue;
      for (vtkIdType edge = 0; edge < 3; ++edge)
      {
        double p0[3], p1[3];
        hull->GetPoint(ids->GetId(edge % corners), p0);
        hull->GetPoint(ids->GetId((edge + 1) % corners), p1);

        auto transform = vtkSmartPointer<vtkTransform>::New();
        transform->PostMultiply();
        const double angleX = p0[2] == p1[2] ? 0.0 : std::atan2(p1[2] - p0[2], p0[1] - p1[1]) * DegreesPerRadian;
        transform->RotateX(angleX);
        double q0[3], q1[3];
        transform->TransformPoint(p0, q0);
        transform->TransformPoint(p1, q1);
        const double angleZ = q0[1] == q1[1] ? 0.0 : std::atan2(q0[1] - q1[1], -(q0[0] - q1[0])) * DegreesPerRadian;
        transform->RotateZ(angleZ);

        // The transform's own arithmetic, on its matrix: x' = M00 x + M01 y + M02 z + M03 and so on.
        double m[4][4];
        vtkMatrix4x4::DeepCopy(&m[0][0], transform->GetMatrix());
        double lowest[3], highest[3];
        for (int i = 0; i < 3; ++i)
        {
          lowest[i] = std::numeric_limits<double>::max();
          highest[i] = -std::numeric_limits<double>::max();
        }
        for (std::size_t at = 0; at < points.size(); at += 3)
        {
          const double d[3] = {points[at] - p0[0], points[at + 1] - p0[1], points[at + 2] - p0[2]};
          for (int i = 0; i < 3; ++i)
          {
            const double r = m[i][0] * d[0] + m[i][1] * d[1] + m[i][2] * d[2] + m[i][3];
            lowest[i] = r < lowest[i] ? r : lowest[i];
            highest[i] = r > highest[i] ? r : highest[i];
          }
        }
        const double dx = highest[0] - lowest[0], dy = highest[1] - lowest[1], dz = highest[2] - lowest[2];
        const double boxVolume = dx * dy * dz;
        if (best > boxVolume)
        {
          best = boxVolume;
          surface = 2 * (dx * dy + dx * dz + dy * dz);
        }
      }
    }
    volume = best;
  }
} // namespace vexo
