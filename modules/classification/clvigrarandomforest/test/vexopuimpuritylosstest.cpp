/*
 * Tests the impurity for positive and unlabelled samples, first alone and then inside a split
 * search. The loss multiplies each positive class count by its kappa, takes the added mass from
 * the unlabelled class 0, and computes the Gini impurity of the result. Problem builds the vigra
 * description that maps class indices to label values, and Side holds the samples of one side of a
 * cut. The last test compares the complete search with the plain weighted split on data where both
 * must agree.
 */
#include "vexopuimpurityloss.h"
#include "vexothresholdsplit.h"

#include <cmath>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
  using Loss = vexo::PUImpurityLoss<vigra::GiniCriterion, vexo::ForestLabelView, vexo::ForestWeightView>;
  using ::testing::ElementsAreArray;

  vigra::ProblemSpec<int> Problem(const std::vector<int> &labelValues, int columns = 1)
  {
    vigra::ProblemSpec<int> problem;
    // The position in this list is the class index, the entry its label value: with {0, 2}, class
    // index 1 means label 2.
    problem.classes_(labelValues.begin(), labelValues.end());
    const std::vector<double> classWeights(labelValues.size(), 1.0);
    problem.class_weights(classWeights.begin(), classWeights.end());
    problem.column_count(columns);
    // Set to the column count so that the split tries every column and no random choice of columns
    // can affect the result.
    problem.actual_mtry_ = columns;
    return problem;
  }

  /** One side of a cut: the samples' class indices and weights. */
  struct Side
  {
    vigra::MultiArray<2, int> classes;
    vigra::MultiArray<2, double> weights;
    std::vector<vigra::Int32> samples;

    // Without sample weights each sample keeps the weight 1 from the initialiser. The sample list
    // is simply 0 to n - 1, the row numbers that Increment receives.
    Side(const std::vector<int> &classIndices, const std::vector<double> &sampleWeights = {})
      : classes(vigra::Shape2(classIndices.size(), 1)), weights(vigra::Shape2(classIndices.size(), 1), 1.0)
    {
      for (std::size_t s = 0; s < classIndices.size(); ++s)
      {
        classes(s, 0) = classIndices[s];
        if (!sampleWeights.empty())
          weights(s, 0) = sampleWeights[s];
        samples.push_back(static_cast<vigra::Int32>(s));
      }
    }
  };

  TEST(PUImpurityLoss, CorrectionTable)
  {
    // The impurity is the sum of c (1 - c / total) over the corrected counts c, which for two
    // classes is their product divided by their sum. With kappa 1, (3, 1) stays as it is and gives
    // 3 x 1 / 4 = 0.75.
    const struct
    {
      const char *label;
      std::vector<int> labelValues; // of the problem, ascending: class index c stands for labelValues[c]
      std::vector<double> kappa;    // per label value
      std::vector<int> classIndices;
      std::vector<double> weights;
      std::vector<double> corrected;
      double impurity;
    } cases[] = {
      // (3, 1), kappa[1] = 2: the positive 1 counts 2, the unlabelled give up 1: (2, 2), 2 x 2 / 4
      {"two classes", {0, 1}, {1, 2}, {0, 0, 0, 1}, {}, {2, 2}, 1.0},
      // (1, 2), kappa[1] = 2: 4 positive, the unlabelled count stops at 0 (not -1): 0 x 4 / 4
      {"positive mass above the total", {0, 1}, {1, 2}, {0, 1, 1}, {}, {0, 4}, 0.0},
      // (2, 1, 1), kappa (1.5, 1.5, 3): (0, 1.5, 3), total 4.5: 0 + 1.5 (1 - 1.5/4.5) + 3 (1 - 3/4.5) = 2
      {"three classes", {0, 1, 2}, {1.5, 1.5, 3}, {0, 0, 1, 2}, {}, {0, 1.5, 3}, 2.0},
      // labels 0 and 2: class index 1 stands for label 2 and takes its kappa 2, not label 1's 3:
      // (3, 1) -> (2, 2), 1.0; with label 1's factor it would be (1, 3), 0.75
      {"labels 0 and 2 use label 2's kappa", {0, 2}, {1, 3, 2}, {0, 0, 0, 1}, {}, {2, 2}, 1.0},
      {"kappa 1 leaves the counts as they are", {0, 1}, {1, 1}, {0, 0, 0, 1}, {}, {3, 1}, 0.75},
      // weighted: counts (2, 0.5), kappa 3 -> positive 1.5, unlabelled 1: 1 x 1.5 / 2.5
      {"weighted samples", {0, 1}, {1, 3}, {0, 0, 1}, {1, 1, 0.5}, {1, 1.5}, 0.6},
    };
    for (const auto &c : cases)
    {
      SCOPED_TRACE(c.label);
      vexo::PURFData data;
      data.m_Kappa = vigra::ArrayVector<double>(c.kappa.begin(), c.kappa.end());
      const Side side(c.classIndices, c.weights);
      Loss loss(side.classes, Problem(c.labelValues), &data);
      // Skipped for rows without weights, so those rows also cover a loss that was never given any
      // and counts each sample as 1.
      if (!c.weights.empty())
        loss.SetWeights(side.weights);
      const double impurity = loss.Increment(side.samples.begin(), side.samples.end());
      EXPECT_DOUBLE_EQ(impurity, c.impurity);
      // The counts are checked besides the impurity because different counts can share one: (2, 2)
      // and (1, 1, 0) are not alike, yet (3, 1) and (1, 3) both give 0.75.
      EXPECT_THAT(std::vector<double>(loss.CorrectedCounts().begin(), loss.CorrectedCounts().end()), ElementsAreArray(c.corrected));
    }
  }

  TEST(PUImpurityLoss, InitTakesTheHistogramUncorrected)
  {
    vexo::PURFData data;
    // Kappa 2 would turn the histogram (3, 1) into (2, 2) with impurity 1.0; the expected 0.75
    // shows that Init leaves it alone.
    data.m_Kappa = vigra::ArrayVector<double>(2, 2.0);
    const Side side({0});
    Loss loss(side.classes, Problem({0, 1}), &data);
    vigra::ArrayVector<double> histogram(2);
    histogram[0] = 3.0;
    histogram[1] = 1.0;
    EXPECT_DOUBLE_EQ(loss.Init(histogram), 0.75);
  }

  TEST(PUImpurityLoss, ASideOfWeightZeroIsNotANumber)
  {
    vexo::PURFData data;
    data.m_Kappa = vigra::ArrayVector<double>(2, 2.0);
    // Both samples weigh 0, so the total is 0 and the proportions are 0 / 0. Code that compares
    // impurities must expect NaN here, and every ordered comparison with NaN is false.
    const Side side({0, 1}, {0, 0});
    Loss loss(side.classes, Problem({0, 1}), &data);
    loss.SetWeights(side.weights);
    EXPECT_TRUE(std::isnan(loss.Increment(side.samples.begin(), side.samples.end())));
  }

  TEST(PUImpurityLoss, NeedsKappaForEveryLabel)
  {
    // Kappa is indexed by label value, not by class index: the labels 0 and 2 are two classes but
    // need three entries. Two entries match the class count and must still be refused, as must a
    // null pointer.
    vexo::PURFData shortKappa;
    shortKappa.m_Kappa = vigra::ArrayVector<double>(2, 1.0);
    const Side side({0});
    EXPECT_THROW(Loss(side.classes, Problem({0, 2}), &shortKappa), vexo::Exception);
    EXPECT_THROW(Loss(side.classes, Problem({0, 1}), nullptr), vexo::Exception);
  }

  TEST(PUGiniSplit, WithoutUnlabelledSamplesCutsAsTheWeightedSplit)
  {
    // Labels 1 and 2 only: every kappa is 1, and the positive-unlabelled search picks the same cuts
    // as the plain weighted one.
    const std::vector<std::vector<double>> columns = {{4, 1, 7, 3, 9, 2, 8, 5}, {2, 9, 1, 8, 3, 7, 6, 4}};
    // These are class indices, so 0 stands for label 1 and 1 for label 2; no sample carries the
    // unlabelled value 0.
    const std::vector<int> classes = {0, 1, 0, 1, 0, 1, 1, 0};
    vexo::PURFData data;
    // Three entries, because label 2 is the highest index read.
    data.m_Kappa = vigra::ArrayVector<double>(3, 1.0);

    // Runs one search on fresh copies of the data and returns the chosen column and threshold. The
    // indices are passed by reference because the search reorders them in place, and the caller
    // compares that order too.
    const auto search = [&](auto &split, std::vector<vigra::Int32> &indices) {
      vigra::MultiArray<2, double> features(vigra::Shape2(classes.size(), 2));
      vigra::MultiArray<2, int> labels(vigra::Shape2(classes.size(), 1));
      for (std::size_t s = 0; s < classes.size(); ++s)
      {
        features(s, 0) = columns[0][s];
        features(s, 1) = columns[1][s];
        labels(s, 0) = classes[s];
        indices.push_back(static_cast<vigra::Int32>(s));
      }
      split.set_external_parameters(Problem({1, 2}, 2));
      using Region = vigra::DT_StackEntry<vigra::ArrayVectorView<vigra::Int32>::iterator>;
      // The region covers the whole index list, as the root of a tree would, and its last argument
      // is the number of classes.
      Region region(indices.data(), indices.data() + indices.size(), 2);
      region.weightedClassCountsIsValid = false; // vigra leaves it unset
      vigra::ArrayVector<Region> children(2, region);
      // A new generator with the same seed for each call gives both splits the same random
      // numbers.
      vigra::RandomMT19937 generator(3);
      vigra::UniformIntRandomFunctor<vigra::RandomMT19937> randint(generator);
      split.reset();
      const int node = split.findBestSplit(features, labels, region, children, randint);
      EXPECT_EQ(node, vigra::i_ThresholdNode);
      return std::make_pair(split.bestSplitColumn(), split.bestSplitThreshold());
    };
    vexo::WeightedGiniSplit weighted;
    vexo::PUGiniSplit positiveUnlabelled;
    // Only this split needs kappa; the data must outlive the search because the split is handed
    // its address.
    positiveUnlabelled.SetAdditionalData(&data);
    std::vector<vigra::Int32> first;
    std::vector<vigra::Int32> second;
    // Column and threshold must be exactly equal, and the next check requires the samples to be
    // divided in the same order.
    EXPECT_EQ(search(weighted, first), search(positiveUnlabelled, second));
    EXPECT_EQ(first, second);
  }
} // namespace
