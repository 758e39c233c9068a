#ifndef VEXOABSTRACTCLASSIFIER_H
#define VEXOABSTRACTCLASSIFIER_H

#include <string>
#include <vector>

#include <Eigen/Dense>

#include "vexobasedata.h"

namespace vexo
{
  /** Base of the voxel classifiers: training and prediction on dense matrices (one row per sample),
   *  per-sample weights handed in by the caller, the labels and class probabilities of the last
   *  prediction, and the names of the feature columns kept as string properties "itemlist.<n>". */
  class AbstractClassifier : public BaseData
  {
  public:
    using Self = AbstractClassifier;
    using Superclass = BaseData;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;

    static const char *GetStaticNameOfClass() { return "AbstractClassifier"; }
    const char *GetNameOfClass() const override { return GetStaticNameOfClass(); }

    AbstractClassifier() = default;
    AbstractClassifier(const AbstractClassifier &other);
    AbstractClassifier(AbstractClassifier &&other);
    ~AbstractClassifier() override = default;

    void SetRequestedRegionToLargestPossibleRegion() override;
    bool RequestedRegionIsOutsideOfTheBufferedRegion() override;
    bool VerifyRequestedRegion() override;
    void SetRequestedRegion(const itk::DataObject *data) override;
    std::vector<std::string> GetClassHierarchy() const override;
    bool IsEmpty() const override;

    virtual void Train(const Eigen::MatrixXd &features, const Eigen::MatrixXi &labels) = 0;
    virtual Eigen::MatrixXi Predict(const Eigen::MatrixXd &features) = 0;
    virtual bool SupportsPointWiseWeight() = 0;
    virtual Eigen::MatrixXd &GetPointWiseWeight();
    virtual void SetPointWiseWeight(const Eigen::MatrixXd &weight);
    virtual void UsePointWiseWeight(bool value);
    virtual bool IsUsingPointWiseWeight();
    virtual bool SupportsPointWiseProbability() = 0;
    virtual Eigen::MatrixXd &GetPointWiseProbabilities();
    virtual void UsePointWiseProbability(bool value);
    virtual bool IsUsingPointWiseProbability();

    Eigen::MatrixXi &GetLabels() { return m_OutLabel; }

    /** The item names in index order, up to the first index without a property. */
    std::vector<std::string> GetItemList() const;
    /** Sets the names of indices 0 to size - 1; names of higher indices stay. */
    void SetItemList(std::vector<std::string> names);
    /** The name stored for index n, or empty text. */
    std::string GetNthItems(unsigned int n) const;
    void SetNthItems(const char *name, unsigned int n);

  protected:
    Eigen::MatrixXi m_OutLabel;
    Eigen::MatrixXd m_PointWiseWeight;
    bool m_IsUsingPointWiseWeight = false;
    Eigen::MatrixXd m_OutProbability;
    bool m_IsUsingPointWiseProbability = false;
  };
} // namespace vexo

#endif
