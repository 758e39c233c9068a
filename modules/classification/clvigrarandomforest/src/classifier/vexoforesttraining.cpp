/*
 * Supplies the parts of forest training that do not depend on the split rule: views of the
 * caller's matrices, input checks, vigra options and seeds. The views point into the matrices they
 * are made from, so these must outlive them and keep their size. Randomness comes in two steps,
 * one random draw per run and then a key of that draw and the tree's index, which makes a tree's
 * sequence independent of the thread count.
 */
#include "vexoforesttraining.h"

#include <cmath>

#include "vexoexception.h"

namespace vexo
{
  namespace detail
  {
    // vigra counts strides in elements: 1 down a column, rows() to the next one. In a 5 x 3
    // matrix, element (2, 1) is at 2 + 1 * 5 = 7. The const_cast is there because the view type
    // takes a mutable pointer.
    FeatureView ViewOf(const Eigen::MatrixXd &matrix)
    {
      return FeatureView(vigra::Shape2(matrix.rows(), matrix.cols()), vigra::Shape2(1, matrix.rows()), const_cast<double *>(matrix.data()));
    }

    LabelView ViewOf(const Eigen::MatrixXi &matrix)
    {
      return LabelView(vigra::Shape2(matrix.rows(), matrix.cols()), vigra::Shape2(1, matrix.rows()), const_cast<int *>(matrix.data()));
    }

    void CheckTrainingInput(const Eigen::MatrixXd &features, const Eigen::MatrixXi &labels, const RandomForestParameter &parameter,
                            const Eigen::MatrixXd &pointWeights)
    {
      if (parameter.TreeCount < 0)
        vexoThrow() << "Cannot train the forest: the tree count " << parameter.TreeCount << " is negative";
      // The negated comparison also refuses NaN, which a test for <= 0 would let through.
      if (!(parameter.SamplesPerTree > 0.0))
        vexoThrow() << "Cannot train the forest: the fraction of samples per tree must be above 0, not " << parameter.SamplesPerTree;
      if (features.rows() == 0)
        vexoThrow() << "Cannot train the forest: there are no training rows";
      if (labels.cols() == 0)
        vexoThrow() << "Cannot train the forest: there is no label column";
      if (features.rows() != labels.rows())
        vexoThrow() << "RandomForest::learn(): shape mismatch between features and response.";
      if (!parameter.UsePointBasedWeight)
        return;
      const Eigen::Index rows = features.rows();
      // Surplus weights are accepted, and only column 0 is read. A matrix can have rows but no
      // columns, hence the separate case that reports 0 weights.
      if (pointWeights.cols() == 0 || pointWeights.rows() < rows)
        vexoThrow() << "Cannot train the forest: point-wise weights are used, but there are " << (pointWeights.cols() == 0 ? 0 : pointWeights.rows())
                    << " weights for " << rows << " rows";
      for (Eigen::Index r = 0; r < rows; ++r)
      {
        const double weight = pointWeights(r, 0);
        if (!std::isfinite(weight) || weight < 0.0)
          vexoThrow() << "Cannot train the forest: the point-wise weight of row " << r << " is " << weight
                      << "; weights must be finite and not negative";
      }
    }

    vigra::RandomForestOptions TrainingOptions(const vigra::RandomForestOptions &current, const RandomForestParameter &parameter)
    {
      // Starting from a copy keeps the settings not named below as they were. The cast requires
      // the parameter's stratification values to match those of RF_OptionTag.
      vigra::RandomForestOptions options = current;
      options.use_stratification(static_cast<vigra::RF_OptionTag>(parameter.Stratification))
        .sample_with_replacement(parameter.SampleWithReplacement)
        .samples_per_tree(parameter.SamplesPerTree)
        .min_split_node_size(parameter.MinimumSplitNodeSize)
        .prepare_online_learning(false);
      return options;
    }

    vigra::UInt32 DrawForestSeed()
    {
      // The generator is seeded from vigra's random source, so repeated runs on the same data
      // normally grow different forests.
      const vigra::RandomMT19937 source(vigra::RandomSeed);
      return source();
    }

    void SeedTree(vigra::RandomMT19937 &generator, vigra::UInt32 forestSeed, int tree)
    {
      // Seed and index stay separate words of the key. If they were added, seed 10 with tree 3
      // would repeat the sequence of seed 11 with tree 2.
      const vigra::UInt32 key[2] = {forestSeed, static_cast<vigra::UInt32>(tree)};
      generator.seed(key, 2);
    }
  } // namespace detail
} // namespace vexo
