#include "vexoenclosingshapes.h"

#include <itkMultiThreaderBase.h>

#include <vtkIdList.h>
#include <vtkMatrix4x4.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
#include <vector>

namespace vexo
{
  namespace
  {
    constexpr double FourPi = 12.566370614359172;
    constexpr double DegreesPerRadian = 57.29577951308232;
    constexpr int EllipsoidSeriesTerms = 20;
    // Hull cells per work unit of the oriented box.
    constexpr std::size_t BoxCellBlock = 32;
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

  void CalculateMinimumVolumeEnclosingEllipsoid(vtkPolyData *mesh,
                                                double &volume,
                                                double &surface,
                                                double tolerance,
                                                vtkPolyData *hull)
  {
    std::cout << EnclosingEllipsoidStartText << std::endl;

    const vtkIdType count = mesh->GetNumberOfPoints();
    if (count == 0)
    {
      volume = surface = std::numeric_limits<double>::quiet_NaN();
      return;
    }
    // q = (p, 1) per point, four doubles each.
    std::vector<double> points(static_cast<std::size_t>(4 * count), 1.0);
    for (vtkIdType i = 0; i < count; ++i)
      mesh->GetPoint(i, &points[static_cast<std::size_t>(4 * i)]);
    const auto point = [&](vtkIdType i) { return &points[static_cast<std::size_t>(4 * i)]; };

    // The points searched for the largest M, in ascending order: q^T X^-1 q is a strictly convex
    // function of the point, so over the points it peaks at a corner of their hull.
    std::vector<vtkIdType> candidates;
    if (hull != nullptr && hull->GetNumberOfCells() > 0)
    {
      std::vector<char> corner(static_cast<std::size_t>(count), 0);
      auto ids = vtkSmartPointer<vtkIdList>::New();
      for (vtkIdType cell = 0; cell < hull->GetNumberOfCells(); ++cell)
      {
        hull->GetCellPoints(cell, ids);
        for (vtkIdType k = 0; k < ids->GetNumberOfIds(); ++k)
          if (ids->GetId(k) >= 0 && ids->GetId(k) < count)
            corner[static_cast<std::size_t>(ids->GetId(k))] = 1;
      }
      for (vtkIdType i = 0; i < count; ++i)
        if (corner[static_cast<std::size_t>(i)])
          candidates.push_back(i);
    }
    else
    {
      candidates.resize(static_cast<std::size_t>(count));
      for (vtkIdType i = 0; i < count; ++i)
        candidates[static_cast<std::size_t>(i)] = i;
    }

    // X = Q diag(u) Q^T, each element (w q_r) q_k summed point by point in point order. The ten sums
    // of the upper triangle are independent chains: kept in registers, two to a vector where the
    // compiler has vectors, they run side by side. A product by q_3 = 1 is exact and left out.
    std::vector<double> u(static_cast<std::size_t>(count), 1.0 / static_cast<double>(count));
    struct Scatter
    {
#if defined(__GNUC__)
      typedef double Pair __attribute__((vector_size(16)));
      typedef long long Lanes __attribute__((vector_size(16)));
      // (0,0 0,1) (0,2 0,3) (1,1 1,2) (1,3 2,2) (2,3 3,3)
      Pair s01 = {0.0, 0.0}, s23 = {0.0, 0.0}, s45 = {0.0, 0.0}, s67 = {0.0, 0.0}, s89 = {0.0, 0.0};

      void Add(double w, const double *q)
      {
        Pair a, b; // (q0, q1), (q2, 1)
        std::memcpy(&a, q, sizeof a);
        std::memcpy(&b, q + 2, sizeof b);
        const Pair ww = {w, w};
        const Pair w01 = ww * a, w23 = ww * b; // (w q0, w q1), (w q2, w)
        const Pair w0 = __builtin_shuffle(w01, Lanes{0, 0});
        s01 += w0 * a;
        s23 += w0 * b;
        s45 += __builtin_shuffle(w01, Lanes{1, 1}) * __builtin_shuffle(a, b, Lanes{1, 2});
        s67 += __builtin_shuffle(w01, w23, Lanes{1, 2}) * __builtin_shuffle(b, Lanes{1, 0});
        s89 += w23;
      }

      Eigen::Matrix4d Matrix() const
      {
        const double s[10] = {s01[0], s01[1], s23[0], s23[1], s45[0], s45[1], s67[0], s67[1], s89[0], s89[1]};
#else
      double s[10] = {};

      void Add(double w, const double *q)
      {
        int e = 0;
        for (int r = 0; r < 4; ++r)
          for (int k = r; k < 4; ++k)
            s[e++] += w * q[r] * q[k];
      }

      Eigen::Matrix4d Matrix() const
      {
#endif
        Eigen::Matrix4d X;
        int e = 0;
        for (int r = 0; r < 4; ++r)
          for (int k = r; k < 4; ++k)
            X(r, k) = X(k, r) = s[e++];
        return X;
      }
    };
    Scatter scatter;
    for (vtkIdType i = 0; i < count; ++i)
      scatter.Add(u[static_cast<std::size_t>(i)], point(i));

    double error = 1.0;
    // Each step is at least 0 (the largest M is at least d + 1 = 4), so the iteration converges; a
    // singular X makes the error NaN, which ends it as well.
    while (tolerance < error)
    {
      const Eigen::Matrix4d inverse = scatter.Matrix().inverse();

      // The point of the largest q^T X^-1 q, the lowest index on ties.
      vtkIdType largest = 0;
      double m = 0.0;
      bool first = true;
      for (const vtkIdType i : candidates)
      {
        const double *q = point(i);
        double value = 0.0;
        for (int r = 0; r < 4; ++r)
        {
          double row = 0.0;
          for (int k = 0; k < 4; ++k)
            row += inverse(r, k) * q[k];
          value += q[r] * row;
        }
        if (first || value > m)
        {
          m = value;
          largest = i;
          first = false;
        }
      }

      // The new weights, their change and the next pass's X in one sweep; the chosen point apart,
      // so that the sweep tests nothing per point.
      const double step = (m - 3 - 1) / ((m - 1) * 4);
      const double keep = 1 - step;
      double squaredChange = 0.0;
      Scatter next;
      const auto move = [&](vtkIdType i, double moved) {
        double &weight = u[static_cast<std::size_t>(i)];
        squaredChange += (moved - weight) * (moved - weight);
        weight = moved;
        next.Add(moved, point(i));
      };
      for (vtkIdType i = 0; i < largest; ++i)
        move(i, keep * u[static_cast<std::size_t>(i)]);
      move(largest, keep * u[static_cast<std::size_t>(largest)] + step);
      for (vtkIdType i = largest + 1; i < count; ++i)
        move(i, keep * u[static_cast<std::size_t>(i)]);
      scatter = next;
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

    // The candidate edges, cell by cell; each gives its box independently, so blocks of cells run
    // on ITK's threads and the blocks' results are taken in cell order: the first box of the least
    // volume wins, as in one pass.
    struct Cell
    {
      vtkIdType corners;
      double p[3][3];
    };
    std::vector<Cell> cellList(static_cast<std::size_t>(cells));
    for (vtkIdType cell = 0; cell < cells; ++cell)
    {
      hull->GetCellPoints(cell, ids);
      Cell &c = cellList[static_cast<std::size_t>(cell)];
      c.corners = ids->GetNumberOfIds();
      for (vtkIdType k = 0; k < 3 && k < c.corners; ++k)
        hull->GetPoint(ids->GetId(k), c.p[k]);
    }
    struct Best
    {
      double volume = std::numeric_limits<double>::max();
      double surface = std::numeric_limits<double>::quiet_NaN();
    };
    const std::size_t blocks = (cellList.size() + BoxCellBlock - 1) / BoxCellBlock;
    std::vector<Best> blockBest(blocks);
    const auto threader = itk::MultiThreaderBase::New();
    threader->ParallelizeArray(
      0,
      blocks,
      [&](itk::SizeValueType block) {
        Best &best = blockBest[block];
        const std::size_t last = std::min(cellList.size(), (block + 1) * BoxCellBlock);
        for (std::size_t cell = block * BoxCellBlock; cell < last; ++cell)
        {
          const Cell &c = cellList[cell];
          if (c.corners < 2)
            continue;
          for (vtkIdType edge = 0; edge < 3; ++edge)
          {
            const double *p0 = c.p[edge % c.corners];
            const double *p1 = c.p[(edge + 1) % c.corners];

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
            if (best.volume > boxVolume)
            {
              best.volume = boxVolume;
              best.surface = 2 * (dx * dy + dx * dz + dy * dz);
            }
          }
        }
      },
      nullptr);
    double best = std::numeric_limits<double>::max();
    for (const Best &block : blockBest)
      if (best > block.volume)
      {
        best = block.volume;
        surface = block.surface;
      }
    volume = best;
  }
} // namespace vexo
