/*
 * Checks how a matrix of co-occurrence counts is turned into a record of 31 texture values, and
 * how several such records are combined into a mean and a deviation. Small count matrices are put
 * straight into a holder, the values are computed from it, and each result is looked up by its
 * reported name through the table of names and member pointers. The expected numbers are worked
 * out by hand from the probabilities, that is, each count divided by the sum of all counts.
 * Matrices without any count and with a single occupied cell fix which values become 0 and which
 * become NaN. For the aggregation, NaN inputs count as 0, and an empty list gives NaN throughout.
 */
#include "vexocooccurencefeaturevalues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
  using vexo::CooccurenceFeatureValues;
  using vexo::CooccurenceMatrixHolder;

  // Serves both as an input value and, in Expected, as the mark for a result that must be NaN.
  const double NaN = std::numeric_limits<double>::quiet_NaN();

  // Writes the counts directly, so the intensity frame 0..1 has no part in where they land. The
  // matrix is square: each row must have as many entries as there are rows, since the inner loop
  // runs to counts.size() as well.
  CooccurenceMatrixHolder Holder(const std::vector<std::vector<double>> &counts)
  {
    CooccurenceMatrixHolder holder(0.0, 1.0, static_cast<int>(counts.size()));
    for (std::size_t i = 0; i < counts.size(); ++i)
      for (std::size_t j = 0; j < counts.size(); ++j)
        holder.matrix(i, j) = counts[i][j];
    return holder;
  }

  // Searches the table of names and member pointers. An unknown name marks the test as failed, so
  // the NaN returned then cannot pass unnoticed as an expected NaN.
  double Field(const CooccurenceFeatureValues &values, const std::string &name)
  {
    for (const auto &entry : vexo::CooccurenceFeatureFields)
      if (name == entry.name)
        return values.*entry.field;
    ADD_FAILURE() << "no value named " << name;
    return NaN;
  }

  struct Expected
  {
    const char *name;
    double value; // NaN: the value must be NaN
  };

  // NaN is unequal to everything, itself included, so it needs its own branch. The other values
  // may differ by 1e-12, which leaves room for rounding in the sums.
  void ExpectValues(const CooccurenceFeatureValues &values, const std::vector<Expected> &expected)
  {
    for (const Expected &e : expected)
    {
      const double actual = Field(values, e.name);
      if (std::isnan(e.value))
        EXPECT_TRUE(std::isnan(actual)) << e.name << " is " << actual;
      else
        EXPECT_NEAR(actual, e.value, 1e-12) << e.name;
    }
  }

  // Entropy in bits, for example H({.6, .4}) = .442 + .529 = .971. Pass probabilities above 0
  // only: for 0 the product 0 x log2(0) is NaN, which is why callers leave empty cells out.
  double H(std::initializer_list<double> probabilities)
  {
    double h = 0;
    for (double p : probabilities)
      h -= p * std::log2(p);
    return h;
  }

  TEST(CooccurenceFeatureValues, ReportingOrderAndNames)
  {
    // ASSERT, because the fixed indices below need the full table.
    ASSERT_EQ(vexo::CooccurenceFeatureFields.size(), 31u);
    EXPECT_STREQ(vexo::CooccurenceFeatureFields.front().name, "Joint Maximum");
    EXPECT_STREQ(vexo::CooccurenceFeatureFields[17].name, "Inverse Variance");
    EXPECT_STREQ(vexo::CooccurenceFeatureFields[25].name, "Row Maximum");
    EXPECT_STREQ(vexo::CooccurenceFeatureFields.back().name, "Second Row-Column Entropy");

    CooccurenceFeatureValues values;
    // Each marker is the field's position counted from 1. RowMaximum is entry 25 of the table,
    // hence 26, and with one entry already in the list it also lands at index 26.
    values.JointMaximum = 1;
    values.RowMaximum = 26;
    values.SecondRowColumnEntropy = 31;
    // The entry already present must stay in front: 1 + 31 gives the 32 expected below.
    vexo::FeatureValueList list = {{"earlier", 0.5}};
    // The prefix is joined to the name as it is, so the separating blank has to be part of it.
    vexo::AppendCooccurenceFeatureValues(values, "C::Mean ", list);
    ASSERT_EQ(list.size(), 32u);
    EXPECT_EQ(list[1], (std::pair<std::string, double>("C::Mean Joint Maximum", 1)));
    EXPECT_EQ(list[26], (std::pair<std::string, double>("C::Mean Row Maximum", 26)));
    EXPECT_EQ(list[31], (std::pair<std::string, double>("C::Mean Second Row-Column Entropy", 31)));
    EXPECT_EQ(list[2].second, 0.0); // a record starts all 0
  }

  // Counts [[2,1,0],[1,0,1],[0,1,4]], sum 10: p = [[.2,.1,0],[.1,0,.1],[0,.1,.4]].
  // Marginal mR = (.3,.2,.5); levels 1..3; pD = (.6,.4,0); pS over sums 0..5 = (.2,.2,0,.2,.4,0).
  TEST(ComputeCooccurenceFeatureValues, ThreeBinMatrix)
  {
    // The matrix is symmetric, so row and column marginals are the same and one set of marginal
    // values describes both.
    const CooccurenceMatrixHolder holder = Holder({{2, 1, 0}, {1, 0, 1}, {0, 1, 4}});
    CooccurenceFeatureValues values;
    vexo::ComputeCooccurenceFeatureValues(holder, values);

    const double hr = H({.3, .2, .5});
    // The six occupied cells one by one; the three empty cells are left out because H cannot take
    // 0.
    const double hxy = H({.2, .1, .1, .1, .1, .4});
    // -sum p log2(mR(i) mR(j)) over the occupied cells
    const double hxy1 = -(.2 * std::log2(.09) + 2 * .1 * std::log2(.06) + 2 * .1 * std::log2(.1) + .4 * std::log2(.25));
    // The entropy of a product of two distributions is the sum of their entropies, and both
    // marginals are mR.
    const double hxy2 = 2 * hr; // entropy of the product of the marginals
    // Grey levels start at 1, so bin index i stands for level i + 1. The variances are taken
    // around the averages: 1.44 is (1 - 2.2) squared, and 5.76 is (2 - 4.4) squared.
    ExpectValues(values,
                 {
                   {"Joint Maximum", .4},
                   {"Joint Average", 2.2},             // 1 x .3 + 2 x .2 + 3 x .5
                   {"Joint Variance", .76},            // 1.44 x .3 + .04 x .2 + .64 x .5
                   {"Joint Entropy", hxy},
                   {"Row Maximum", .5},
                   {"Row Average", 2.2},
                   {"Row Variance", .76},
                   {"Row Entropy", hr},
                   {"First Row-Column Entropy", hxy1},
                   {"Second Row-Column Entropy", hxy2},
                   {"Difference Average", .4},         // 1 x .4
                   {"Difference Variance", .24},       // .16 x .6 + .36 x .4
                   {"Difference Entropy", H({.6, .4})},
                   {"Sum Average", 4.4},               // levels sum 2..7: 2 x .2 + 3 x .2 + 5 x .2 + 6 x .4
                   {"Sum Variance", 2.64},             // 5.76 x .2 + 1.96 x .2 + .36 x .2 + 2.56 x .4
                   {"Sum Entropy", H({.2, .2, .2, .4})},
                   {"Angular Second Moment", .24},     // .04 + 4 x .01 + .16
                   {"Contrast", .4},                   // four cells of .1 at |d| = 1
                   {"Dissimilarity", .4},
                   {"Inverse Difference", .8},         // diagonal .6 + .4 / 2
                   {"Inverse Difference Normalized", .9},        // .6 + .4 / (1 + 1/3)
                   {"Inverse Difference Moment", .8},            // .6 + .4 / 2
                   {"Inverse Difference Moment Normalized", .96}, // .6 + .4 / (1 + 1/9)
                   {"Inverse Variance", .4},           // the diagonal adds nothing
                   {"Autocorrelation", 5.4},           // .2 + 2 x 2 x .1 + 2 x 6 x .1 + 9 x .4
                   {"Correlation", 14.0 / 19.0},       // (5.4 - 2.2^2) / .76
                   // t = level sum - 4.4: -2.4 (.2), -1.4 (.2), .6 (.2), 1.6 (.4)
                   {"Cluster Tendency", 2.64},
                   {"Cluster Shade", -1.632},          // -13.824 x .2 - 2.744 x .2 + .216 x .2 + 4.096 x .4
                   {"Cluster Prominence", 10.0512},    // 33.1776 x .2 + 3.8416 x .2 + .1296 x .2 + 6.5536 x .4
                   {"First Measure of Information Correlation", (hxy - hxy1) / hr},
                   {"Second Measure of Information Correlation", std::sqrt(1 - std::exp(-2 * (hxy2 - hxy)))},
                 });

    // Had the counts been divided by their sum in place, this cell would now read 0.4.
    EXPECT_EQ(holder.matrix(2, 2), 4.0); // the holder keeps its counts
  }

  TEST(ComputeCooccurenceFeatureValues, EmptyMatrix)
  {
    // A holder whose bins were taken away afterwards has no cell at all and must behave alike.
    CooccurenceMatrixHolder noBins = Holder({{0}});
    // The constructor refuses fewer than one bin, so the holder is made with one and shrunk
    // afterwards. bins and matrix are changed together to keep them consistent.
    noBins.bins = 0;
    noBins.matrix.resize(0, 0);
    for (const CooccurenceMatrixHolder &holder : {Holder({{0, 0}, {0, 0}}), noBins})
    {
      CooccurenceFeatureValues values;
      vexo::ComputeCooccurenceFeatureValues(holder, values);
      // Every probability is 0; Correlation is 0 x infinity and the first information measure 0 / 0.
      for (const auto &entry : vexo::CooccurenceFeatureFields)
      {
        // All other values must be exactly 0, so no 0 x log2(0) may slip into the entropies as
        // NaN. The second information measure comes out as sqrt(1 - exp(0)) = 0.
        const std::string name = entry.name;
        if (name == "Correlation" || name == "First Measure of Information Correlation")
          EXPECT_TRUE(std::isnan(values.*entry.field)) << holder.bins << " bins: " << name;
        else
          EXPECT_EQ(values.*entry.field, 0.0) << holder.bins << " bins: " << name;
      }
    }
  }

  TEST(ComputeCooccurenceFeatureValues, SingleDiagonalCell)
  {
    // All mass in bin index 2, i.e. grey level 3.
    CooccurenceFeatureValues values;
    // A single cell of probability 1 at level 3 gives averages of 3, a level sum of 6 and an
    // autocorrelation of 3 x 3 = 9. The entropies are 0 because log2(1) is 0.
    vexo::ComputeCooccurenceFeatureValues(Holder({{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 6, 0}, {0, 0, 0, 0}}), values);
    // The two NaN results come from a division by 0: Correlation divides by the variance, the
    // first information measure by the row entropy, and both are 0 here.
    ExpectValues(values, {{"Joint Maximum", 1},
                          {"Row Maximum", 1},
                          {"Angular Second Moment", 1},
                          {"Inverse Difference", 1},
                          {"Inverse Difference Normalized", 1},
                          {"Inverse Difference Moment", 1},
                          {"Inverse Difference Moment Normalized", 1},
                          {"Joint Average", 3},
                          {"Row Average", 3},
                          {"Sum Average", 6},
                          {"Autocorrelation", 9},
                          {"Joint Variance", 0},
                          {"Row Variance", 0},
                          {"Sum Variance", 0},
                          {"Difference Variance", 0},
                          {"Joint Entropy", 0},
                          {"Row Entropy", 0},
                          {"Sum Entropy", 0},
                          {"Difference Entropy", 0},
                          {"First Row-Column Entropy", 0},
                          {"Second Row-Column Entropy", 0},
                          {"Contrast", 0},
                          {"Dissimilarity", 0},
                          {"Inverse Variance", 0},
                          {"Cluster Tendency", 0},
                          {"Cluster Shade", 0},
                          {"Cluster Prominence", 0},
                          {"Second Measure of Information Correlation", 0},
                          {"Correlation", NaN}, // no spread
                          {"First Measure of Information Correlation", NaN}});
  }

  // ----- aggregation

  TEST(AggregateCooccurenceFeatureValues, MeanAndPopulationDeviation)
  {
    // Four records with all fields 0; the loop sets three of them, so the rest can show that
    // untouched fields stay 0.
    std::vector<CooccurenceFeatureValues> list(4);
    // Contrast 1, 2, 3, 6: mean 3, squared deviations 4 + 1 + 0 + 9 = 14, deviation sqrt(14 / 4).
    const double contrasts[] = {1, 2, 3, 6};
    for (std::size_t k = 0; k < list.size(); ++k)
    {
      list[k].Contrast = contrasts[k];
      list[k].Correlation = 0.1;  // equal values: deviation exactly 0
      list[k].JointEntropy = 7.5;
    }
    // Replacing NaN by 0 keeps the record in the count: the mean is 22.5 / 4 = 5.625, whereas
    // skipping it would give 7.5.
    list[1].JointEntropy = NaN; // counts as 0: values 7.5, 0, 7.5, 7.5 give mean 5.625
    CooccurenceFeatureValues mean, deviation;
    vexo::AggregateCooccurenceFeatureValues(list, mean, deviation);

    EXPECT_DOUBLE_EQ(mean.Contrast, 3.0);
    // Divided by the number of records, 4. Dividing by 4 - 1 would give sqrt(14 / 3), about 2.16
    // instead of 1.87.
    EXPECT_DOUBLE_EQ(deviation.Contrast, std::sqrt(3.5));
    EXPECT_DOUBLE_EQ(mean.Correlation, 0.1);
    EXPECT_EQ(deviation.Correlation, 0.0);
    EXPECT_DOUBLE_EQ(mean.JointEntropy, 5.625);
    // Three values lie 1.875 above the mean and one 5.625 below it: the squares sum to 42.1875,
    // and the deviation is about 3.25.
    EXPECT_DOUBLE_EQ(deviation.JointEntropy, std::sqrt(3 * 1.875 * 1.875 + 5.625 * 5.625) / 2); // sqrt(sum sq. dev. / 4)
    EXPECT_EQ(mean.Dissimilarity, 0.0); // untouched fields are 0 everywhere
    EXPECT_EQ(deviation.Dissimilarity, 0.0);
    EXPECT_TRUE(std::isnan(list[1].JointEntropy)); // the caller's list is not changed
  }

  TEST(AggregateCooccurenceFeatureValues, OneRecordAndNoRecord)
  {
    CooccurenceFeatureValues only;
    only.SumAverage = 4.25;
    only.Correlation = NaN;
    CooccurenceFeatureValues mean, deviation;
    vexo::AggregateCooccurenceFeatureValues({only}, mean, deviation);
    EXPECT_EQ(mean.SumAverage, 4.25);
    // The record's only Correlation is NaN and counts as 0, so the mean is 0, not NaN.
    EXPECT_EQ(mean.Correlation, 0.0);
    for (const auto &entry : vexo::CooccurenceFeatureFields)
      EXPECT_EQ(deviation.*entry.field, 0.0) << entry.name;

    // The mean of nothing is undefined.
    vexo::AggregateCooccurenceFeatureValues({}, mean, deviation);
    // mean and deviation still hold the results of the previous call, so this also shows that an
    // empty list overwrites every field.
    for (const auto &entry : vexo::CooccurenceFeatureFields)
    {
      EXPECT_TRUE(std::isnan(mean.*entry.field)) << entry.name;
      EXPECT_TRUE(std::isnan(deviation.*entry.field)) << entry.name;
    }
  }
} // namespace
