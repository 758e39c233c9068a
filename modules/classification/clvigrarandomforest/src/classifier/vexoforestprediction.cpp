#include "vexoforestprediction.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "vexoexception.h"
#include "vexoforestthreads.h"
#include "vexoforesttraining.h"

namespace vexo
{
  namespace detail
  {
    namespace
    {
      void CheckPredictionInput(const Forest &forest, const Eigen::MatrixXd &features)
      {
        if (!forest.ext_param_.used() || forest.trees_.size() == 0 || static_cast<int>(forest.trees_.size()) != forest.tree_count())
          vexoThrow() << "Cannot predict: the forest has no trees (it was not trained, or trained with a tree count of 0)";
        if (features.cols() < forest.feature_count())
          vexoThrow() << TooFewColumns;
        if (features.hasNaN())
          vexoThrow() << NaNInFeatureMatrix;
      }

      /** Label of each row of `probabilities`: the class of its first largest entry. */
      void LabelsOfRows(const Forest &forest, const Eigen::MatrixXd &probabilities, const RowBlock &block, Eigen::MatrixXi &labels)
      {
        for (Eigen::Index row = block.begin; row < block.end; ++row)
        {
          Eigen::Index best = 0;
          probabilities.row(row).maxCoeff(&best);
          labels(row, 0) = forest.ext_param_.classes[static_cast<std::size_t>(best)];
        }
      }

      /** Rows predicted together, tree by tree: while they pass through one tree its upper nodes stay
       *  in the cache, and their features stay there for the next tree. */
      constexpr vigra::MultiArrayIndex ChunkRows = 16384;

      /** Class probabilities of the rows of `features`: each tree votes with its leaf's class
       *  probabilities scaled by its weight (1 without tree weights) and, when the forest predicts
       *  weighted, by the leaf's sample count; a row's votes are summed tree by tree in the forest's
       *  order and divided by their total, as vigra's probability prediction does. */
      void PredictBlock(const Forest &forest, const Eigen::MatrixXd *treeWeights, const FeatureView &features, FeatureView &probabilities)
      {
        const int trees = forest.tree_count();
        const int classes = forest.class_count();
        const double byLeafSize = forest.options().predict_weighted_ ? 1.0 : 0.0;
        std::vector<double> totals(static_cast<std::size_t>(std::min(ChunkRows, features.shape(0))));
        for (vigra::MultiArrayIndex start = 0; start < features.shape(0); start += ChunkRows)
        {
          const vigra::MultiArrayIndex end = std::min(start + ChunkRows, features.shape(0));
          std::fill(totals.begin(), totals.end(), 0.0);
          for (int tree = 0; tree < trees; ++tree)
          {
            const double treeWeight = treeWeights != nullptr ? (*treeWeights)(tree, 0) : 1.0;
            for (vigra::MultiArrayIndex row = start; row < end; ++row)
            {
              // predict() fails for a leaf that holds no class probabilities.
              const auto leaf = forest.trees_[tree].predict(vigra::rowVector(features, row));
              const double scale = (byLeafSize * *(leaf - 1) + 1.0 - byLeafSize) * treeWeight;
              for (int c = 0; c < classes; ++c)
              {
                const double vote = scale * leaf[c];
                probabilities(row, c) += vote;
                totals[row - start] += vote;
              }
            }
          }
          for (vigra::MultiArrayIndex row = start; row < end; ++row)
            for (int c = 0; c < classes; ++c)
              probabilities(row, c) /= totals[row - start];
        }
      }

      void PredictRows(const Forest &forest, const Eigen::MatrixXd *treeWeights, const Eigen::MatrixXd &features, Eigen::MatrixXi &labels,
                       Eigen::MatrixXd &probabilities)
      {
        CheckPredictionInput(forest, features);
        const Eigen::Index rows = features.rows();
        probabilities = Eigen::MatrixXd::Zero(rows, forest.class_count());
        labels = Eigen::MatrixXi::Zero(rows, 1);
        const FeatureView featureView = ViewOf(features);
        FeatureView probabilityView = ViewOf(probabilities);
        RunOnForestThreads([&](unsigned thread, unsigned threads) {
          const RowBlock block = BlockOfRows(rows, thread, threads);
          if (block.begin == block.end)
            return;
          const FeatureView featureBlock = featureView.subarray(vigra::Shape2(block.begin, 0), vigra::Shape2(block.end, featureView.shape(1)));
          FeatureView probabilityBlock =
            probabilityView.subarray(vigra::Shape2(block.begin, 0), vigra::Shape2(block.end, probabilityView.shape(1)));
          PredictBlock(forest, treeWeights, featureBlock, probabilityBlock);
          LabelsOfRows(forest, probabilities, block, labels);
        });
      }
    } // namespace

    void PredictForest(const Forest &forest, const Eigen::MatrixXd &features, Eigen::MatrixXi &labels, Eigen::MatrixXd &probabilities)
    {
      PredictRows(forest, nullptr, features, labels, probabilities);
    }

    void PredictForestWeighted(const Forest &forest, const Eigen::MatrixXd &treeWeights, const Eigen::MatrixXd &features,
                               Eigen::MatrixXi &labels, Eigen::MatrixXd &probabilities)
    {
      if (treeWeights.rows() != forest.tree_count() || treeWeights.cols() != 1)
        vexoThrow() << "Cannot predict weighted: there are " << treeWeights.rows() << " x " << treeWeights.cols() << " tree weights for "
                    << forest.tree_count() << " trees";
      bool anyWeight = false;
      for (Eigen::Index j = 0; j < treeWeights.rows(); ++j)
      {
        const double weight = treeWeights(j, 0);
        if (!std::isfinite(weight) || weight < 0.0)
          vexoThrow() << "Cannot predict weighted: the weight of tree " << j << " is " << weight << "; tree weights must be finite and not negative";
        anyWeight = anyWeight || weight > 0.0;
      }
      if (!anyWeight)
        vexoThrow() << "Cannot predict weighted: every tree weight is 0";
      PredictRows(forest, &treeWeights, features, labels, probabilities);
    }
  } // namespace detail
} // namespace vexo
