/*
 * Fits generalized linear models to small samples and compares coefficients, odds and
 * probabilities with values obtained independently of the model. The larger sample comes from a
 * formula and is checked against a plain Newton fit; the eight fixed samples at the top serve the
 * tests of degenerate columns, extreme rows and refused input. Where a constant column is asked
 * for, B() holds the intercept first, followed by one coefficient for each feature column. Log
 * output is captured around the fit, because a fit without a finite optimum shows itself by a
 * warning and not by an exception.
 */
#include "vexogeneralizedlinearmodel.h"
#include "vexoexception.h"

#include <vnl/algo/vnl_qr.h>

#include <gtest/gtest.h>
#include <quolog.h>

#include <cmath>

namespace
{
  /** 40 samples of two features whose classes overlap: the response follows x1 + x2 / 2 and a
   *  term the features do not see. */
  void OverlappingSamples(vnl_matrix<double> &x, vnl_vector<double> &y)
  {
    // The overlap matters: separable classes have no finite maximum-likelihood fit, so there would
    // be nothing to compare and the fit would warn. Row 0 is (0, 1) with the sum 0.5, hence
    // response 1.
    const unsigned int n = 40;
    x.set_size(n, 2);
    y.set_size(n);
    for (unsigned int i = 0; i < n; ++i)
    {
      x(i, 0) = std::sin(double(i));
      x(i, 1) = std::cos(1.7 * i);
      y[i] = x(i, 0) + 0.5 * x(i, 1) + 0.6 * std::sin(3.1 * i) > 0 ? 1.0 : 0.0;
    }
  }

  /** The maximum-likelihood logistic fit by Newton's method on the full design matrix (constant
   *  first): b += (A' W A)^-1 A' (y - p), until the step vanishes. */
  vnl_vector<double> NewtonFit(const vnl_matrix<double> &x, const vnl_vector<double> &y)
  {
    const unsigned int n = x.rows(), p = x.cols() + 1;
    vnl_matrix<double> a(n, p);
    for (unsigned int i = 0; i < n; ++i)
    {
      a(i, 0) = 1;
      for (unsigned int j = 1; j < p; ++j)
        a(i, j) = x(i, j - 1);
    }
    vnl_vector<double> b(p, 0.0);
    for (int iteration = 0; iteration < 100; ++iteration)
    {
      // Both sums start from zero in each round, since the probabilities and weights depend on the
      // current b. In the first round b is 0, so each probability is 0.5 and each weight 0.25.
      vnl_matrix<double> hessian(p, p, 0.0);
      vnl_vector<double> gradient(p, 0.0);
      for (unsigned int i = 0; i < n; ++i)
      {
        const double probability = 1 / (1 + std::exp(-dot_product(a.get_row(i), b)));
        for (unsigned int j = 0; j < p; ++j)
        {
          gradient[j] += a(i, j) * (y[i] - probability);
          for (unsigned int k = 0; k < p; ++k)
            hessian(j, k) += a(i, j) * a(i, k) * probability * (1 - probability);
        }
      }
      // Solving the system avoids forming the inverse. It needs independent columns and
      // probabilities away from 0 and 1, otherwise the matrix is singular.
      const vnl_vector<double> step = vnl_qr<double>(hessian).solve(gradient);
      b += step;
      // Rounding may keep the step above this bound; the limit of 100 rounds then ends the loop.
      if (step.inf_norm() < 1e-15)
        break;
    }
    return b;
  }

  // Each inner vector becomes one column. The first one sets the row count, so there must be at
  // least one, and the others must have the same length.
  vnl_matrix<double> Columns(const std::vector<std::vector<double>> &columns)
  {
    vnl_matrix<double> x(columns[0].size(), columns.size());
    for (unsigned int j = 0; j < columns.size(); ++j)
      for (unsigned int i = 0; i < columns[j].size(); ++i)
        x(i, j) = columns[j][i];
    return x;
  }

  // The classes overlap here too: 0.1 has response 1 while 0.2 and 0.7 have response 0, so the fit
  // stays finite.
  const std::vector<double> Feature = {0.1, 0.9, -0.4, 1.3, 0.2, -1.1, 0.7, 0.5};
  const vnl_vector<double> Responses(std::vector<double>{1, 1, 0, 1, 0, 0, 0, 1}.data(), 8);
} // namespace

TEST(GeneralizedLinearModel, AgreesWithAnIndependentNewtonFit)
{
  vnl_matrix<double> x;
  vnl_vector<double> y;
  OverlappingSamples(x, y);
  quolog::ScopedCapture log;
  const vexo::GeneralizedLinearModel model(x, y, true);
  EXPECT_TRUE(log.Messages().empty());
  const vnl_vector<double> expected = NewtonFit(x, y);
  const vnl_vector<double> b = model.B();
  ASSERT_EQ(b.size(), 3u);
  for (unsigned int j = 0; j < 3; ++j)
    EXPECT_NEAR(b[j], expected[j], 1e-8) << j;

  // ExpMu is exp(-eta) of each row; Predict the probability 1 / (1 + exp(-eta)).
  const vnl_vector<double> odds = model.ExpMu(x);
  const vnl_vector<double> probabilities = model.Predict(x);
  for (unsigned int i = 0; i < x.rows(); ++i)
  {
    const double eta = b[0] + b[1] * x(i, 0) + b[2] * x(i, 1);
    // The tolerance is relative, because exp(-eta) varies in magnitude from row to row.
    EXPECT_NEAR(odds[i], std::exp(-eta), 1e-12 * std::exp(-eta));
    EXPECT_NEAR(probabilities[i], 1 / (1 + std::exp(-eta)), 1e-15);
    // The overload for a single row must agree exactly with the one for a matrix, hence no
    // tolerance.
    EXPECT_EQ(model.Predict(x.get_row(i)), probabilities[i]);
  }

  // A copy gives the same outputs.
  const vexo::GeneralizedLinearModel copy = model;
  EXPECT_EQ(copy.B(), b);
  EXPECT_EQ(copy.ExpMu(x), odds);

  // Without the constant column there is one coefficient per feature.
  EXPECT_EQ(vexo::GeneralizedLinearModel(x, y, false).B().size(), 2u);
}

TEST(GeneralizedLinearModel, CollinearAndZeroColumnsGetCoefficientZero)
{
  const vnl_matrix<double> single = Columns({Feature});
  const vnl_vector<double> reference = vexo::GeneralizedLinearModel(single, Responses, true).B();

  // A copy of the feature: of equal norms, the lower column is kept.
  const vnl_vector<double> copied = vexo::GeneralizedLinearModel(Columns({Feature, Feature}), Responses, true).B();
  EXPECT_NEAR(copied[0], reference[0], 1e-12);
  EXPECT_NEAR(copied[1], reference[1], 1e-12);
  // Exactly 0, not merely near it: the dropped column takes no part in the fit.
  EXPECT_EQ(copied[2], 0.0);

  // A zero column is never chosen.
  const vnl_vector<double> zero = vexo::GeneralizedLinearModel(Columns({std::vector<double>(8, 0.0), Feature}), Responses, true).B();
  // Index 0 is the intercept and 1 the zero column, so the feature's coefficient moves to index 2.
  EXPECT_EQ(zero[1], 0.0);
  EXPECT_NEAR(zero[2], reference[1], 1e-12);

  // A constant feature of 2 has the larger norm: it replaces the constant column with half its
  // coefficient.
  const vnl_vector<double> twos = vexo::GeneralizedLinearModel(Columns({std::vector<double>(8, 2.0), Feature}), Responses, true).B();
  // The norms are sqrt(8 * 4), about 5.66, and sqrt(8), about 2.83.
  EXPECT_EQ(twos[0], 0.0);
  EXPECT_NEAR(twos[1], reference[0] / 2, 1e-12);
  EXPECT_NEAR(twos[2], reference[1], 1e-12);
}

TEST(GeneralizedLinearModel, SeparableClassesWarnAndKeepFiniteOdds)
{
  const vnl_matrix<double> x = Columns({Feature});
  vnl_vector<double> y(8);
  // The features 0.9, 1.3, 0.7 and 0.5 get 1 and the others, at most 0.2, get 0. A cut between 0.2
  // and 0.5 separates them, so the likelihood keeps rising as the slope grows.
  for (unsigned int i = 0; i < 8; ++i)
    y[i] = Feature[i] > 0.3 ? 1.0 : 0.0;
  quolog::ScopedCapture log;
  const vexo::GeneralizedLinearModel model(x, y, true);
  ASSERT_EQ(log.Messages().size(), 1u);
  EXPECT_EQ(log.Messages()[0].level, quolog::Warn);
  EXPECT_EQ(log.Messages()[0].text, vexo::GeneralizedLinearModelConvergenceText);
  for (double odds : model.ExpMu(x))
  {
    EXPECT_TRUE(std::isfinite(odds));
    EXPECT_GT(odds, 0.0);
  }
}

TEST(GeneralizedLinearModel, TheLinkKeepsProbabilitiesInsideZeroAndOne)
{
  vexo::LogItLinking link;
  // The results stop about 2^-52 short of 1 and 0, so that neither the odds nor the logarithm in
  // Link becomes infinite or zero.
  EXPECT_EQ(link.InverseLink(1000), 0.9999999999999998);
  EXPECT_EQ(link.InverseLink(-1000), 2.2204460492503185e-16);
  // Link is the log of the odds: log(0.75 / 0.25) = log(3). Its derivative at 0.5 is 1 / (0.5 *
  // 0.5) = 4.
  EXPECT_DOUBLE_EQ(link.Link(0.75), 1.0986122886681098);
  EXPECT_DOUBLE_EQ(link.DLink(0.5), 4.0);
  vexo::DistSimpleBinominal binomial;
  EXPECT_EQ(binomial.Init(1), 0.75);
  // The comparison is exact, so the expected value is the product of two roots and not the root of
  // the product, which may round differently.
  EXPECT_EQ(binomial.SqrtVariance(0.25), std::sqrt(0.75) * std::sqrt(0.25));

  // exp(-eta) of an extreme row is that of the bounds: 2^52 and 2^-52.
  const vexo::GeneralizedLinearModel model(Columns({Feature}), Responses, true);
  const vnl_matrix<double> extreme = Columns({{1e12, -1e12}});
  const vnl_vector<double> odds = model.ExpMu(extreme);
  const double slope = model.B()[1];
  // The sign of the slope decides which row reaches which bound: with a positive slope the row of
  // 1e12 has the large eta and therefore the small odds.
  EXPECT_NEAR(odds[slope > 0 ? 0 : 1], 2.220446049250313e-16, 1e-13 * 2.220446049250313e-16);
  EXPECT_NEAR(odds[slope > 0 ? 1 : 0], 4503599627370496.0, 1e-13 * 4503599627370496.0);
}

TEST(GeneralizedLinearModel, RefusesMissingRowsResponsesAndColumns)
{
  EXPECT_THROW(vexo::GeneralizedLinearModel(vnl_matrix<double>(0, 2), vnl_vector<double>(0), true), vexo::Exception);
  EXPECT_THROW(vexo::GeneralizedLinearModel(Columns({Feature}), vnl_vector<double>(7, 1.0), true), vexo::Exception);
  const vexo::GeneralizedLinearModel model(Columns({Feature}), Responses, true);
  // The model has two coefficients but one feature. Callers pass features without the constant
  // column, so two columns are one too many.
  EXPECT_THROW(model.ExpMu(vnl_matrix<double>(3, 2, 0.0)), vexo::Exception);
  EXPECT_THROW(model.Predict(vnl_matrix<double>(3, 0)), vexo::Exception);
  EXPECT_THROW(model.Predict(vnl_vector<double>(2, 0.0)), vexo::Exception);
}
