#ifndef matrixfirsteigenvalue_h
#define matrixfirsteigenvalue_h

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <itkSymmetricSecondRankTensor.h>

namespace vexo
{
  /** Eigenvalues of the symmetric 2x2 matrix ((xx, xy), (xy, yy)), ascending. */
  inline void SymmetricEigenvalues2x2(double xx, double xy, double yy, double eigenvalues[2])
  {
    if (std::isnan(xx) || std::isnan(xy) || std::isnan(yy))
    {
      eigenvalues[0] = eigenvalues[1] = std::nan("");
      return;
    }
    const double mean = 0.5 * (xx + yy);
    // hypot keeps the radius finite where the squares would overflow.
    const double radius = std::hypot(0.5 * (xx - yy), xy);
    eigenvalues[0] = mean - radius;
    eigenvalues[1] = mean + radius;
  }

  /** Eigenvalues of the symmetric 3x3 matrix with upper triangle (xx, xy, xz, yy, yz, zz), ascending.
   *
   * Closed form without iteration, accurate also for repeated eigenvalues: the trigonometric solution
   * of the characteristic cubic (acos argument clamped to [-1, 1]) picks the eigenvalue that lies apart
   * from the other two; its eigenvector comes from cross products of the rows of A - lambda I, and the
   * other two eigenvalues from the 2x2 matrix that A leaves on the orthogonal complement. The cubic
   * alone would split a (nearly) double eigenvalue only to about 1e-8 relative. A diagonal matrix is
   * answered directly; a NaN component gives NaN eigenvalues.
   */
  inline void SymmetricEigenvalues3x3(
    double xx, double xy, double xz, double yy, double yz, double zz, double eigenvalues[3])
  {
    if (std::isnan(xx) || std::isnan(xy) || std::isnan(xz) || std::isnan(yy) || std::isnan(yz) || std::isnan(zz))
    {
      eigenvalues[0] = eigenvalues[1] = eigenvalues[2] = std::nan("");
      return;
    }
    if (xy == 0.0 && xz == 0.0 && yz == 0.0)
    {
      eigenvalues[0] = xx;
      eigenvalues[1] = yy;
      eigenvalues[2] = zz;
      std::sort(eigenvalues, eigenvalues + 3);
      return;
    }

    // Shift by the mean eigenvalue and scale to unit size: no overflow in the squares and cubes below.
    const double q0 = (xx + yy + zz) / 3.0;
    double b00 = xx - q0, b11 = yy - q0, b22 = zz - q0, b01 = xy, b02 = xz, b12 = yz;
    const double scale = std::max({std::abs(b00), std::abs(b11), std::abs(b22), std::abs(b01), std::abs(b02), std::abs(b12)});
    if (!std::isfinite(scale))
    {
      eigenvalues[0] = eigenvalues[1] = eigenvalues[2] = std::nan("");
      return;
    }
    const double inv = 1.0 / scale;
    b00 *= inv, b11 *= inv, b22 *= inv, b01 *= inv, b02 *= inv, b12 *= inv;

    const double p = std::sqrt((b00 * b00 + b11 * b11 + b22 * b22 + 2.0 * (b01 * b01 + b02 * b02 + b12 * b12)) / 6.0);
    const double det = b00 * (b11 * b22 - b12 * b12) - b01 * (b01 * b22 - b12 * b02) + b02 * (b01 * b12 - b11 * b02);
    double halfDet = 0.5 * det / (p * p * p);
    halfDet = std::min(1.0, std::max(-1.0, halfDet));
    const double angle = std::acos(halfDet) / 3.0;
    constexpr double twoThirdsPi = 2.0943951023931954923;
    // With halfDet >= 0 the largest root lies apart from the other two, otherwise the smallest.
    const double apart = halfDet >= 0.0 ? 2.0 * p * std::cos(angle) : 2.0 * p * std::cos(angle + twoThirdsPi);

    // Eigenvector of the separate root: the longest cross product of two rows of B - apart I.
    const double r0[3] = {b00 - apart, b01, b02};
    const double r1[3] = {b01, b11 - apart, b12};
    const double r2[3] = {b02, b12, b22 - apart};
    auto cross = [](const double* a, const double* b, double* out) {
      out[0] = a[1] * b[2] - a[2] * b[1];
      out[1] = a[2] * b[0] - a[0] * b[2];
      out[2] = a[0] * b[1] - a[1] * b[0];
    };
    double c[3][3];
    cross(r0, r1, c[0]);
    cross(r0, r2, c[1]);
    cross(r1, r2, c[2]);
    int best = 0;
    double bestNorm = -1.0;
    for (int i = 0; i < 3; ++i)
    {
      const double n = c[i][0] * c[i][0] + c[i][1] * c[i][1] + c[i][2] * c[i][2];
      if (n > bestNorm)
      {
        bestNorm = n;
        best = i;
      }
    }
    const double vn = 1.0 / std::sqrt(bestNorm);
    const double v[3] = {c[best][0] * vn, c[best][1] * vn, c[best][2] * vn};

    // Orthonormal basis (u, w) of the complement of v.
    double u[3];
    if (std::abs(v[0]) > std::abs(v[1]))
    {
      const double n = 1.0 / std::sqrt(v[0] * v[0] + v[2] * v[2]);
      u[0] = -v[2] * n, u[1] = 0.0, u[2] = v[0] * n;
    }
    else
    {
      const double n = 1.0 / std::sqrt(v[1] * v[1] + v[2] * v[2]);
      u[0] = 0.0, u[1] = v[2] * n, u[2] = -v[1] * n;
    }
    double w[3];
    cross(v, u, w);

    auto times = [&](const double* x, double* out) {
      out[0] = b00 * x[0] + b01 * x[1] + b02 * x[2];
      out[1] = b01 * x[0] + b11 * x[1] + b12 * x[2];
      out[2] = b02 * x[0] + b12 * x[1] + b22 * x[2];
    };
    auto dot = [](const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    double bv[3], bu[3], bw[3];
    times(v, bv);
    times(u, bu);
    times(w, bw);
    double pair[2];
    SymmetricEigenvalues2x2(dot(u, bu), dot(u, bw), dot(w, bw), pair);

    eigenvalues[0] = dot(v, bv) * scale + q0;
    eigenvalues[1] = pair[0] * scale + q0;
    eigenvalues[2] = pair[1] * scale + q0;
    std::sort(eigenvalues, eigenvalues + 3);
  }
} // namespace vexo

namespace Functor
{
  /** Pixel functor: one eigenvalue of a Hessian tensor, counted from the smallest (signed order).
   *
   * Tensors whose components all lie within +-0.01 count as flat and give 0. EigenvalueIndex is set
   * by the user before the filter runs; an index past the last eigenvalue returns the smallest.
   */
  template <class TInput, class TOutput>
  class MatrixFirstEigenvalue
  {
  public:
    MatrixFirstEigenvalue() = default;
    virtual ~MatrixFirstEigenvalue() = default;

    static constexpr double FlatThreshold = 0.01;

    bool operator==(const MatrixFirstEigenvalue& other) const { return EigenvalueIndex == other.EigenvalueIndex; }
    bool operator!=(const MatrixFirstEigenvalue& other) const { return !(*this == other); }

    TOutput operator()(const TInput& tensor) const
    {
      constexpr unsigned int components = TInput::Length;
      bool flat = true;
      for (unsigned int i = 0; i < components; ++i)
      {
        // A NaN component is not below the threshold, so such a tensor yields NaN eigenvalues.
        if (!(std::abs(static_cast<double>(tensor[i])) < FlatThreshold))
        {
          flat = false;
          break;
        }
      }
      if (flat)
      {
        return static_cast<TOutput>(0.0);
      }

      if constexpr (components == 3)
      {
        double eigenvalues[2];
        vexo::SymmetricEigenvalues2x2(tensor[0], tensor[1], tensor[2], eigenvalues);
        return static_cast<TOutput>(EigenvalueIndex < 2 ? eigenvalues[EigenvalueIndex] : eigenvalues[0]);
      }
      else
      {
        static_assert(components == 6, "MatrixFirstEigenvalue handles 2-D and 3-D tensors");
        double eigenvalues[3];
        vexo::SymmetricEigenvalues3x3(tensor[0], tensor[1], tensor[2], tensor[3], tensor[4], tensor[5], eigenvalues);
        return static_cast<TOutput>(EigenvalueIndex < 3 ? eigenvalues[EigenvalueIndex] : eigenvalues[0]);
      }
    }

    // Zero-initialised: a functor whose index was never written still returns a defined eigenvalue.
    std::uint32_t EigenvalueIndex = 0;
  };
} // namespace Functor

#endif
