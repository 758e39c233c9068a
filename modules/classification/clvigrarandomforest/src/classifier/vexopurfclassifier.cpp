/*
 * Trains a forest whose split rule receives one factor per class, computed from the label counts
 * and the class probabilities, with label 0 standing for unlabelled samples. Train converts and
 * checks the parameters first, then computes the factors, configures the split and grows the
 * trees. The factors live in a local of Train that stays in scope until GrowForest returns.
 */
#include "vexopurfclassifier.h"

#include "vexoclasshierarchy.h"
#include "vexoexception.h"
#include "vexoforesttraining.h"
#include "vexothresholdsplit.h"

namespace vexo
{
  std::vector<std::string> PURFClassifier::GetClassHierarchy() const { return BuildClassHierarchy<Self>(); }

  vigra::ArrayVector<double> PURFClassifier::CalculateKappa(const Eigen::MatrixXd &, const Eigen::MatrixXi &labels)
  {
    // Everything is checked before the counts are allocated: their size comes from the labels.
    if (labels.size() == 0)
      vexoThrow() << "Cannot compute kappa: there are no labels";
    // The maximum over all columns also bounds column 0, the only one counted. A negative label
    // there would turn into a huge index.
    const int largest = labels.maxCoeff();
    const int smallest = labels.col(0).minCoeff();
    if (smallest < 0)
      vexoThrow() << "Cannot compute kappa: the label " << smallest << " is negative; 0 marks unlabelled samples";
    // Widening before adding 1 keeps the largest int label from overflowing.
    if (m_ClassProbabilities.size() < static_cast<Eigen::Index>(largest) + 1)
      vexoThrow() << "Cannot compute kappa: there are " << m_ClassProbabilities.size() << " class probabilities for the labels 0 to "
                  << largest;

    const std::size_t classes = static_cast<std::size_t>(largest) + 1;
    vigra::ArrayVector<double> kappa(classes, 0.0);
    std::vector<double> counts(classes, 0.0);
    for (Eigen::Index i = 0; i < labels.rows(); ++i)
      counts[static_cast<std::size_t>(labels(i, 0))] += 1.0;
    // With 6 unlabelled samples, 3 of class 1 and a probability of 0.5, the factor is 0.5 * 6 / 3
    // + 1 = 2. A class without samples gets 1, which avoids dividing by zero.
    for (std::size_t c = 0; c < classes; ++c)
      kappa[c] = counts[c] > 0.0 ? ((m_ClassProbabilities[c] * counts[0]) / counts[c]) + 1.0 : 1.0;
    return kappa;
  }

  void PURFClassifier::Train(const Eigen::MatrixXd &features, const Eigen::MatrixXi &labels)
  {
    this->ConvertParameter();
    detail::CheckTrainingInput(features, labels, *m_Parameter, m_PointWiseWeight);
    PURFData data;
    data.m_Kappa = this->CalculateKappa(features, labels);
    PUGiniSplit split;
    detail::ConfigureSplit(split, *m_Parameter, m_PointWiseWeight);
    split.SetAdditionalData(&data);
    detail::GrowForest(m_Forest, split, *m_Parameter, features, labels);
    // Reached only when growing succeeded, so a failed run keeps the old weights along with the
    // old forest.
    m_TreeWeights = Eigen::MatrixXd::Ones(m_Forest.tree_count(), 1);
  }
} // namespace vexo
