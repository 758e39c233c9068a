#ifndef VEXOGENERALIZEDLINEARMODEL_H
#define VEXOGENERALIZEDLINEARMODEL_H

#include <vnl/vnl_matrix.h>
#include <vnl/vnl_vector.h>

namespace vexo
{
  /** Texts of the model's errors and warnings. */
  constexpr const char *GeneralizedLinearModelNoRowsText = "GeneralizedLinearModel: no samples to fit";
  constexpr const char *GeneralizedLinearModelResponseText = "GeneralizedLinearModel: one response per row is needed; rows ";
  constexpr const char *GeneralizedLinearModelWidthText = "GeneralizedLinearModel: the model was fitted on columns ";
  constexpr const char *GeneralizedLinearModelConvergenceText = "GeneralizedLinearModel: the coefficients still move after 101 passes";

  /** A distribution of the responses of a generalized linear model. */
  class AbstractDistribution
  {
  public:
    virtual ~AbstractDistribution() = default;
    virtual double SqrtVariance(double mu) = 0;
    virtual double Devariation(double a, double b) = 0;
    virtual double Init(double y) = 0;
  };

  /** The binomial distribution of a response between 0 and 1. */
  class DistSimpleBinominal : public AbstractDistribution
  {
  public:
    /** sqrt(1 - mu) * sqrt(mu) */
    double SqrtVariance(double mu) override;
    /** 2 ((1 - b) ln(1 - b) / (1 - a) + b ln(b) / a) */
    double Devariation(double a, double b) override;
    /** (y + 0.5) / 2 */
    double Init(double y) override;
  };

  /** The link between the mean response and the linear predictor. */
  class AbstractLinkingFunction
  {
  public:
    virtual ~AbstractLinkingFunction() = default;
    virtual double Link(double mu) = 0;
    virtual double DLink(double mu) = 0;
    virtual double InverseLink(double eta) = 0;
  };

  /** The logit link; its inverse clamps the linear predictor to [ln(2^-52), -ln(2^-52)] so that the
   *  probability never reaches 0 or 1. */
  class LogItLinking : public AbstractLinkingFunction
  {
  public:
    LogItLinking();
    double Link(double mu) override;
    double DLink(double mu) override;
    double InverseLink(double eta) override;
    /** eta within the link's bounds. */
    double Clamp(double eta) const;

  private:
    double m_LowerBound;
    double m_UpperBound;
  };

  /** Logistic regression: a generalized linear model with binomial responses and the logit link,
   *  fitted by iteratively reweighted least squares when it is constructed. Collinear columns are
   *  dropped first by a pivoted QR decomposition; their coefficients are 0. */
  class GeneralizedLinearModel
  {
  public:
    /** Fits the responses `y` (1 for the first class, 0 for the second) to the rows of `x`, with a
     *  leading column of 1 when `addConstantColumn`. Throws vexo::Exception without rows or with a
     *  response count other than the row count. */
    GeneralizedLinearModel(const vnl_matrix<double> &x, const vnl_vector<double> &y, bool addConstantColumn = true);
    /** Copies; a model moved from keeps its fit, as a move copies too. */
    GeneralizedLinearModel(const GeneralizedLinearModel &) = default;
    GeneralizedLinearModel &operator=(const GeneralizedLinearModel &) = default;

    /** One coefficient per column of the design matrix (the constant first when added). */
    vnl_vector<double> B() const { return m_B; }
    /** exp(-eta) per row, eta clamped to the link's bounds: the fitted odds of the second class
     *  against the first. */
    vnl_vector<double> ExpMu(const vnl_matrix<double> &x) const;
    /** The fitted probability of the first class per row. */
    vnl_vector<double> Predict(const vnl_matrix<double> &x) const;
    double Predict(const vnl_vector<double> &x) const;

  private:
    /** Chooses the columns of the design matrix that the fit uses. */
    void EstimatePermutation(const vnl_matrix<double> &x);
    /** The linear predictor of each row; throws vexo::Exception for another column count. */
    vnl_vector<double> LinearPredictor(const vnl_matrix<double> &x) const;

    vnl_vector<unsigned int> m_Permutation;
    vnl_vector<double> m_B;
    bool m_AddConstantColumn;
  };
} // namespace vexo

#endif
