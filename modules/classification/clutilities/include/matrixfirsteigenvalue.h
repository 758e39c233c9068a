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
  /** Where the plain closed form of SymmetricEigenvalues3x3ClosedForm gives way to the robust routine:
   * it answers only while 1 - |r| >= this, r = det(B) / 2 for B = (A - mean eigenvalue) / p, the
   * cosine of three times the angle of the trigonometric solution. As |r| nears 1 two eigenvalues
   * meet and rounding in r moves them by about p * 1e-16 / sqrt(1 - |r|); at this cut that is below
   * 3e-14 of the tensor's largest component, inside the 1e-13 the robust routine keeps. Random
   * tensors reach past the cut about once in a thousand. */
  constexpr double ClosedFormSeparation = 1e-3;

  /** Eigenvalues, ascending, of the symmetric 3x3 matrix with upper triangle (xx, xy, xz, yy, yz, zz)
   * by the plain trigonometric closed form. Returns false, leaving `eigenvalues` alone, where that form
   * is not accurate enough and SymmetricEigenvalues3x3 must answer: (nearly) repeated eigenvalues (see
   * ClosedFormSeparation), a diagonal matrix (answered exactly there), a spread whose squares leave
   * the normal range of double, and any NaN or infinite component. */
  inline bool SymmetricEigenvalues3x3ClosedForm(
    double xx, double xy, double xz, double yy, double yz, double zz, double eigenvalues[3])
  {
    if (xy == 0.0 && xz == 0.0 && yz == 0.0)
      return false;
    const double q = (xx + yy + zz) / 3.0;
    const double a = xx - q, b = yy - q, c = zz - q;
    const double p2 = (a * a + b * b + c * c + 2.0 * (xy * xy + xz * xz + yz * yz)) / 6.0;
    // Also false for NaN.
    if (!(p2 > 1e-280 && p2 < 1e280))
      return false;
    const double p = std::sqrt(p2);
    const double inv = 1.0 / p;
    const double b00 = a * inv, b11 = b * inv, b22 = c * inv, b01 = xy * inv, b02 = xz * inv, b12 = yz * inv;
    const double r = 0.5 * (b00 * (b11 * b22 - b12 * b12) - b01 * (b01 * b22 - b12 * b02) + b02 * (b01 * b12 - b11 * b02));
    if (!(std::abs(r) <= 1.0 - ClosedFormSeparation))
      return false;
    const double angle = std::acos(r) / 3.0;
    constexpr double twoThirdsPi = 2.0943951023931954923;
    const double largest = q + 2.0 * p * std::cos(angle);
    const double smallest = q + 2.0 * p * std::cos(angle + twoThirdsPi);
    eigenvalues[0] = smallest;
    eigenvalues[1] = 3.0 * q - largest - smallest;
    eigenvalues[2] = largest;
    return true;
  }

  /** A Hessian whose components all lie within +- this counts as flat. */
  constexpr double FlatHessianThreshold = 0.01;

  /** Eigenvalues, ascending, of a Hessian given by its upper triangle in the tensor's order
   * (xx, xy, yy in 2-D; xx, xy, xz, yy, yz, zz in 3-D), as the voxel features take them: a flat
   * tensor gives zeros, a NaN component NaNs. In 3-D the plain closed form answers where it is
   * accurate, SymmetricEigenvalues3x3 elsewhere. */
  template <unsigned int VComponents>
  inline void HessianEigenvalues(const double (&c)[VComponents], double (&eigenvalues)[VComponents == 3 ? 2 : 3])
  {
    static_assert(VComponents == 3 || VComponents == 6, "Hessian eigenvalues are taken in 2-D and 3-D");
    bool flat = true;
    for (unsigned int i = 0; i < VComponents; ++i)
    {
      // A NaN component is not below the threshold, so such a tensor yields NaN eigenvalues.
      flat = flat && std::abs(c[i]) < FlatHessianThreshold;
    }
    if (flat)
    {
      for (double& e : eigenvalues)
        e = 0.0;
      return;
    }
    if constexpr (VComponents == 3)
    {
      SymmetricEigenvalues2x2(c[0], c[1], c[2], eigenvalues);
    }
    else if (!SymmetricEigenvalues3x3ClosedForm(c[0], c[1], c[2], c[3], c[4], c[5], eigenvalues))
    {
      SymmetricEigenvalues3x3(c[0], c[1], c[2], c[3], c[4], c[5], eigenvalues);
    }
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

    static constexpr double FlatThreshold = vexo::FlatHessianThreshold;

    bool operator==(const MatrixFirstEigenvalue& other) const { return EigenvalueIndex == other.EigenvalueIndex; }
    bool operator!=(const MatrixFirstEigenvalue& other) const { return !(*this == other); }

    TOutput operator()(const TInput& tensor) const
    {
      constexpr unsigned int components = TInput::Length;
      static_assert(components == 3 || components == 6, "MatrixFirstEigenvalue handles 2-D and 3-D tensors");
      constexpr unsigned int count = components == 3 ? 2 : 3;
      double c[components];
      for (unsigned int i = 0; i < components; ++i)
      {
        c[i] = static_cast<double>(tensor[i]);
      }
      double eigenvalues[count];
      vexo::HessianEigenvalues(c, eigenvalues);
      return static_cast<TOutput>(EigenvalueIndex < count ? eigenvalues[EigenvalueIndex] : eigenvalues[0]);
    }

    // Zero-initialised: a functor whose index was never written still returns a defined eigenvalue.
    std::uint32_t EigenvalueIndex = 0;
  };
} // namespace Functor

#endif
