#include "vexoforestprediction.h"

#include <cmath>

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

      template <class Body>
      void PredictRows(const Forest &forest, const Eigen::MatrixXd &features, Eigen::MatrixXi &labels, Eigen::MatrixXd &probabilities,
                       Body body)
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
          body(featureBlock, probabilityBlock);
          LabelsOfRows(forest, probabilities, block, labels);
        });
      }
    } // namespace

    void PredictForest(const Forest &forest, const Eigen::MatrixXd &features, Eigen::MatrixXi &labels, Eigen::MatrixXd &probabilities)
    {
      // One probability pass per row; the label follows from the probabilities.
      PredictRows(forest, features, labels, probabilities, [&forest](const FeatureView &featureBlock, FeatureView &probabilityBlock) {
        forest.predictProbabilities(featureBlock, probabilityBlock);
      });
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

      const double byLeafSize = forest.options().predict_weighted_ ? 1.0 : 0.0;
      const int classes = forest.class_count();
      PredictRows(forest, features, labels, probabilities, [&](const FeatureView &featureBlock, FeatureView &probabilityBlock) {
        for (vigra::MultiArrayIndex row = 0; row < featureBlock.shape(0); ++row)
        {
          const auto featureRow = vigra::rowVector(featureBlock, row);
          double total = 0.0;
          for (int tree = 0; tree < forest.tree_count(); ++tree)
          {
            // predict() fails for a leaf that holds no class probabilities.
            const auto leaf = forest.trees_[tree].predict(featureRow);
            const double leafSize = *(leaf - 1);
            const double scale = (byLeafSize * leafSize + 1.0 - byLeafSize) * treeWeights(tree, 0);
            for (int c = 0; c < classes; ++c)
            {
              const double vote = scale * leaf[c];
              probabilityBlock(row, c) += vote;
              total += vote;
            }
          }
          for (int c = 0; c < classes; ++c)
            probabilityBlock(row, c) /= total;
        }
      });
    }
  } // namespace detail
} // namespace vexo
