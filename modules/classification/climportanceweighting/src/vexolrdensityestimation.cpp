/*
 * Labels training voxels 1 and test voxels 0, fits a GeneralizedLinearModel to their modality
 * values and writes one model output per training voxel into the weight image. PerImageSet serves
 * Update and Predict with a separate model for each image set, while WeightsForAll pools two
 * collections into one fit. Both routes count the masked voxels, fill Samples, fit, and then walk
 * the training mask again to write. That last walk must keep the order of the filling walk,
 * because outputs are matched to voxels by position alone.
 */
#include "vexolrdensityestimation.h"

#include <itkImageRegionConstIterator.h>
#include <itkImageRegionIterator.h>

#include "vexocollectionimageiterator.h"
#include "vexocollectionvoxeliterator.h"
#include "vexocollectionwalkcheck.h"
#include "vexoexception.h"
#include "vexogeneralizedlinearmodel.h"

namespace vexo
{
  namespace
  {
    using MaskImageType = itk::Image<unsigned char, 3>;
    using DataImageType = itk::Image<double, 3>;
    const EnsureImageLog WeightImageLog{"EnsureDataImageInCollection", "New image necessary"};
    constexpr const char *NoCollectionText = "LRDensityEstimation: no collection to weight";

    /** The rows of a fit: training samples (response 1) and test samples (response 0), and the
     *  training samples once more, whose weights are asked for. */
    struct Samples
    {
      // The matrices never grow, so the counts must match the samples added later: 3 training and
      // 5 test voxels with 2 modalities make x 8 x 2 and training 3 x 2.
      Samples(unsigned int trainCount, unsigned int testCount, unsigned int features)
        : x(trainCount + testCount, features), y(trainCount + testCount), training(trainCount, features)
      {
      }

      void AddTraining(const std::vector<double> &features)
      {
        // The training matrix has its own row counter because test rows may lie between the
        // training rows of x.
        training.set_row(trainingRow++, features.data());
        this->Add(features, 1.0);
      }

      void Add(const std::vector<double> &features, double response)
      {
        x.set_row(row, features.data());
        y[row++] = response;
      }

      vnl_matrix<double> x;
      vnl_vector<double> y;
      vnl_matrix<double> training;
      unsigned int row = 0;
      unsigned int trainingRow = 0;
    };

    unsigned int CountInside(const MaskImageType *mask)
    {
      unsigned int count = 0;
      for (itk::ImageRegionConstIterator<MaskImageType> it(mask, mask->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
        count += it.Get() != 0;
      return count;
    }

    template <typename TWalk>
    void AdvanceAll(std::vector<TWalk> &walks)
    {
      for (TWalk &walk : walks)
        ++walk;
    }
  } // namespace

  // The output callable receives the model and the training rows and returns one value per row, in
  // row order.
  template <typename TOutput>
  void LRDensityEstimation::PerImageSet(TOutput output)
  {
    if (m_Collection.IsNull())
      vexoThrow() << NoCollectionText;
    DataCollection *collection = m_Collection.GetPointer();
    // The check comes before the weight image is created, so a rejected collection gains no new
    // image.
    CollectionWalkCheck::Leading<unsigned char>(collection, m_TrainMask)
      .With<unsigned char>(m_TestMask)
      .With<double>(m_WeightName, true)
      .With<double>(m_Modalities)
      .Run();
    EnsureImageBesideOrigin<double>(collection, m_WeightName, m_TrainMask, WeightImageLog);

    CollectionImageIterator<unsigned char, 3> train(collection, m_TrainMask);
    CollectionImageIterator<unsigned char, 3> test(collection, m_TestMask);
    CollectionImageIterator<double, 3> weight(collection, m_WeightName);
    std::vector<CollectionImageIterator<double, 3>> modalities;
    for (const std::string &name : m_Modalities)
      modalities.emplace_back(collection, name);

    // The loop step also runs after a continue, so a skipped image set does not put the walks out
    // of line.
    for (; !train.IsAtEnd(); ++train, ++test, ++weight, AdvanceAll(modalities))
    {
      const unsigned int trainCount = CountInside(train.GetImage());
      if (trainCount == 0)
        continue;
      Samples samples(trainCount, CountInside(test.GetImage()), static_cast<unsigned int>(modalities.size()));
      // Every voxel iterator uses the training mask's region; the sizes are equal, so one step
      // reaches the same voxel in each image.
      const auto region = train.GetImage()->GetLargestPossibleRegion();
      itk::ImageRegionConstIterator<MaskImageType> inTrain(train.GetImage(), region);
      itk::ImageRegionConstIterator<MaskImageType> inTest(test.GetImage(), region);
      std::vector<itk::ImageRegionConstIterator<DataImageType>> features;
      for (const auto &modality : modalities)
        features.emplace_back(modality.GetImage(), region);
      std::vector<double> values(modalities.size());
      for (; !inTrain.IsAtEnd(); ++inTrain, ++inTest)
      {
        for (std::size_t k = 0; k < features.size(); ++k)
          values[k] = features[k].Get();
        // A voxel in both masks gives two rows, the training row first.
        if (inTrain.Get() != 0)
          samples.AddTraining(values);
        if (inTest.Get() != 0)
          samples.Add(values, 0.0);
        for (auto &feature : features)
          ++feature;
      }

      const GeneralizedLinearModel model(samples.x, samples.y, true);
      const vnl_vector<double> weights = output(model, samples.training);
      unsigned int k = 0;
      itk::ImageRegionIterator<DataImageType> out(weight.GetImage(), region);
      // k counts training voxels in the order AddTraining saw them; voxels outside the mask keep
      // their value.
      for (inTrain.GoToBegin(); !inTrain.IsAtEnd(); ++inTrain, ++out)
      {
        if (inTrain.Get() != 0)
          out.Set(weights[k++]);
      }
    }
  }

  // The weights are not normalized for the sample counts: when the modalities tell nothing apart,
  // 3 training and 5 test voxels give eta = ln(3 / 5) and a weight of 5 / 3 each.
  void LRDensityEstimation::Update()
  {
    this->PerImageSet([](const GeneralizedLinearModel &model, const vnl_matrix<double> &training) { return model.ExpMu(training); });
  }

  void LRDensityEstimation::Predict()
  {
    this->PerImageSet([](const GeneralizedLinearModel &model, const vnl_matrix<double> &training) { return model.Predict(training); });
  }

  void LRDensityEstimation::WeightsForAll(itk::SmartPointer<DataCollection> train, itk::SmartPointer<DataCollection> test)
  {
    if (train.IsNull() || test.IsNull())
      vexoThrow() << NoCollectionText;
    // The collections are checked separately: the training side needs no test mask, and the test
    // side neither a training mask nor a weight image.
    CollectionWalkCheck::Leading<unsigned char>(train.GetPointer(), m_TrainMask).With<double>(m_WeightName, true).With<double>(m_Modalities).Run();
    CollectionWalkCheck::Leading<unsigned char>(test.GetPointer(), m_TestMask).With<double>(m_Modalities).Run();
    EnsureImageBesideOrigin<double>(train.GetPointer(), m_WeightName, m_TrainMask, WeightImageLog);

    using Walk = CollectionVoxelIterator<double, 3>;
    CollectionVoxelIterator<unsigned char, 3> trainMask(train, m_TrainMask);
    CollectionVoxelIterator<unsigned char, 3> testMask(test, m_TestMask);
    std::vector<Walk> trainFeatures, testFeatures;
    for (const std::string &name : m_Modalities)
    {
      trainFeatures.emplace_back(train, name);
      testFeatures.emplace_back(test, name);
    }
    const auto count = [](CollectionVoxelIterator<unsigned char, 3> &mask) {
      unsigned int inside = 0;
      for (mask.GoToBegin(); !mask.IsAtEnd(); ++mask)
        inside += mask.Get() != 0;
      // The collect step starts where the mask stands, so the count has to rewind it to match the
      // feature walks, which have not moved yet.
      mask.GoToBegin();
      return inside;
    };
    const unsigned int trainCount = count(trainMask);
    if (trainCount == 0)
      return;
    Samples samples(trainCount, count(testMask), static_cast<unsigned int>(m_Modalities.size()));
    std::vector<double> values(m_Modalities.size());
    // The features advance in the loop step, so they stay level with the mask at skipped voxels
    // too.
    const auto collect = [&](CollectionVoxelIterator<unsigned char, 3> &mask, std::vector<Walk> &features, bool training) {
      for (; !mask.IsAtEnd(); ++mask, AdvanceAll(features))
      {
        if (mask.Get() == 0)
          continue;
        for (std::size_t k = 0; k < features.size(); ++k)
          values[k] = features[k].Get();
        if (training)
          samples.AddTraining(values);
        else
          samples.Add(values, 0.0);
      }
    };
    collect(trainMask, trainFeatures, true);
    collect(testMask, testFeatures, false);

    const GeneralizedLinearModel model(samples.x, samples.y, true);
    const vnl_vector<double> weights = model.ExpMu(samples.training);
    Walk weight(train, m_WeightName);
    unsigned int k = 0;
    // One running k spans all training images, and the weight walk must step at every voxel,
    // inside the mask or not.
    for (trainMask.GoToBegin(); !trainMask.IsAtEnd(); ++trainMask, ++weight)
    {
      if (trainMask.Get() != 0)
        weight.Set(weights[k++]);
    }
  }
} // namespace vexo
