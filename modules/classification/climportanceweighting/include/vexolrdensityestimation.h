#ifndef VEXOLRDENSITYESTIMATION_H
#define VEXOLRDENSITYESTIMATION_H

#include <string>
#include <vector>

#include "vexodatacollection.h"

namespace vexo
{
  /** Importance weights of training voxels: how typical their feature values are of the test
   *  voxels. A logistic regression of training-mask voxels (response 1) against test-mask voxels
   *  (response 0) on the modality images gives each training voxel the weight exp(-eta) =
   *  P(test | x) / P(training | x), written into a double image under the weight name (added,
   *  zero-filled, beside every training mask that has none) at the training voxels. Masks are read
   *  as unsigned char images (non-zero: inside), the other images as double images; the walks
   *  convert toolkit images under those names in the collection. Wherever a training mask lies,
   *  the test mask and every modality must lie too, with its size (vexo::Exception otherwise). */
  class LRDensityEstimation
  {
  public:
    void SetCollection(itk::SmartPointer<DataCollection> collection) { m_Collection = collection; }
    itk::SmartPointer<DataCollection> GetCollection() const { return m_Collection; }
    void SetModalities(std::vector<std::string> modalities) { m_Modalities = std::move(modalities); }
    std::vector<std::string> GetModalities() const { return m_Modalities; }
    void SetTrainMask(std::string name) { m_TrainMask = std::move(name); }
    std::string GetTrainMask() const { return m_TrainMask; }
    void SetTestMask(std::string name) { m_TestMask = std::move(name); }
    std::string GetTestMask() const { return m_TestMask; }
    void SetWeightName(std::string name) { m_WeightName = std::move(name); }
    std::string GetWeightName() const { return m_WeightName; }

    /** One model per image set (the images of one collection that holds a training mask); a set
     *  without training voxels is left alone. */
    void Update();
    /** As Update, but writes the fitted probability of the training class. */
    void Predict();
    /** One model over all image sets of both collections; the weights go into the training
     *  collection. The stored collection is not used. */
    void WeightsForAll(itk::SmartPointer<DataCollection> train, itk::SmartPointer<DataCollection> test);

  private:
    template <typename TOutput>
    void PerImageSet(TOutput output);

    itk::SmartPointer<DataCollection> m_Collection;
    std::string m_TestMask;
    std::string m_TrainMask;
    std::string m_WeightName;
    std::vector<std::string> m_Modalities;
  };
} // namespace vexo

#endif
