#ifndef VEXOVIGRARANDOMFORESTCLASSIFIER_H
#define VEXOVIGRARANDOMFORESTCLASSIFIER_H

#include "vexoforestclassifierbase.h"

namespace vexo
{
  /** The random-forest voxel classifier: a vigra forest over int labels, grown with the weighted
   *  threshold split (optionally with per-sample weights or random cuts) on ITK's default number of
   *  threads, with one vote weight per tree. Parameters are properties of the object (see
   *  ForestParameterKeys); they may also be set with the setters.
   *
   *    auto classifier = vexo::VigraRandomForestClassifier::New();
   *    classifier->SetTreeCount(50);
   *    classifier->Train(features, labels);
   *    Eigen::MatrixXi predicted = classifier->Predict(newFeatures);
   */
  class VigraRandomForestClassifier : public ForestClassifierBase
  {
  public:
    using Self = VigraRandomForestClassifier;
    using Superclass = AbstractClassifier;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;
    itkNewMacro(Self);

    static const char *GetStaticNameOfClass() { return "VigraRandomForestClassifier"; }
    const char *GetNameOfClass() const override { return GetStaticNameOfClass(); }
    std::vector<std::string> GetClassHierarchy() const override;

    VigraRandomForestClassifier() = default;
    /** Copies the base part, the tree weights, the parameters and the forest. */
    VigraRandomForestClassifier(const VigraRandomForestClassifier &other) = default;
    ~VigraRandomForestClassifier() override = default;

    /** Grows "treecount" trees from the rows of `features` and the first column of `labels`; the
     *  tree weights become ones. Refuses (vexo::Exception, forest unchanged) a negative tree count,
     *  a fraction of samples per tree that is not above 0, no rows or no label column, rows of
     *  features and labels that differ, and, with point-wise weights, fewer weights than rows or a
     *  weight that is negative or not finite. A tree count of 0 leaves a forest without trees. */
    void Train(const Eigen::MatrixXd &features, const Eigen::MatrixXi &labels) override;

    /** As Predict, with each tree's vote scaled by its tree weight. Refuses tree weights that are
     *  negative, not finite or all 0. */
    Eigen::MatrixXi PredictWeighted(const Eigen::MatrixXd &features);

    /** vigra's online learning of the existing trees with the new rows, thresholds adjusted; only for
     *  a forest that carries vigra's online-learning state (learned by vigra with online learning
     *  prepared and threshold adjustment on), which Train never builds. Throws vexo::Exception
     *  otherwise. */
    void OnlineTrain(const Eigen::MatrixXd &features, const Eigen::MatrixXi &labels);

    Eigen::MatrixXd GetTreeWeights() const { return m_TreeWeights; }
    void SetTreeWeights(Eigen::MatrixXd weights) { m_TreeWeights = std::move(weights); }
    /** Sets the weight of one tree; throws vexo::Exception for an index outside the weights. */
    void SetTreeWeight(int index, double weight);
  };
} // namespace vexo

#endif
