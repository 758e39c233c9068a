#ifndef VEXOFORESTCLASSIFIERBASE_H
#define VEXOFORESTCLASSIFIERBASE_H

#include <iostream>
#include <memory>

#include <vigra/random_forest.hxx>

#include "vexoabstractclassifier.h"
#include "vexorandomforestparameter.h"

namespace vexo
{
  /** What the two forest classifiers share: the nine parameter properties and their record, the
   *  vigra forest with one weight per tree, and prediction. Messages are logged under the
   *  classifier's class name. The classifiers name AbstractClassifier
   *  as their superclass, so this class does not appear in their class-hierarchy lists.
   *
   *  Every change of the classifier's property list (a setter, SetRandomForest, a property set on
   *  the list directly) converts all parameters into the record at once, on the calling thread. */
  class ForestClassifierBase : public AbstractClassifier
  {
  public:
    using Self = ForestClassifierBase;
    using Superclass = AbstractClassifier;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;
    using ForestType = vigra::RandomForest<int, vigra::ClassificationTag>;
    using Parameter = RandomForestParameter;

    /** The label of each row (n x 1). Also leaves the labels in GetLabels() and the class
     *  probabilities (n x class count, columns in the forest's class order) in
     *  GetPointWiseProbabilities(); rows are spread over ITK's default number of threads.
     *  Throws vexo::Exception for a forest without trees, too few columns or a NaN feature. */
    Eigen::MatrixXi Predict(const Eigen::MatrixXd &features) override;

    bool SupportsPointWiseWeight() override { return true; }
    bool SupportsPointWiseProbability() override { return true; }
    /** Sets the flag of the base and the property "usepointbasedweight". */
    void UsePointWiseWeight(bool value) override;

    /** Fills the parameter record from the properties; absent keys take their defaults. */
    void ConvertParameter();
    /** Writes the nine parameters, one per line; only warns when no parameter was ever converted. */
    void PrintParameter(std::ostream &out = std::cout);

    void SetMaximumTreeDepth(int depth);
    void SetMinimumSplitNodeSize(int size);
    void SetTreeCount(int count);
    void SetPrecision(double precision);
    void SetSamplesPerTree(double fraction);
    void SetWeightLambda(double lambda);
    void UseSampleWithReplacement(bool value);

    const ForestType &GetRandomForest() const { return m_Forest; }
    /** Writes the forest's minimum split node size, tree count, training-set proportion and
     *  sampling mode back into the properties, then copies the forest in. Throws vigra's
     *  precondition violation for a forest that was never trained; nothing changes then. */
    void SetRandomForest(const ForestType &forest);

  protected:
    ForestClassifierBase();
    ForestClassifierBase(const ForestClassifierBase &other);
    ~ForestClassifierBase() override;

    /** Replaces the tree weights by ones when they are not one weight per tree. */
    void MatchTreeWeights();

    Eigen::MatrixXd m_TreeWeights;
    std::unique_ptr<Parameter> m_Parameter;
    ForestType m_Forest;

  private:
    void ObserveProperties();

    unsigned long m_ObserverTag = 0;
  };
} // namespace vexo

#endif
