/*
 * Exercises the random forest classifier end to end: parameters, training, plain and weighted
 * prediction, copying, taking over a ready forest and online training. Setters write properties
 * that Train uses to grow the forest; a prediction returns the labels and leaves the matching
 * probabilities in the classifier, where the next prediction replaces them. Results are compared
 * with vigra's own output on the same forest, partly to the last bit. The helpers that share out
 * trees and rows among threads are tested on their own and then through whole predictions under
 * different thread counts. The thread count is global to ITK, so the tests that change it do so
 * through a scoped guard.
 */
#include "vexovigrarandomforestclassifier.h"

#include <itkMultiThreaderBase.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <sstream>
#include <typeinfo>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "quolog.h"
#include "vexoeps.h"
#include "vexoforestprediction.h"
#include "vexoforestthreads.h"
#include "vexoforesttraining.h"
#include "vexoforesttesthelpers.h"

namespace
{
  using ::testing::ElementsAre;
  using ::testing::HasSubstr;
  using Classifier = vexo::VigraRandomForestClassifier;
  namespace keys = vexo::ForestParameterKeys;

  /** Sets ITK's global default number of threads while alive. */
  class DefaultThreads
  {
  public:
    // The old value is read in the initializer, before the body overwrites it; the destructor can
    // then put it back even when a failed assertion leaves the test early.
    explicit DefaultThreads(unsigned threads) : m_Previous(itk::MultiThreaderBase::GetGlobalDefaultNumberOfThreads())
    {
      itk::MultiThreaderBase::SetGlobalDefaultNumberOfThreads(threads);
    }
    ~DefaultThreads() { itk::MultiThreaderBase::SetGlobalDefaultNumberOfThreads(m_Previous); }

  private:
    unsigned m_Previous;
  };

  /** Depth of the deepest leaf of a vigra tree (root = 0). */
  int Depth(const vigra::detail::DecisionTree &tree, int node = 2)
  {
    // The root starts at entry 2, and a threshold node keeps the positions of its two children in
    // its third and fourth entries. Every other node type counts as a leaf, so a root that splits
    // into two leaves gives 1 + max(0, 0) = 1.
    if (tree.topology_[node] != vigra::i_ThresholdNode)
      return 0;
    return 1 + std::max(Depth(tree, tree.topology_[node + 2]), Depth(tree, tree.topology_[node + 3]));
  }

  TEST(VigraRandomForestClassifier, PrintParameterOnlyWarnsBeforeAnyConversion)
  {
    auto classifier = Classifier::New();
    quolog::ScopedCapture capture;
    std::ostringstream out;
    classifier->PrintParameter(out);
    EXPECT_EQ(out.str(), "");
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(capture.Messages()[0].level, quolog::Warn);
    EXPECT_EQ(capture.Messages()[0].tag, "VigraRandomForestClassifier");
    EXPECT_EQ(capture.Messages()[0].text, "Parameters are not initialized. Please call ConvertParameter() first!");
  }

  TEST(VigraRandomForestClassifier, PrintParameterAfterOneSetter)
  {
    auto classifier = Classifier::New();
    // The capture opens after the classifier exists and before the setter runs, so the messages it
    // holds come from the setter. Only the last one is checked, which leaves room for others
    // before it.
    quolog::ScopedCapture capture;
    classifier->SetTreeCount(50);
    ASSERT_FALSE(capture.Messages().empty());
    EXPECT_EQ(capture.Messages().back().text, "Convert Parameter");
    EXPECT_EQ(capture.Messages().back().level, quolog::Info);
    std::ostringstream out;
    classifier->PrintParameter(out);
    std::ostringstream epsilon;
    // The default precision goes through a stream with default formatting, so the expected text is
    // rounded as a stream prints it rather than spelled out by hand.
    epsilon << vexo::eps;
    EXPECT_EQ(out.str(), "usepointbasedweight\tNOT SET (default 0)\n"
                         "userandomsplit\tNOT SET (default 0)\n"
                         "treedepth\t\tNOT SET (default 20)\n"
                         "minimalsplitnodesize\tNOT SET (default 5)\n"
                         "precision\t\tNOT SET (default " +
                           epsilon.str() +
                           ")\n"
                           "samplespertree\tNOT SET (default 0.6)\n"
                           "samplewithreplacement\tNOT SET (default 1)\n"
                           "treecount\t\t50\n"
                           "lambda\t\tNOT SET (default 1)\n");
  }

  TEST(VigraRandomForestClassifier, SettersWriteTheirProperties)
  {
    auto classifier = Classifier::New();
    classifier->SetMaximumTreeDepth(7);
    classifier->SetMinimumSplitNodeSize(2);
    classifier->SetPrecision(0.5);
    classifier->SetSamplesPerTree(0.25);
    classifier->SetWeightLambda(3);
    classifier->UseSampleWithReplacement(false);
    classifier->UsePointWiseWeight(true);
    classifier->GetPropertyList()->SetBoolProperty(keys::UseRandomSplit, true); // no setter: set on the list
    std::ostringstream out;
    classifier->PrintParameter(out);
    EXPECT_EQ(out.str(), "usepointbasedweight\t1\n"
                         "userandomsplit\t1\n"
                         "treedepth\t\t7\n"
                         "minimalsplitnodesize\t2\n"
                         "precision\t\t0.5\n"
                         "samplespertree\t0.25\n"
                         "samplewithreplacement\t0\n"
                         "treecount\t\tNOT SET (default 100)\n"
                         "lambda\t\t3\n");
    EXPECT_TRUE(classifier->IsUsingPointWiseWeight());
    bool flag = false;
    // The setter and the property list must agree: the flag is read back from the list under its
    // key, not only through the classifier's own getter. It starts as false so that a read that
    // leaves it alone would show.
    EXPECT_TRUE(classifier->GetPropertyList()->GetBoolProperty(keys::UsePointBasedWeight, flag));
    EXPECT_TRUE(flag);
    // a property of another type counts as not set
    classifier->GetPropertyList()->SetDoubleProperty(keys::TreeDepth, 7.0);
    // A fresh stream is needed because the first one still holds the listing with the integer
    // depth of 7. The depth now stored as a double makes the listing fall back to the default of
    // 20.
    std::ostringstream again;
    classifier->PrintParameter(again);
    EXPECT_THAT(again.str(), HasSubstr("treedepth\t\tNOT SET (default 20)\n"));
  }

  TEST(VigraRandomForestClassifier, NamesAndHierarchy)
  {
    auto classifier = Classifier::New();
    EXPECT_STREQ(classifier->GetNameOfClass(), "VigraRandomForestClassifier");
    EXPECT_THAT(classifier->GetClassHierarchy(),
                ElementsAre("VigraRandomForestClassifier", "AbstractClassifier", "BaseData", typeid(itk::DataObject).name(),
                            typeid(itk::Object).name(), typeid(itk::LightObject).name()));
    EXPECT_TRUE(classifier->SupportsPointWiseWeight());
    EXPECT_TRUE(classifier->SupportsPointWiseProbability());
  }

  TEST(VigraRandomForestClassifier, TrainsAndPredictsTwoBlobs)
  {
    const vexotest::Blobs blobs = vexotest::TwoBlobs(100);
    auto classifier = vexotest::TrainedForest(20, blobs);
    EXPECT_EQ(classifier->GetRandomForest().tree_count(), 20);
    EXPECT_EQ(classifier->GetTreeWeights(), Eigen::MatrixXd::Ones(20, 1));

    // Prediction is judged on a second set of blobs rather than on the training rows. At least 195
    // of the 200 rows, or 97.5 %, must get the right label.
    const vexotest::Blobs held = vexotest::TwoBlobs(100, 11);
    const Eigen::MatrixXi predicted = classifier->Predict(held.features);
    EXPECT_GE((predicted.array() == held.labels.array()).count(), 195); // the blobs overlap little
    EXPECT_EQ(classifier->GetLabels(), predicted);
    const Eigen::MatrixXd &probabilities = classifier->GetPointWiseProbabilities();
    ASSERT_EQ(probabilities.rows(), 200);
    ASSERT_EQ(probabilities.cols(), 2);
    for (Eigen::Index row = 0; row < 200; ++row)
    {
      EXPECT_NEAR(probabilities.row(row).sum(), 1.0, 1e-12);
      // The label must agree with the larger of the two probabilities. Column 0 stands for label 1
      // and column 1 for label 2, so a row of 0.3 and 0.7 has its maximum at index 1 and must be
      // labelled 2.
      Eigen::Index best = 0;
      probabilities.row(row).maxCoeff(&best);
      EXPECT_EQ(predicted(row, 0), best == 0 ? 1 : 2); // columns in the forest's class order 1, 2
    }

    // the probabilities are vigra's own, to the bit
    vigra::MultiArray<2, double> vigraProbabilities(vigra::Shape2(200, 2));
    classifier->GetRandomForest().predictProbabilities(vexo::detail::ViewOf(held.features), vigraProbabilities);
    for (Eigen::Index row = 0; row < 200; ++row)
      for (Eigen::Index c = 0; c < 2; ++c)
        EXPECT_EQ(probabilities(row, c), vigraProbabilities(row, c));

    // no rows: empty results
    EXPECT_EQ(classifier->Predict(Eigen::MatrixXd(0, 2)).rows(), 0);
    // The empty prediction must also replace the stored probabilities; otherwise the 200 rows of
    // the call before would still be there.
    EXPECT_EQ(classifier->GetPointWiseProbabilities().rows(), 0);
  }

  TEST(VigraRandomForestClassifier, TreesAreSharedOverTheThreads)
  {
    // 100 trees on 8 threads: 12 each, thread 0 also the remaining 4; thread 0's come first.
    std::vector<int> counts;
    std::vector<int> firsts;
    for (unsigned t = 0; t < 8; ++t)
    {
      const vexo::detail::TreeShare share = vexo::detail::ShareOfTrees(100, t, 8);
      counts.push_back(share.count);
      firsts.push_back(share.first);
    }
    EXPECT_THAT(counts, ElementsAre(16, 12, 12, 12, 12, 12, 12, 12));
    // Each share starts where the one before ends. Thread 1 starts at 16 and every later one 12
    // further on, so thread 7 starts at 88 and ends at 88 + 12 = 100, with no gap and no overlap.
    EXPECT_THAT(firsts, ElementsAre(0, 16, 28, 40, 52, 64, 76, 88));
    // 3 trees on 8 threads: thread 0 grows all of them
    EXPECT_EQ(vexo::detail::ShareOfTrees(3, 0, 8).count, 3);
    // 3 / 8 is 0 in whole numbers, so the remainder of 3 is the entire work and the other threads
    // get an empty share.
    EXPECT_EQ(vexo::detail::ShareOfTrees(3, 5, 8).count, 0);

    // After the arithmetic, a real training on eight threads must bring all partial forests
    // together: 100 trees and one weight of 1 for each.
    const DefaultThreads threads(8);
    auto classifier = vexotest::TrainedForest(100, vexotest::TwoBlobs(30));
    EXPECT_EQ(classifier->GetRandomForest().trees_.size(), 100u);
    EXPECT_EQ(classifier->GetTreeWeights(), Eigen::MatrixXd::Ones(100, 1));
  }

  TEST(VigraRandomForestClassifier, RowsAreHandedOutInBlocks)
  {
    const struct
    {
      Eigen::Index rows;
      Eigen::Index blockRows;
      // Blocks are half-open: {4, 8} covers rows 4 to 7, and the next block begins at 8.
      std::vector<std::pair<Eigen::Index, Eigen::Index>> blocks;
    } cases[] = {
      {10, 4, {{0, 4}, {4, 8}, {8, 10}}}, // the last block is shorter
      {8, 4, {{0, 4}, {4, 8}}},
      {3, 64, {{0, 3}}},
      {0, 4, {}},
    };
    for (const auto &c : cases)
    {
      vexo::detail::RowBlockQueue queue(c.rows, c.blockRows);
      std::vector<std::pair<Eigen::Index, Eigen::Index>> taken;
      // An empty block, with begin equal to end, is the queue's sign that the rows are used up.
      // With no rows at all the first block is already empty and the loop body never runs.
      for (vexo::detail::RowBlock block = queue.Take(); block.begin < block.end; block = queue.Take())
        taken.emplace_back(block.begin, block.end);
      EXPECT_EQ(taken, c.blocks) << c.rows << " rows in blocks of " << c.blockRows;
      // Each of the two calls takes a further block, so the drained queue is asked twice more and
      // must answer with an empty block both times.
      EXPECT_EQ(queue.Take().begin, queue.Take().end); // stays empty
    }

    // two blocks per thread, between 1024 and 32768 rows
    EXPECT_EQ(vexo::detail::PredictionBlockRows(100000, 8), 6250);
    // With 8 threads the rows are divided by 16 and rounded up: 100000 / 16 is exactly 6250, while
    // one more row gives 6251. For 200 rows the result of 13 is raised to 1024, and for 1000000
    // rows 62500 is cut to 32768. A thread count of 0 must not divide by zero and ends at the
    // upper limit here.
    EXPECT_EQ(vexo::detail::PredictionBlockRows(100001, 8), 6251);
    EXPECT_EQ(vexo::detail::PredictionBlockRows(200, 8), 1024);
    EXPECT_EQ(vexo::detail::PredictionBlockRows(1000000, 8), 32768);
    EXPECT_EQ(vexo::detail::PredictionBlockRows(100000, 0), 32768);

    // eight threads taking blocks at once: every row handed out exactly once
    const DefaultThreads threads(8);
    // 1000 rows in blocks of 7 make 142 full blocks and a last one of 6 rows, so the threads come
    // back to the queue many times and the uneven end is covered too.
    vexo::detail::RowBlockQueue queue(1000, 7);
    // The counters are atomic because a row handed out twice could be counted by two threads at
    // once. A plain int would then be a data race and might hide the very error looked for.
    std::vector<std::atomic<int>> handedOut(1000);
    vexo::detail::RunOnForestThreads([&](unsigned, unsigned) {
      for (vexo::detail::RowBlock block = queue.Take(); block.begin < block.end; block = queue.Take())
        for (Eigen::Index row = block.begin; row < block.end; ++row)
          ++handedOut[static_cast<std::size_t>(row)];
    });
    for (std::size_t row = 0; row < handedOut.size(); ++row)
      EXPECT_EQ(handedOut[row].load(), 1) << "row " << row;
  }

  TEST(VigraRandomForestClassifier, PredictionDoesNotDependOnTheThreads)
  {
    // 6002 rows: one thread predicts 2 blocks of 3001, three and eight threads 6 of 1024 rows or
    // fewer, taken in whatever order the threads come; the rows walk the trees eight at a time, and
    // the odd ones at the end of a block alone. Every row's sums must come out to the bit.
    const vexotest::Blobs blobs = vexotest::TwoBlobs(3001, 5);
    // Declared outside the block so that the forest outlives the guard used for training. All
    // later predictions share this one forest, which leaves the thread count of the prediction as
    // the only thing that varies.
    Classifier::Pointer classifier;
    {
      const DefaultThreads threads(8);
      classifier = vexotest::TrainedForest(30, vexotest::TwoBlobs(300));
    }
    // The weights run from 0.25 to 0.85 and repeat every seven trees. Values such as 0.35 have no
    // exact binary form, so adding the trees in another order could show in the last bits.
    Eigen::MatrixXd treeWeights(30, 1);
    for (Eigen::Index j = 0; j < 30; ++j)
      treeWeights(j, 0) = 0.25 + 0.1 * static_cast<double>(j % 7);

    struct Result
    {
      Eigen::MatrixXi labels;
      Eigen::MatrixXd probabilities;
      Eigen::MatrixXi weightedLabels;
      Eigen::MatrixXd weightedProbabilities;
    };
    // The guard inside sets the thread count for both predictions and restores it on return. From
    // the second call on, the classifier still holds treeWeights when Predict runs, so equal plain
    // results also show that Predict does not let the weights into its vote.
    auto predictOn = [&](unsigned threadCount) {
      const DefaultThreads threads(threadCount);
      Result result;
      result.labels = classifier->Predict(blobs.features);
      // Copied into the result, because the weighted prediction below replaces the probabilities
      // kept in the classifier.
      result.probabilities = classifier->GetPointWiseProbabilities();
      classifier->SetTreeWeights(treeWeights);
      result.weightedLabels = classifier->PredictWeighted(blobs.features);
      result.weightedProbabilities = classifier->GetPointWiseProbabilities();
      return result;
    };
    const Result one = predictOn(1);
    for (const unsigned threadCount : {3u, 8u})
    {
      const Result many = predictOn(threadCount);
      EXPECT_EQ(many.labels, one.labels) << threadCount << " threads";
      EXPECT_TRUE((many.probabilities.array() == one.probabilities.array()).all()) << threadCount << " threads";
      EXPECT_EQ(many.weightedLabels, one.weightedLabels) << threadCount << " threads";
      EXPECT_TRUE((many.weightedProbabilities.array() == one.weightedProbabilities.array()).all()) << threadCount << " threads";
    }

    // and they are vigra's own probabilities, to the bit
    vigra::MultiArray<2, double> vigraProbabilities(vigra::Shape2(blobs.features.rows(), 2));
    classifier->GetRandomForest().predictProbabilities(vexo::detail::ViewOf(blobs.features), vigraProbabilities);
    // Differences are counted and checked once, so a mismatch gives one failure with a number
    // instead of up to 12004 separate ones.
    Eigen::Index differing = 0;
    for (Eigen::Index row = 0; row < blobs.features.rows(); ++row)
      for (Eigen::Index c = 0; c < 2; ++c)
        differing += one.probabilities(row, c) != vigraProbabilities(row, c) ? 1 : 0;
    EXPECT_EQ(differing, 0);
    // the weighted vote differs from the plain one, so the weights did reach every block
    EXPECT_FALSE((one.weightedProbabilities.array() == one.probabilities.array()).all());

    // more threads than rows still predict every row
    const DefaultThreads threads(8);
    const Eigen::MatrixXi three = classifier->Predict(blobs.features.topRows(3));
    EXPECT_EQ(three, one.labels.topRows(3));
    EXPECT_TRUE((classifier->GetPointWiseProbabilities().array() == one.probabilities.topRows(3).array()).all());
  }

  TEST(VigraRandomForestClassifier, TrainingRefusesBadInput)
  {
    const vexotest::Blobs blobs = vexotest::TwoBlobs(10);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Ten points per blob make 20 training rows, hence 20 weights. The bad value sits at a
    // different row in each matrix, 3 and 5, so the message must name the row that is really at
    // fault.
    Eigen::MatrixXd negative = Eigen::MatrixXd::Ones(20, 1);
    negative(3, 0) = -1;
    Eigen::MatrixXd notFinite = Eigen::MatrixXd::Ones(20, 1);
    notFinite(5, 0) = nan;
    // Each case spoils one aspect of an otherwise usable training set and names a part of the
    // message expected for it.
    const struct
    {
      const char *label;
      int trees;
      double samples;
      Eigen::MatrixXd features;
      Eigen::MatrixXi labels;
      Eigen::MatrixXd weights; // used when not empty
      const char *message;
    } cases[] = {
      {"negative tree count", -1, 0.6, blobs.features, blobs.labels, {}, "the tree count -1 is negative"},
      {"no samples per tree", 5, 0.0, blobs.features, blobs.labels, {}, "must be above 0"},
      {"negative samples per tree", 5, -0.5, blobs.features, blobs.labels, {}, "must be above 0"},
      {"NaN samples per tree", 5, nan, blobs.features, blobs.labels, {}, "must be above 0"},
      {"no rows", 5, 0.6, Eigen::MatrixXd(0, 2), Eigen::MatrixXi(0, 1), {}, "no training rows"},
      {"no label column", 5, 0.6, blobs.features, Eigen::MatrixXi(20, 0), {}, "no label column"},
      {"rows differ", 5, 0.6, blobs.features, blobs.labels.topRows(19), {}, "shape mismatch between features and response"},
      {"fewer weights than rows", 5, 0.6, blobs.features, blobs.labels, Eigen::MatrixXd::Ones(19, 1), "19 weights for 20 rows"},
      {"no weight column", 5, 0.6, blobs.features, blobs.labels, Eigen::MatrixXd(20, 0), "0 weights for 20 rows"},
      {"negative weight", 5, 0.6, blobs.features, blobs.labels, negative, "weight of row 3 is -1"},
      {"weight not finite", 5, 0.6, blobs.features, blobs.labels, notFinite, "weight of row 5 is nan"},
    };
    for (const auto &c : cases)
    {
      SCOPED_TRACE(c.label);
      auto classifier = vexotest::TrainedForest(3, blobs);
      // This is a copy of the first tree's nodes, not a reference, so it still holds the old tree
      // if training should replace the forest.
      const auto before = classifier->GetRandomForest().trees_[0].topology_;
      classifier->SetTreeCount(c.trees);
      classifier->SetSamplesPerTree(c.samples);
      // The second condition is for the matrix of 20 rows and no columns: its size is 0, yet it
      // has to be passed on to be refused. A default-made matrix has no rows either and means that
      // the case uses no weights.
      if (c.weights.size() > 0 || c.weights.rows() > 0)
      {
        classifier->SetPointWiseWeight(c.weights);
        classifier->UsePointWiseWeight(true);
      }
      try
      {
        classifier->Train(c.features, c.labels);
        ADD_FAILURE() << "no exception";
      }
      catch (const vexo::Exception &error)
      {
        EXPECT_THAT(error.what(), HasSubstr(c.message));
      }
      // the forest is the one of the last training
      EXPECT_EQ(classifier->GetRandomForest().tree_count(), 3);
      // Equal counts alone could not tell the old forest from a regrown one, so the node structure
      // of the first tree is compared as well.
      EXPECT_EQ(classifier->GetRandomForest().trees_[0].topology_, before);
    }
  }

  TEST(VigraRandomForestClassifier, TreeCountZeroLeavesAForestWithoutTrees)
  {
    const vexotest::Blobs blobs = vexotest::TwoBlobs(10);
    // Zero trees is a valid setting for training, unlike a negative count, and gives an empty
    // forest with an empty weight matrix. Only prediction refuses it, since there is no tree to
    // ask.
    auto classifier = vexotest::TrainedForest(0, blobs);
    EXPECT_EQ(classifier->GetRandomForest().trees_.size(), 0u);
    EXPECT_EQ(classifier->GetTreeWeights().rows(), 0);
    EXPECT_THROW(classifier->Predict(blobs.features), vexo::Exception);
    EXPECT_THROW(Classifier::New()->Predict(blobs.features), vexo::Exception); // never trained
  }

  TEST(VigraRandomForestClassifier, PredictionRefusesBadRows)
  {
    const vexotest::Blobs blobs = vexotest::TwoBlobs(10);
    auto classifier = vexotest::TrainedForest(3, blobs);
    Eigen::MatrixXd withNaN = blobs.features;
    // One NaN among 40 values is enough to refuse the whole matrix, in the plain as well as in the
    // weighted prediction.
    withNaN(4, 1) = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THAT([&] { classifier->Predict(withNaN); },
                ::testing::ThrowsMessage<vexo::Exception>(HasSubstr(vexo::detail::NaNInFeatureMatrix)));
    EXPECT_THAT([&] { classifier->PredictWeighted(withNaN); },
                ::testing::ThrowsMessage<vexo::Exception>(HasSubstr(vexo::detail::NaNInFeatureMatrix)));
    // The forest was trained on two columns, so a matrix with one column lacks a feature that the
    // trees may ask for.
    EXPECT_THAT([&] { classifier->Predict(blobs.features.leftCols(1)); },
                ::testing::ThrowsMessage<vexo::Exception>(HasSubstr(vexo::detail::TooFewColumns)));
  }

  TEST(VigraRandomForestClassifier, TreeDepth)
  {
    const vexotest::Blobs blobs = vexotest::TwoBlobs(50);
    // depth 0: every tree is one leaf of the finite class proportions of its sample
    auto stumps = Classifier::New();
    stumps->SetTreeCount(4);
    stumps->SetMaximumTreeDepth(0);
    stumps->Train(blobs.features, blobs.labels);
    for (const auto &tree : stumps->GetRandomForest().trees_)
    {
      // Four entries are the smallest tree: two for the tree as a whole, then the type of the root
      // and the position of its parameters. In the parameters the two class proportions stand at 1
      // and 2, and they must add up to 1.
      ASSERT_EQ(tree.topology_.size(), 4u);
      EXPECT_EQ(tree.topology_[2], vigra::e_ConstProbNode);
      EXPECT_TRUE(std::isfinite(tree.parameters_[1]) && std::isfinite(tree.parameters_[2]));
      EXPECT_DOUBLE_EQ(tree.parameters_[1] + tree.parameters_[2], 1.0);
    }
    stumps->Predict(blobs.features);
    EXPECT_TRUE(stumps->GetPointWiseProbabilities().allFinite());

    auto shallow = Classifier::New();
    shallow->SetTreeCount(4);
    // The limit counts the steps from the root down to a leaf, so 2 allows at most two splits in a
    // row and four leaves. Trees may stop earlier, hence the check for less or equal.
    shallow->SetMaximumTreeDepth(2);
    shallow->Train(blobs.features, blobs.labels);
    for (const auto &tree : shallow->GetRandomForest().trees_)
      EXPECT_LE(Depth(tree), 2);
  }

  TEST(VigraRandomForestClassifier, PointWeightsSteerTheForest)
  {
    // Labels alternate along one column, so no cut separates them; weighing label 2 with 0 leaves
    // only label 1, and every leaf predicts it with certainty.
    Eigen::MatrixXd features(40, 1);
    Eigen::MatrixXi labels(40, 1);
    Eigen::MatrixXd weights(40, 1);
    for (int i = 0; i < 40; ++i)
    {
      // Row 0 gets feature 0, label 1 and weight 1; row 1 gets feature 1, label 2 and weight 0,
      // and so on in turn.
      features(i, 0) = i;
      labels(i, 0) = 1 + i % 2;
      weights(i, 0) = i % 2 == 0 ? 1.0 : 0.0;
    }
    auto classifier = Classifier::New();
    classifier->SetTreeCount(5);
    classifier->SetPointWiseWeight(weights);
    classifier->UsePointWiseWeight(true);
    classifier->Train(features, labels);
    EXPECT_EQ(classifier->Predict(features), Eigen::MatrixXi::Ones(40, 1));
    // Column 0 belongs to label 1. The comparison is exact because with no weight on label 2 a
    // leaf's share of label 1 is a number divided by itself.
    EXPECT_EQ(classifier->GetPointWiseProbabilities().col(0), Eigen::VectorXd::Ones(40));
  }

  TEST(VigraRandomForestClassifier, RandomSplitsStillSeparateTheBlobs)
  {
    const vexotest::Blobs blobs = vexotest::TwoBlobs(100);
    auto classifier = Classifier::New();
    classifier->SetTreeCount(30);
    classifier->GetPropertyList()->SetBoolProperty(keys::UseRandomSplit, true);
    classifier->Train(blobs.features, blobs.labels);
    const vexotest::Blobs held = vexotest::TwoBlobs(100, 11);
    // The bound is 190 of 200 rows, a little lower than the 195 asked of the ordinary splits on
    // the same blobs.
    EXPECT_GE((classifier->Predict(held.features).array() == held.labels.array()).count(), 190);
  }

  TEST(VigraRandomForestClassifier, TreeWeights)
  {
    const vexotest::Blobs blobs = vexotest::TwoBlobs(20);
    auto classifier = vexotest::TrainedForest(10, blobs);
    classifier->SetTreeWeight(2, 0.5);
    Eigen::MatrixXd expected = Eigen::MatrixXd::Ones(10, 1);
    expected(2, 0) = 0.5;
    EXPECT_EQ(classifier->GetTreeWeights(), expected);
    // Ten trees have the indices 0 to 9, so 10 is the first one past the end and -1 lies before
    // the start. Both must throw rather than write outside the matrix.
    EXPECT_THROW(classifier->SetTreeWeight(10, 1.0), vexo::Exception);
    EXPECT_THROW(classifier->SetTreeWeight(-1, 1.0), vexo::Exception);

    // weights of the right shape stay, others are reset to ones by both predictions
    classifier->Predict(blobs.features);
    EXPECT_EQ(classifier->GetTreeWeights(), expected);
    classifier->SetTreeWeights(Eigen::MatrixXd::Constant(3, 1, 2.0));
    classifier->PredictWeighted(blobs.features);
    EXPECT_EQ(classifier->GetTreeWeights(), Eigen::MatrixXd::Ones(10, 1));
    // This matrix has the right number of values but lies the wrong way round: one row of ten
    // instead of ten rows of one. It counts as a wrong shape just like the three weights above.
    classifier->SetTreeWeights(Eigen::MatrixXd::Constant(1, 10, 2.0));
    classifier->Predict(blobs.features);
    EXPECT_EQ(classifier->GetTreeWeights(), Eigen::MatrixXd::Ones(10, 1));
  }

  TEST(VigraRandomForestClassifier, WeightedPrediction)
  {
    const vexotest::Blobs blobs = vexotest::TwoBlobs(30);
    auto classifier = vexotest::TrainedForest(3, blobs);
    // all weights 1 and the forest's weighted option off: the mean of the leaves, as Predict gives
    const Eigen::MatrixXi plain = classifier->Predict(blobs.features);
    const Eigen::MatrixXd plainProbabilities = classifier->GetPointWiseProbabilities();
    EXPECT_EQ(classifier->PredictWeighted(blobs.features), plain);
    // Closeness within 1e-12 is enough here: the weighted way of averaging may round differently
    // from the plain one, so equal bits are not asked for.
    EXPECT_TRUE(classifier->GetPointWiseProbabilities().isApprox(plainProbabilities, 1e-12));

    // weights 0, 0, 1: the third tree alone decides
    Eigen::MatrixXd weights(3, 1);
    weights << 0, 0, 1;
    classifier->SetTreeWeights(weights);
    classifier->PredictWeighted(blobs.features);
    const auto &third = classifier->GetRandomForest().trees_[2];
    // Eigen stores columns one after another, so a step down a column is 1 and a step to the next
    // column is 60: row 5 of column 1 is element 65. The cast only removes const to fit the view's
    // type; the features are just read through it.
    const vexo::detail::FeatureView view(vigra::Shape2(60, 2), vigra::Shape2(1, 60), const_cast<double *>(blobs.features.data()));
    for (int row = 0; row < 60; ++row)
    {
      const auto leaf = third.predict(vigra::rowVector(view, row));
      EXPECT_DOUBLE_EQ(classifier->GetPointWiseProbabilities()(row, 0), leaf[0]);
      EXPECT_DOUBLE_EQ(classifier->GetPointWiseProbabilities()(row, 1), leaf[1]);
    }

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each vector has three rows and one column, the right shape for three trees, so it is not
    // reset to ones but has to be refused for its values. The first still sums to 1 and fails only
    // for its negative entry; the last leaves a sum of 0 to divide by.
    for (const Eigen::Vector3d &bad : {Eigen::Vector3d(1, -1, 1), Eigen::Vector3d(1, nan, 1), Eigen::Vector3d(0, 0, 0)})
    {
      classifier->SetTreeWeights(bad);
      EXPECT_THROW(classifier->PredictWeighted(blobs.features), vexo::Exception);
    }
  }

  TEST(VigraRandomForestClassifier, CopiesAndClones)
  {
    const vexotest::Blobs blobs = vexotest::TwoBlobs(20);
    auto classifier = vexotest::TrainedForest(4, blobs);
    classifier->SetItemList({"a", "b"});

    // CreateAnother and Clone give new default classifiers
    const itk::LightObject::Pointer created = classifier->CreateAnother();
    // The raw pointer stays valid because the smart pointer above keeps the object alive until the
    // test ends.
    auto *another = dynamic_cast<Classifier *>(created.GetPointer());
    ASSERT_NE(another, nullptr);
    EXPECT_EQ(another->GetRandomForest().trees_.size(), 0u);
    EXPECT_TRUE(another->GetPropertyList()->IsEmpty());
    auto clone = classifier->Clone();
    EXPECT_EQ(clone->GetRandomForest().trees_.size(), 0u);
    EXPECT_TRUE(clone->GetPropertyList()->IsEmpty());

    // the copy constructor copies forest, weights and properties, and the copy watches its own list
    Classifier::Pointer copy = new Classifier(*classifier);
    // An ITK object starts with one reference and the smart pointer added a second. Giving up the
    // first leaves the smart pointer as the only owner; without this the copy would never be
    // freed.
    copy->UnRegister();
    EXPECT_EQ(copy->GetRandomForest().trees_.size(), 4u);
    EXPECT_EQ(copy->GetTreeWeights(), classifier->GetTreeWeights());
    EXPECT_THAT(copy->GetItemList(), ElementsAre("a", "b"));
    EXPECT_EQ(copy->Predict(blobs.features), classifier->Predict(blobs.features));
    // Changing the copy's list must update the values that the copy prints. If it still listened
    // only to the list of the original, the new count of 9 would not appear.
    copy->SetTreeCount(9);
    std::ostringstream out;
    copy->PrintParameter(out);
    EXPECT_THAT(out.str(), HasSubstr("treecount\t\t9\n"));
  }

  TEST(VigraRandomForestClassifier, SetRandomForest)
  {
    const vexotest::Blobs blobs = vexotest::TwoBlobs(20);
    const auto source = vexotest::TrainedForest(30, blobs);
    auto classifier = Classifier::New();
    // Two weights do not fit a forest of 30 trees. Taking over the forest leaves them as they are,
    // and it is the next prediction that resets a wrong shape.
    classifier->SetTreeWeights(Eigen::MatrixXd::Constant(2, 1, 3.0));
    classifier->SetRandomForest(source->GetRandomForest());
    int trees = 0;
    EXPECT_TRUE(classifier->GetPropertyList()->GetIntProperty(keys::TreeCount, trees));
    EXPECT_EQ(trees, 30);
    int minimum = 0;
    EXPECT_TRUE(classifier->GetPropertyList()->GetIntProperty(keys::MinimalSplitNodeSize, minimum));
    EXPECT_EQ(minimum, 5);
    // The tree depth stays without a property after the takeover. The variable only serves as a
    // target for the read and is not used again.
    EXPECT_FALSE(classifier->GetPropertyList()->GetIntProperty(keys::TreeDepth, trees));
    EXPECT_EQ(classifier->GetTreeWeights(), Eigen::MatrixXd::Constant(2, 1, 3.0));
    EXPECT_EQ(classifier->Predict(blobs.features), source->Predict(blobs.features));

    // a forest that was never trained is refused before anything changes
    auto untouched = Classifier::New();
    // The refusal comes as vigra's own exception type, not as the toolkit's, so a handler for
    // vexo::Exception alone would miss it.
    EXPECT_THROW(untouched->SetRandomForest(Classifier::ForestType()), vigra::PreconditionViolation);
    EXPECT_TRUE(untouched->GetPropertyList()->IsEmpty());
  }

  TEST(VigraRandomForestClassifier, OnlineTraining)
  {
    const vexotest::Blobs blobs = vexotest::TwoBlobs(20);
    auto classifier = vexotest::TrainedForest(3, blobs);
    // An ordinary training does not prepare the forest for later rows, so online training must
    // refuse it with a message that says what is needed.
    EXPECT_THAT([&] { classifier->OnlineTrain(blobs.features, blobs.labels); },
                ::testing::ThrowsMessage<vexo::Exception>(HasSubstr("online learning must be enabled")));

    // a forest learned by vigra with online learning prepared and threshold adjustment on carries the
    // state it needs; without threshold adjustment it lacks the split nodes' counts
    const vexotest::Blobs more = vexotest::TwoBlobs(10, 5);
    const vexo::detail::FeatureView featureView = vexo::detail::ViewOf(blobs.features);
    const vexo::detail::LabelView labelView = vexo::detail::ViewOf(blobs.labels);
    Classifier::ForestType withoutCounts(vigra::RandomForestOptions().tree_count(3).prepare_online_learning(true));
    withoutCounts.learn(featureView, labelView);
    classifier->SetRandomForest(withoutCounts);
    EXPECT_THROW(classifier->OnlineTrain(blobs.features, blobs.labels), vexo::Exception);

    Classifier::ForestType online(vigra::RandomForestOptions().tree_count(3).prepare_online_learning(true));
    // The switch has to be set before learn, because the counts of the split nodes are gathered
    // while the trees grow.
    online.online_visitor_.adjust_thresholds = true;
    online.learn(featureView, labelView);
    classifier->SetRandomForest(online);
    Eigen::MatrixXd features(60, 2);
    // The 40 rows that the forest already knows come first and the 20 new ones follow. Labels are
    // stacked in the same order below, so each row keeps its own label.
    features << blobs.features, more.features;
    Eigen::MatrixXi labels(60, 1);
    labels << blobs.labels, more.labels;
    classifier->OnlineTrain(features, labels);
    EXPECT_EQ(classifier->Predict(features).rows(), 60);
  }
} // namespace
