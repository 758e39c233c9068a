#ifndef VEXOFORESTPREDICTION_H
#define VEXOFORESTPREDICTION_H

#include <Eigen/Dense>
#include <vigra/random_forest.hxx>

namespace vexo
{
  namespace detail
  {
    /** vigra's message for a feature row holding NaN. */
    constexpr const char *NaNInFeatureMatrix = "RandomForest::predictLabels(): NaN in feature matrix.";
    /** vigra's message for fewer feature columns than the forest was trained on. */
    constexpr const char *TooFewColumns = "RandomForestn::predictLabel(): Too few columns in feature matrix.";

    /** Labels (n x 1) and class probabilities (n x class count) of the rows of `features`, rows
     *  spread over the forest threads; the probabilities are those of vigra's probability
     *  prediction, a row's label is the class of its first largest probability. Throws
     *  vexo::Exception for a forest without trees, too few columns or a NaN feature. */
    void PredictForest(const vigra::RandomForest<int, vigra::ClassificationTag> &forest, const Eigen::MatrixXd &features,
                       Eigen::MatrixXi &labels, Eigen::MatrixXd &probabilities);

    /** The same with every tree's vote scaled by its weight (treeWeights(j, 0), one per tree), and by
     *  the leaf's sample count when the forest predicts weighted. Also refuses tree weights that are
     *  negative, not finite or all 0. */
    void PredictForestWeighted(const vigra::RandomForest<int, vigra::ClassificationTag> &forest, const Eigen::MatrixXd &treeWeights,
                               const Eigen::MatrixXd &features, Eigen::MatrixXi &labels, Eigen::MatrixXd &probabilities);
  } // namespace detail
} // namespace vexo

#endif
