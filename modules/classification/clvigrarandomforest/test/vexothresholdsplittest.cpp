#include "vexothresholdsplit.h"

#include <deque>
#include <limits>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
  using Region = vigra::DT_StackEntry<vigra::ArrayVectorView<vigra::Int32>::iterator>;

  /** Draws scripted values; checks that each lies in the range asked for. */
  struct ScriptedDraws
  {
    std::deque<vigra::UInt32> values;
    vigra::UInt32 operator()(vigra::UInt32 beyond)
    {
      if (values.empty())
      {
        ADD_FAILURE() << "an unexpected draw from 0 .. " << beyond - 1;
        return 0;
      }
      const vigra::UInt32 value = values.front();
      values.pop_front();
      EXPECT_LT(value, beyond);
      return value;
    }
  };

  /** One region of samples (one row per sample, class indices 0 .. classes - 1) and what the split
   *  functor answered for it. */
  template <class Split>
  struct Search
  {
    vigra::MultiArray<2, double> features;
    vigra::MultiArray<2, int> labels;
    vigra::MultiArray<2, double> weights;
    vigra::ArrayVector<vigra::Int32> indices;
    Split split;
    int node = -1;
    vigra::ArrayVector<Region> children;

    Search(const std::vector<std::vector<double>> &columns, const std::vector<int> &classes, int classCount, int tryPerNode = -1)
      : features(vigra::Shape2(classes.size(), columns.size())), labels(vigra::Shape2(classes.size(), 1)),
        weights(vigra::Shape2(classes.size(), 1), 1.0)
    {
      for (std::size_t s = 0; s < classes.size(); ++s)
      {
        for (std::size_t c = 0; c < columns.size(); ++c)
          features(s, c) = columns[c][s];
        labels(s, 0) = classes[s];
        indices.push_back(static_cast<vigra::Int32>(s));
      }
      vigra::ProblemSpec<int> problem;
      std::vector<int> labelValues;
      for (int c = 0; c < classCount; ++c)
        labelValues.push_back(c);
      problem.classes_(labelValues.begin(), labelValues.end());
      const std::vector<double> classWeights(classCount, 1.0);
      problem.class_weights(classWeights.begin(), classWeights.end());
      problem.column_count(static_cast<int>(columns.size()));
      problem.actual_mtry_ = tryPerNode < 0 ? static_cast<int>(columns.size()) : tryPerNode;
      split.set_external_parameters(problem);
    }

    void UseWeights(const std::vector<double> &values)
    {
      for (std::size_t s = 0; s < values.size(); ++s)
        weights(s, 0) = values[s];
      split.UsePointBasedWeight(true);
      split.SetWeights(weights);
    }

    template <class Random>
    Region Run(Random &randint)
    {
      Region region(indices.begin(), indices.end(), split.classCount());
      region.weightedClassCountsIsValid = false; // vigra leaves it unset
      children = vigra::ArrayVector<Region>(2, region);
      split.reset();
      node = split.findBestSplit(features, labels, region, children, randint);
      return region;
    }
    Region Run()
    {
      vigra::RandomMT19937 generator(1);
      vigra::UniformIntRandomFunctor<vigra::RandomMT19937> randint(generator);
      return this->Run(randint);
    }

    double Threshold() { return vigra::Node<vigra::i_ThresholdNode>(split.createNode()).threshold(); }
    std::vector<double> LeafProbabilities()
    {
      vigra::Node<vigra::e_ConstProbNode> leaf(split.createNode());
      return std::vector<double>(leaf.prob_begin(), leaf.prob_end());
    }
    std::vector<double> ChildCounts(int child) { return std::vector<double>(children[child].classCounts().begin(), children[child].classCounts().end()); }
  };

  using WeightedSearch = Search<vexo::WeightedGiniSplit>;
  using ::testing::DoubleEq;
  using ::testing::ElementsAre;

  TEST(ThresholdSplit, DefaultsOfANewFunctor)
  {
    vexo::WeightedGiniSplit split;
    EXPECT_FALSE(split.IsUsingPointBasedWeight());
    EXPECT_FALSE(split.IsUsingRandomSplit());
    EXPECT_EQ(split.GetPrecision(), 0.0);
    EXPECT_EQ(split.GetMaximumTreeDepth(), 1000);
    EXPECT_EQ(split.GetAdditionalData(), nullptr);
  }

  TEST(ThresholdSplit, CutsBetweenTheClasses)
  {
    // 1, 2, 3, 4 with classes 0, 0, 1, 1: the cut at 2.5 leaves both sides pure.
    WeightedSearch search({{1, 2, 3, 4}}, {0, 0, 1, 1}, 2);
    search.Run();
    ASSERT_EQ(search.node, vigra::i_ThresholdNode);
    EXPECT_EQ(search.Threshold(), 2.5);
    EXPECT_EQ(search.split.minGini(), 0.0);
    EXPECT_THAT(search.ChildCounts(0), ElementsAre(2, 0));
    EXPECT_THAT(search.ChildCounts(1), ElementsAre(0, 2));
    EXPECT_EQ(search.children[0].size(), 2);
    EXPECT_EQ(search.children[0].depth(), 1);
  }

  TEST(ThresholdSplit, SplitTable)
  {
    const struct
    {
      const char *label;
      std::vector<double> values;
      std::vector<int> classes;
      std::vector<double> weights; // empty: unweighted
      double precision;
      bool split;
      double threshold;
      double impurity;
      std::vector<double> left;
    } cases[] = {
      // weights 3, 1, 4, 1: counts (7, 2), W = 9, G = 7 x 2 / 9; after 1: 0 + 4 x 2 / 6 = 1.33; after 2:
      // 3/4 + 4/5 = 1.55; after 3: 7 x 1 / 8 + 0 = 0.875, the best
      {"weighted: the cut after the third sample", {1, 2, 3, 4}, {0, 1, 0, 1}, {3, 1, 4, 1}, 0.0, true, 3.5, 7.0 / 8.0, {7, 1}},
      // unweighted the cuts at 1.5 (0 + 2/3) and 3.5 (2/3 + 0) tie; the lower one wins, so the left
      // side is (1, 0) and "2/3, 1/3" never occurs
      {"unweighted tie: the lower cut wins", {1, 2, 3, 4}, {0, 1, 0, 1}, {}, 0.0, true, 1.5, 2.0 / 3.0, {1, 0}},
      {"equal values are never separated", {1, 1, 1, 2}, {0, 1, 0, 1}, {}, 0.0, true, 1.5, 2.0 / 3.0, {2, 1}},
      {"a pure region is a leaf at once", {1, 2, 3, 4}, {1, 1, 1, 1}, {}, 0.0, false, 0, 0, {}},
      {"a region pure by weight is a leaf at once", {1, 2, 3, 4}, {0, 1, 0, 1}, {1, 0, 2, 0}, 0.0, false, 0, 0, {}},
      // ten samples 5 / 5: G = 2.5, a leaf when it is at most 10 x precision
      {"precision 0.25 of weight 10 makes G = 2.5 a leaf", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1}, {}, 0.25, false, 0, 0, {}},
      {"precision 0.2 of weight 10 does not", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1}, {}, 0.2, true, 5.5, 0.0, {5, 0}},
      {"a column of equal values offers no cut", {3, 3, 3, 3}, {0, 1, 0, 1}, {}, 0.0, false, 0, 0, {}},
    };
    for (const auto &c : cases)
    {
      SCOPED_TRACE(c.label);
      WeightedSearch search({c.values}, c.classes, 2);
      search.split.SetPrecision(c.precision);
      if (!c.weights.empty())
        search.UseWeights(c.weights);
      search.Run();
      if (!c.split)
      {
        EXPECT_EQ(search.node, vigra::e_ConstProbNode);
        continue;
      }
      ASSERT_EQ(search.node, vigra::i_ThresholdNode);
      EXPECT_EQ(search.Threshold(), c.threshold);
      EXPECT_DOUBLE_EQ(search.split.minGini(), c.impurity);
      EXPECT_EQ(search.ChildCounts(0), c.left);
    }
  }

  TEST(ThresholdSplit, LeafOfAWeightedChildAndOfTheRoot)
  {
    // The weighted cut above: the left child at depth 1 (the maximum depth) becomes a leaf with the
    // class probabilities 7/8 and 1/8, from the counts the search handed it.
    WeightedSearch search({{1, 2, 3, 4}}, {0, 1, 0, 1}, 2);
    search.UseWeights({3, 1, 4, 1});
    search.Run();
    vigra::RandomMT19937 generator(1);
    vigra::UniformIntRandomFunctor<vigra::RandomMT19937> randint(generator);
    search.split.reset();
    search.split.makeTerminalNode(search.features, search.labels, search.children[0], randint);
    EXPECT_THAT(search.LeafProbabilities(), ElementsAre(DoubleEq(7.0 / 8.0), DoubleEq(1.0 / 8.0)));
    EXPECT_EQ(vigra::Node<vigra::e_ConstProbNode>(search.split.createNode()).weights(), 3.0); // three samples

    // The root made a leaf by the stopping rule has never been counted: the leaf counts it, weighted.
    Region root(search.indices.begin(), search.indices.end(), 2);
    root.weightedClassCountsIsValid = false;
    search.split.reset();
    search.split.makeTerminalNode(search.features, search.labels, root, randint);
    EXPECT_THAT(search.LeafProbabilities(), ElementsAre(DoubleEq(7.0 / 9.0), DoubleEq(2.0 / 9.0)));
  }

  TEST(ThresholdSplit, ARegionOfWeightZeroIsALeafOfItsUnweightedCounts)
  {
    WeightedSearch search({{1, 2, 3, 4}}, {0, 1, 1, 1}, 2);
    search.UseWeights({0, 0, 0, 0});
    search.Run();
    ASSERT_EQ(search.node, vigra::e_ConstProbNode);
    EXPECT_THAT(search.LeafProbabilities(), ElementsAre(0.25, 0.75));
  }

  TEST(ThresholdSplit, TriesAllColumnsUntilOneImproves)
  {
    // Column 0 cannot cut (equal values), column 1 can. With one column per node and no shuffle draw
    // needed for the last column, the search still goes on to column 1.
    WeightedSearch search({{5, 5, 5, 5}, {1, 2, 3, 4}}, {0, 0, 1, 1}, 2, 1);
    ScriptedDraws draws{{0}}; // shuffle: column 0 stays first
    search.Run(draws);
    ASSERT_EQ(search.node, vigra::i_ThresholdNode);
    EXPECT_EQ(search.split.bestSplitColumn(), 1);
    EXPECT_EQ(search.Threshold(), 2.5);
  }

  TEST(ThresholdSplit, RandomCuts)
  {
    // One column, random split on: the only draw after the (draw-free) shuffle is the cut position
    // k in 0 .. n; the samples 0 .. k go left.
    const struct
    {
      const char *label;
      vigra::UInt32 draw;
      bool split;
      double threshold;
    } cases[] = {
      {"k = 0 cuts after the first sample", 0, true, 1.5},
      {"k = 1 cuts after the second sample", 1, true, 2.5},
      {"k = n - 1 has no sample after it", 3, false, 0},
      {"k = n has no sample after it", 4, false, 0},
    };
    for (const auto &c : cases)
    {
      SCOPED_TRACE(c.label);
      WeightedSearch search({{1, 2, 3, 4}}, {0, 0, 1, 1}, 2);
      search.split.UseRandomSplit(true);
      ScriptedDraws draws{{c.draw}};
      search.Run(draws);
      EXPECT_TRUE(draws.values.empty());
      if (!c.split)
      {
        EXPECT_EQ(search.node, vigra::e_ConstProbNode);
        continue;
      }
      ASSERT_EQ(search.node, vigra::i_ThresholdNode);
      EXPECT_EQ(search.Threshold(), c.threshold);
    }

    // Equal values at k and k + 1 give no candidate either.
    WeightedSearch equal({{1, 2, 2, 4}}, {0, 0, 1, 1}, 2);
    equal.split.UseRandomSplit(true);
    ScriptedDraws draw{{1}};
    equal.Run(draw);
    EXPECT_EQ(equal.node, vigra::e_ConstProbNode);
  }

  TEST(ThresholdSplit, ThresholdOfNeighbouringDoublesKeepsTheLowerOneLeft)
  {
    // The mean of two neighbouring doubles rounds to one of them; the cut must still separate them.
    const double low = 1.0;
    const double high = std::nextafter(1.0, 2.0);
    WeightedSearch search({{low, high}}, {0, 1}, 2);
    search.Run();
    ASSERT_EQ(search.node, vigra::i_ThresholdNode);
    EXPECT_LT(low, search.Threshold());
    EXPECT_LE(search.Threshold(), high);
    EXPECT_EQ(search.children[0].size(), 1);
    EXPECT_EQ(search.children[1].size(), 1);
  }

  TEST(ThresholdSplit, PointWeightsWithoutAViewAreAnError)
  {
    WeightedSearch search({{1, 2, 3, 4}}, {0, 0, 1, 1}, 2);
    search.split.UsePointBasedWeight(true);
    EXPECT_THROW(search.Run(), std::logic_error);
  }
} // namespace
