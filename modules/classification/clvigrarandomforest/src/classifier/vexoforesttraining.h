#ifndef VEXOFORESTTRAINING_H
#define VEXOFORESTTRAINING_H

// How the forest classifiers grow their trees; included only by the classifiers' sources, each of
// which instantiates GrowForest once for its split functor.

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include <Eigen/Dense>
#include <vigra/random.hxx>
#include <vigra/random_forest.hxx>

#include "vexoforestthreads.h"
#include "vexorandomforestparameter.h"

namespace vexo
{
  namespace detail
  {
    using Forest = vigra::RandomForest<int, vigra::ClassificationTag>;
    using FeatureView = vigra::MultiArrayView<2, double, vigra::StridedArrayTag>;
    using LabelView = vigra::MultiArrayView<2, int, vigra::StridedArrayTag>;

    /** vigra views of Eigen's column-major storage, without copying. */
    FeatureView ViewOf(const Eigen::MatrixXd &matrix);
    LabelView ViewOf(const Eigen::MatrixXi &matrix);

    /** Throws vexo::Exception for what training refuses before it starts: a negative tree count, a
     *  fraction of samples per tree that is not above 0, no rows, no label column, features and
     *  labels of different row counts, and, when point-wise weights are used, fewer weights than
     *  rows or a weight that is negative or not finite. */
    void CheckTrainingInput(const Eigen::MatrixXd &features, const Eigen::MatrixXi &labels, const RandomForestParameter &parameter,
                            const Eigen::MatrixXd &pointWeights);

    /** `current` with the parameter's sampling, stratification and minimum split size, and online
     *  learning off. */
    vigra::RandomForestOptions TrainingOptions(const vigra::RandomForestOptions &current, const RandomForestParameter &parameter);

    /** One seed per training run, from vigra's random seed source. */
    vigra::UInt32 DrawForestSeed();
    /** Seeds `generator` from the run's seed and the tree's index, so that every tree has its own
     *  sequence, whichever thread grows it. */
    void SeedTree(vigra::RandomMT19937 &generator, vigra::UInt32 forestSeed, int tree);

    /** Re-seeds the learning generator after each tree for the next tree's index. */
    class TreeSeedVisitor : public vigra::rf::visitors::VisitorBase
    {
    public:
      TreeSeedVisitor(vigra::RandomMT19937 &generator, vigra::UInt32 forestSeed, int firstTree)
        : m_Generator(&generator), m_ForestSeed(forestSeed), m_FirstTree(firstTree)
      {
      }
      template <class RF, class PR, class SM, class ST>
      void visit_after_tree(RF &, PR &, SM &, ST &, int index)
      {
        SeedTree(*m_Generator, m_ForestSeed, m_FirstTree + index + 1);
      }

    private:
      vigra::RandomMT19937 *m_Generator;
      vigra::UInt32 m_ForestSeed;
      int m_FirstTree;
    };

    /** Sets the split's flags, precision and depth from the parameters and, when point-wise weights
     *  are used, gives it a view of `pointWeights`. */
    template <class Split>
    void ConfigureSplit(Split &split, const RandomForestParameter &parameter, const Eigen::MatrixXd &pointWeights)
    {
      split.UsePointBasedWeight(parameter.UsePointBasedWeight);
      split.UseRandomSplit(parameter.UseRandomSplit);
      split.SetPrecision(parameter.Precision);
      split.SetMaximumTreeDepth(parameter.MaximumTreeDepth);
      if (parameter.UsePointBasedWeight)
        split.SetWeights(ViewOf(pointWeights));
    }

    /** Grows parameter.TreeCount trees with copies of `split` on the forest threads (shares as
     *  ShareOfTrees gives them) and, when all succeeded, replaces the trees and the problem
     *  description of `forest`; on failure `forest` is unchanged and the first error is rethrown. */
    template <class Split>
    void GrowForest(Forest &forest, const Split &split, const RandomForestParameter &parameter, const Eigen::MatrixXd &features,
                    const Eigen::MatrixXi &labels)
    {
      const vigra::RandomForestOptions options = TrainingOptions(forest.options(), parameter);
      const FeatureView featureView = ViewOf(features);
      const LabelView labelView = ViewOf(labels);
      const vigra::UInt32 forestSeed = DrawForestSeed();

      std::mutex lock;
      std::vector<std::pair<int, vigra::ArrayVector<vigra::detail::DecisionTree>>> grown;
      vigra::ProblemSpec<int> problem;
      bool learned = false;
      RunOnForestThreads([&](unsigned thread, unsigned threads) {
        const TreeShare share = ShareOfTrees(parameter.TreeCount, thread, threads);
        if (share.count == 0)
          return;
        Forest own(options);
        own.set_options().tree_count(static_cast<unsigned>(share.count));
        Split ownSplit(split);
        const int depth = ownSplit.GetMaximumTreeDepth();
        vigra::DepthAndSizeStopping stop(depth, parameter.MinimumSplitNodeSize);
        // vigra reads a depth of 0 or less as unlimited; here it makes the root a leaf.
        stop.max_depth_ = std::max(depth, 0);
        // The rule's base leaves these unset; it is copied for every tree.
        stop.vigra::StopBase::set_external_parameters(vigra::ProblemSpec<>(), 0, false);
        vigra::RandomMT19937 generator;
        SeedTree(generator, forestSeed, share.first);
        own.learn(featureView, labelView, TreeSeedVisitor(generator, forestSeed, share.first), ownSplit, stop, generator);

        std::lock_guard<std::mutex> guard(lock);
        grown.emplace_back();
        grown.back().first = share.first;
        grown.back().second.swap(own.trees_);
        problem = own.ext_param_;
        learned = true;
      });

      std::sort(grown.begin(), grown.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
      vigra::ArrayVector<vigra::detail::DecisionTree> trees;
      trees.reserve(static_cast<std::size_t>(std::max(parameter.TreeCount, 0)));
      for (auto &piece : grown)
        for (vigra::detail::DecisionTree &tree : piece.second)
        {
          trees.push_back(vigra::detail::DecisionTree(problem));
          trees.back().topology_.swap(tree.topology_);
          trees.back().parameters_.swap(tree.parameters_);
        }
      forest.options_ = options;
      forest.options_.tree_count_ = std::max(parameter.TreeCount, 0);
      forest.ext_param_ = learned ? problem : vigra::ProblemSpec<int>();
      forest.trees_.swap(trees);
      forest.online_visitor_ = vigra::rf::visitors::OnlineLearnVisitor();
    }
  } // namespace detail
} // namespace vexo

#endif
