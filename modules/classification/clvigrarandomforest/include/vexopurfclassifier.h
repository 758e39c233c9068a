#ifndef VEXOPURFCLASSIFIER_H
#define VEXOPURFCLASSIFIER_H

#include "vexoforestclassifierbase.h"

namespace vexo
{
  /** A random-forest classifier for positive-unlabelled data: label 0 marks unlabelled samples, the
   *  labels 1, 2, ... samples known to belong to that class. Training corrects the split search's
   *  class counts with one factor per label value (kappa) from the class priors given with
   *  SetClassProbabilities; otherwise it is the VigraRandomForestClassifier. */
  class PURFClassifier : public ForestClassifierBase
  {
  public:
    using Self = PURFClassifier;
    using Superclass = AbstractClassifier;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;
    itkNewMacro(Self);

    static const char *GetStaticNameOfClass() { return "PURFClassifier"; }
    const char *GetNameOfClass() const override { return GetStaticNameOfClass(); }
    std::vector<std::string> GetClassHierarchy() const override;

    PURFClassifier() = default;
    PURFClassifier(const PURFClassifier &other) = default;
    ~PURFClassifier() override = default;

    /** The prior of label value c is entry c. */
    void SetClassProbabilities(Eigen::VectorXd probabilities) { m_ClassProbabilities = std::move(probabilities); }
    Eigen::VectorXd GetClassProbabilites() const { return m_ClassProbabilities; }

    /** kappa per label value c = 0 .. m (m the largest entry of `labels`): prior[c] x h[0] / h[c] + 1
     *  for a label counted h[c] > 0 times in the first column, else 1. `features` is not read.
     *  Throws vexo::Exception for labels without rows or columns, a negative label in the first
     *  column, or fewer priors than m + 1. */
    vigra::ArrayVector<double> CalculateKappa(const Eigen::MatrixXd &features, const Eigen::MatrixXi &labels);

    /** As VigraRandomForestClassifier::Train, with the positive-unlabelled split search; also
     *  refuses what CalculateKappa refuses. */
    void Train(const Eigen::MatrixXd &features, const Eigen::MatrixXi &labels) override;

  private:
    Eigen::VectorXd m_ClassProbabilities;
  };
} // namespace vexo

#endif
