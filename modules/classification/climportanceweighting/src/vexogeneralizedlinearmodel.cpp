/*
 * Fits a logistic regression in the constructor and evaluates it on further rows.
 * EstimatePermutation first picks linearly independent design columns, a loop of weighted
 * least-squares solves then refines their coefficients until they settle, and the result is spread
 * into m_B with 0 for dropped columns. ExpMu and the matrix form of Predict both start from
 * LinearPredictor and differ only in the function applied to each value.
 */
#include "vexogeneralizedlinearmodel.h"

#include <vnl/algo/vnl_qr.h>
#include <v3p_netlib.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "quolog.h"
#include "vexoexception.h"

namespace vexo
{
  namespace
  {
    /** The machine epsilon of double, 2^-52, and its square root. */
    constexpr double Epsilon = 2.220446049250313e-16;
    constexpr double SqrtEpsilon = 1.4901161193847656e-08;
    // GeneralizedLinearModelConvergenceText spells out 101 as well, so the two must change
    // together.
    constexpr unsigned int MaximumPasses = 101;

    /** Element (i, j) of the design matrix, whose column 0 is 1 when the constant is added. */
    double Augmented(const vnl_matrix<double> &x, unsigned int i, unsigned int j, bool constant)
    {
      if (constant)
        return j == 0 ? 1.0 : x(i, j - 1);
      return x(i, j);
    }
  } // namespace

  double DistSimpleBinominal::SqrtVariance(double mu) { return std::sqrt(1 - mu) * std::sqrt(mu); }

  double DistSimpleBinominal::Devariation(double a, double b) { return 2 * ((1 - b) * std::log(1 - b) / (1 - a) + b * std::log(b) / a); }

  // Keeps the starting mean off 0 and 1, where Link would be infinite: a response of 1 starts at
  // 0.75, a response of 0 at 0.25.
  double DistSimpleBinominal::Init(double y) { return (y + 0.5) * 0.5; }

  LogItLinking::LogItLinking() : m_LowerBound(std::log(Epsilon)), m_UpperBound(-std::log(Epsilon)) {}

  double LogItLinking::Link(double mu) { return std::log(mu / (1 - mu)); }

  double LogItLinking::DLink(double mu) { return 1 / ((1 - mu) * mu); }

  double LogItLinking::Clamp(double eta) const { return eta < m_LowerBound ? m_LowerBound : eta > m_UpperBound ? m_UpperBound : eta; }

  double LogItLinking::InverseLink(double eta)
  {
    // At the upper bound exp(-eta) is 2^-52, still large enough to leave mu below 1, so DLink(mu)
    // stays finite on the next pass.
    const double mu = 1 / (1 + std::exp(-this->Clamp(eta)));
    return std::min(std::max(mu, 0.0), 1.0);
  }

  GeneralizedLinearModel::GeneralizedLinearModel(const vnl_matrix<double> &x, const vnl_vector<double> &y, bool addConstantColumn)
    : m_AddConstantColumn(addConstantColumn)
  {
    const unsigned int rows = x.rows();
    if (rows == 0)
      vexoThrow() << GeneralizedLinearModelNoRowsText;
    if (y.size() != rows)
      vexoThrow() << GeneralizedLinearModelResponseText << rows << ", responses " << y.size();

    this->EstimatePermutation(x);
    const unsigned int width = x.cols() + (addConstantColumn ? 1 : 0);
    const unsigned int rank = m_Permutation.size();
    m_B.set_size(width);
    m_B.fill(0.0);
    // Reached without the constant when x has no columns or is all zero; the coefficients stay 0
    // and Predict gives 0.5.
    if (rank == 0)
      return;

    vnl_matrix<double> a(rows, rank);
    for (unsigned int i = 0; i < rows; ++i)
      for (unsigned int k = 0; k < rank; ++k)
        a(i, k) = Augmented(x, i, m_Permutation[k], addConstantColumn);

    DistSimpleBinominal binomial;
    LogItLinking logit;
    AbstractDistribution &distribution = binomial;
    AbstractLinkingFunction &link = logit;
    vnl_vector<double> mu(rows), eta(rows), z(rows);
    for (unsigned int i = 0; i < rows; ++i)
    {
      mu[i] = distribution.Init(y[i]);
      eta[i] = link.Link(mu[i]);
    }

    vnl_vector<double> b(rank, 0.0);
    vnl_matrix<double> weighted(rows, rank);
    for (unsigned int pass = 1;; ++pass)
    {
      const vnl_vector<double> previous = b;
      for (unsigned int i = 0; i < rows; ++i)
      {
        const double d = logit.DLink(mu[i]);
        // Equals sqrt(mu (1 - mu)) and scales both sides of the row. For y = 1 on the first pass,
        // mu = 0.75, d = 5.33 and eta = ln 3 = 1.10, so w = 0.433 and z = 0.433 x (0.25 x 5.33 +
        // 1.10) = 1.05.
        const double w = 1 / (binomial.SqrtVariance(mu[i]) * std::abs(d));
        z[i] = w * ((y[i] - mu[i]) * d + eta[i]);
        for (unsigned int k = 0; k < rank; ++k)
          weighted(i, k) = w * a(i, k);
      }
      b = vnl_qr<double>(weighted).solve(z);
      eta = a * b;
      for (unsigned int i = 0; i < rows; ++i)
        mu[i] = logit.InverseLink(eta[i]);

      // The change is relative to the previous value; SqrtEpsilon floors that scale so that a
      // coefficient at 0 need not be matched exactly.
      bool moved = false;
      for (unsigned int k = 0; k < rank; ++k)
        moved = moved || std::abs(b[k] - previous[k]) > 1e-6 * std::max(std::abs(previous[k]), SqrtEpsilon);
      if (!moved)
        break;
      // The last coefficients are kept; the caller gets a log warning, not an exception.
      if (pass == MaximumPasses)
      {
        quolog::PseudoStream(quolog::Warn, __FILE__, __LINE__, "vexo::GeneralizedLinearModel") << GeneralizedLinearModelConvergenceText;
        break;
      }
    }
    // Undoes the pivoting: with m_Permutation {2, 0}, b[0] goes to m_B[2], b[1] to m_B[0], and
    // m_B[1] stays 0.
    for (unsigned int k = 0; k < rank; ++k)
      m_B[m_Permutation[k]] = b[k];
  }

  void GeneralizedLinearModel::EstimatePermutation(const vnl_matrix<double> &x)
  {
    const unsigned int rows = x.rows();
    const unsigned int width = x.cols() + (m_AddConstantColumn ? 1 : 0);
    m_Permutation.set_size(0);
    if (width == 0)
      return;
    // LINPACK works on a column-major copy and chooses the pivot columns by their remaining norm.
    std::vector<double> columns(static_cast<std::size_t>(rows) * width);
    for (unsigned int j = 0; j < width; ++j)
      for (unsigned int i = 0; i < rows; ++i)
        columns[static_cast<std::size_t>(j) * rows + i] = Augmented(x, i, j, m_AddConstantColumn);
    // A 0 leaves the column free for pivoting; dqrdc overwrites the entries with 1-based column
    // numbers.
    std::vector<v3p_netlib_integer> pivots(width, 0);
    std::vector<double> qraux(width), work(width);
    const v3p_netlib_integer leading = rows, n = rows, p = width, job = 1;
    v3p_netlib_dqrdc_(columns.data(), &leading, &n, &p, qraux.data(), pivots.data(), work.data(), &job);

    // Pivoting puts the largest diagonal element of R first, so it sets the scale. With 100 rows,
    // 3 columns and a first element of 10, elements up to 10 x 100 x 2^-52 = 2.2e-13 count as 0.
    const double tolerance = std::abs(columns[0]) * std::max(rows, width) * Epsilon;
    unsigned int rank = 0;
    for (unsigned int j = 0; j < std::min(rows, width); ++j)
      rank += std::abs(columns[static_cast<std::size_t>(j) * rows + j]) > tolerance;
    m_Permutation.set_size(rank);
    for (unsigned int k = 0; k < rank; ++k)
      m_Permutation[k] = static_cast<unsigned int>(pivots[k] - 1);
  }

  vnl_vector<double> GeneralizedLinearModel::LinearPredictor(const vnl_matrix<double> &x) const
  {
    // m_B includes the intercept, x does not: 3 coefficients with the constant call for 2 columns.
    const unsigned int columns = m_B.size() - (m_AddConstantColumn ? 1 : 0);
    if (x.cols() != columns)
      vexoThrow() << GeneralizedLinearModelWidthText << columns << ", not " << x.cols();
    vnl_vector<double> eta(x.rows());
    for (unsigned int i = 0; i < x.rows(); ++i)
    {
      double sum = 0.0;
      for (unsigned int j = 0; j < m_B.size(); ++j)
        sum += Augmented(x, i, j, m_AddConstantColumn) * m_B[j];
      eta[i] = sum;
    }
    return eta;
  }

  vnl_vector<double> GeneralizedLinearModel::ExpMu(const vnl_matrix<double> &x) const
  {
    const LogItLinking link;
    // For eta = ln 3 the result is 1/3; the clamp keeps it between 2^-52 and 2^52.
    vnl_vector<double> result = this->LinearPredictor(x);
    for (double &value : result)
      value = std::exp(-link.Clamp(value));
    return result;
  }

  vnl_vector<double> GeneralizedLinearModel::Predict(const vnl_matrix<double> &x) const
  {
    LogItLinking link;
    vnl_vector<double> result = this->LinearPredictor(x);
    for (double &value : result)
      value = link.InverseLink(value);
    return result;
  }

  double GeneralizedLinearModel::Predict(const vnl_vector<double> &x) const
  {
    vnl_matrix<double> row(1, x.size());
    row.set_row(0, x);
    return this->Predict(row)[0];
  }
} // namespace vexo
