#include "vexoforestprediction.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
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

      /** The links of a node of a compact tree, stored in the bytes of one double. */
      struct Links
      {
        /** The split column; -1 for a leaf. */
        std::int32_t column;
        /** A split node's right child. */
        std::int32_t right;
      };
      static_assert(sizeof(Links) == sizeof(double), "a node's links fill one double");

      /** One tree of the forest laid out for prediction, in depth-first order: a split node is its
       *  threshold and its links, and its left child follows it; a leaf is its sample count, its
       *  links and its class probabilities. A walk thus reads one cache line per split (often none,
       *  going left) and finds the class probabilities beside the leaf, where vigra's layout reads
       *  its node, its threshold elsewhere and its probabilities elsewhere again. No values when the
       *  tree holds a node type other than threshold splits and constant-probability leaves: vigra's
       *  own walk then handles it (and refuses leaves without class probabilities). */
      struct CompactTree
      {
        std::vector<double> values;
      };

      double AsDouble(Links links)
      {
        double value;
        std::memcpy(&value, &links, sizeof(value));
        return value;
      }

      Links LinksAt(const double *value)
      {
        Links links;
        std::memcpy(&links, value, sizeof(links));
        return links;
      }

      /** `tree` laid out for prediction by a forest of `columns` columns and `classes` classes. */
      CompactTree Compact(const vigra::detail::DecisionTree &tree, int columns, int classes)
      {
        CompactTree compact;
        const auto &topology = tree.topology_;
        const auto &parameters = tree.parameters_;
        const std::size_t size = topology.size();
        // A node takes at least two entries of the topology and at most 2 + classes values here, so
        // a sound tree needs no more values than this; a tree that reaches nodes more often is left
        // to vigra.
        const std::size_t mostValues = std::min<std::size_t>((size / 2) * (2 + static_cast<std::size_t>(classes)),
                                                             std::numeric_limits<std::int32_t>::max());
        struct Pending
        {
          vigra::Int32 node;
          std::int64_t parent; // the position of the split whose right child this is, or -1
        };
        std::vector<Pending> pending{{2, -1}};
        while (!pending.empty())
        {
          const Pending entry = pending.back();
          pending.pop_back();
          const std::size_t node = static_cast<std::size_t>(entry.node);
          const std::size_t position = compact.values.size();
          if (position + 2 + static_cast<std::size_t>(classes) > mostValues || node + 1 >= size)
            return CompactTree{};
          if (entry.parent >= 0)
          {
            Links links = LinksAt(&compact.values[static_cast<std::size_t>(entry.parent) + 1]);
            links.right = static_cast<std::int32_t>(position);
            compact.values[static_cast<std::size_t>(entry.parent) + 1] = AsDouble(links);
          }
          const std::size_t address = static_cast<std::size_t>(topology[node + 1]);
          if (topology[node] == vigra::i_ThresholdNode && node + 4 < size && address + 1 < parameters.size() &&
              topology[node + 4] >= 0 && topology[node + 4] < columns)
          {
            compact.values.push_back(parameters[address + 1]);
            compact.values.push_back(AsDouble({topology[node + 4], 0}));
            pending.push_back({topology[node + 3], static_cast<std::int64_t>(position)});
            pending.push_back({topology[node + 2], -1});
          }
          else if (topology[node] == vigra::e_ConstProbNode && address + static_cast<std::size_t>(classes) < parameters.size())
          {
            compact.values.push_back(parameters[address]);
            compact.values.push_back(AsDouble({-1, 0}));
            compact.values.insert(compact.values.end(), parameters.begin() + address + 1, parameters.begin() + address + 1 + classes);
          }
          else
            return CompactTree{};
        }
        return compact;
      }

      struct Leaf
      {
        double sampleCount;
        const double *probabilities;
      };

      /** The leaf that `row` (its feature values side by side) reaches in `tree`. Goes left when the
       *  value is below the threshold, as vigra does. */
      Leaf LeafOf(const CompactTree &tree, const vigra::detail::DecisionTree &vigraTree, const double *row, const FeatureView &features,
                  vigra::MultiArrayIndex rowIndex)
      {
        if (tree.values.empty())
        {
          const auto probabilities = vigraTree.predict(vigra::rowVector(features, rowIndex));
          return {*(probabilities - 1), &*probabilities};
        }
        const double *values = tree.values.data();
        std::size_t node = 0;
        for (Links links = LinksAt(values + 1); links.column >= 0; links = LinksAt(values + node + 1))
          node = row[links.column] < values[node] ? node + 2 : static_cast<std::size_t>(links.right);
        return {values[node], values + node + 2};
      }

      /** Rows walked through a tree side by side. A lone walk stalls at every split, waiting for its
       *  node to come from memory and for its branch to be known (a guess at a noisy split fails
       *  half of the time); walks that do not depend on each other overlap those waits, and taking
       *  the next node by arithmetic instead of a branch leaves nothing to guess. */
      constexpr int Lanes = 8;

      /** LeafOf for the Lanes rows that follow each other from `rows` (`columns` values each) in a
       *  tree with values. A walk that has reached its leaf stays there while the others go on. */
      void LeavesOf(const CompactTree &tree, const double *rows, vigra::MultiArrayIndex columns, Leaf *leaves)
      {
        const double *values = tree.values.data();
        std::int64_t node[Lanes] = {};
        for (bool walking = true; walking;)
        {
          walking = false;
          for (int lane = 0; lane < Lanes; ++lane)
          {
            const Links links = LinksAt(values + node[lane] + 1);
            const bool split = links.column >= 0;
            const double value = rows[lane * columns + (split ? links.column : 0)];
            const std::int64_t right = !(value < values[node[lane]]);
            const std::int64_t next = node[lane] + 2 + right * (static_cast<std::int64_t>(links.right) - node[lane] - 2);
            node[lane] = split ? next : node[lane];
            walking = walking || split;
          }
        }
        for (int lane = 0; lane < Lanes; ++lane)
          leaves[lane] = {values[node[lane]], values + node[lane] + 2};
      }

      /** What one thread keeps from block to block. */
      struct BlockScratch
      {
        /** The block's features row by row, so that a row's walk through a tree touches two or
         *  three cache lines instead of one per split. */
        std::vector<double> rows;
        std::vector<double> totals;
      };

      /** Class probabilities of the rows of `features`, passed through the trees one after the other
       *  (while the block passes through one tree its upper nodes stay in the cache, and the block's
       *  features stay there for the next tree): each tree votes with its leaf's class probabilities
       *  scaled by its weight (1 without tree weights) and, when the forest predicts weighted, by the
       *  leaf's sample count; a row's votes are summed tree by tree in the forest's order and divided
       *  by their total, as vigra's probability prediction does. A row's result therefore does not
       *  depend on the block or thread it is predicted in. */
      void PredictBlock(const Forest &forest, const std::vector<CompactTree> &compactTrees, const Eigen::MatrixXd *treeWeights,
                        const FeatureView &features, FeatureView &probabilities, BlockScratch &scratch)
      {
        const int trees = forest.tree_count();
        const int classes = forest.class_count();
        const double byLeafSize = forest.options().predict_weighted_ ? 1.0 : 0.0;
        const vigra::MultiArrayIndex rows = features.shape(0);
        // The forest's columns only: further columns of the caller's matrix are never read.
        const vigra::MultiArrayIndex columns = forest.feature_count();
        scratch.rows.resize(static_cast<std::size_t>(rows * columns));
        for (vigra::MultiArrayIndex column = 0; column < columns; ++column)
          for (vigra::MultiArrayIndex row = 0; row < rows; ++row)
            scratch.rows[static_cast<std::size_t>(row * columns + column)] = features(row, column);
        scratch.totals.assign(static_cast<std::size_t>(rows), 0.0);
        for (int tree = 0; tree < trees; ++tree)
        {
          const double treeWeight = treeWeights != nullptr ? (*treeWeights)(tree, 0) : 1.0;
          const vigra::detail::DecisionTree &decisionTree = forest.trees_[tree];
          const CompactTree &compactTree = compactTrees[static_cast<std::size_t>(tree)];
          auto vote = [&](vigra::MultiArrayIndex row, const Leaf &leaf) {
            const double scale = (byLeafSize * leaf.sampleCount + 1.0 - byLeafSize) * treeWeight;
            for (int c = 0; c < classes; ++c)
            {
              const double value = scale * leaf.probabilities[c];
              probabilities(row, c) += value;
              scratch.totals[static_cast<std::size_t>(row)] += value;
            }
          };
          vigra::MultiArrayIndex row = 0;
          if (!compactTree.values.empty())
            for (; row + Lanes <= rows; row += Lanes)
            {
              Leaf leaves[Lanes];
              LeavesOf(compactTree, scratch.rows.data() + row * columns, columns, leaves);
              for (int lane = 0; lane < Lanes; ++lane)
                vote(row + lane, leaves[lane]);
            }
          for (; row < rows; ++row)
            vote(row, LeafOf(compactTree, decisionTree, scratch.rows.data() + row * columns, features, row));
        }
        for (vigra::MultiArrayIndex row = 0; row < rows; ++row)
          for (int c = 0; c < classes; ++c)
            probabilities(row, c) /= scratch.totals[static_cast<std::size_t>(row)];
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
        std::vector<CompactTree> compactTrees(forest.trees_.size());
        RowBlockQueue treeQueue(static_cast<Eigen::Index>(compactTrees.size()), 1);
        RunOnForestThreads([&](unsigned, unsigned) {
          for (RowBlock tree = treeQueue.Take(); tree.begin < tree.end; tree = treeQueue.Take())
          {
            const auto t = static_cast<std::size_t>(tree.begin);
            compactTrees[t] = Compact(forest.trees_[t], forest.feature_count(), forest.class_count());
          }
        });
        RowBlockQueue queue(rows, PredictionBlockRows(rows, ForestThreadCount()));
        RunOnForestThreads([&](unsigned, unsigned) {
          BlockScratch scratch;
          for (RowBlock block = queue.Take(); block.begin < block.end; block = queue.Take())
          {
            const FeatureView featureBlock =
              featureView.subarray(vigra::Shape2(block.begin, 0), vigra::Shape2(block.end, featureView.shape(1)));
            FeatureView probabilityBlock =
              probabilityView.subarray(vigra::Shape2(block.begin, 0), vigra::Shape2(block.end, probabilityView.shape(1)));
            PredictBlock(forest, compactTrees, treeWeights, featureBlock, probabilityBlock, scratch);
            LabelsOfRows(forest, probabilities, block, labels);
          }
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
