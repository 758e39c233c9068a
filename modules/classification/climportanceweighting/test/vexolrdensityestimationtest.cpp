/*
 * Runs the density estimation on collections of six-voxel images and checks the weight image it
 * leaves under "w" in each set. The helpers build up in layers: voxel values become an image,
 * three images an image set, and sets a root collection whose children are named S0, S1 and so on.
 * Most expected weights follow from counting, because a constant modality leaves just the
 * intercept to fit, which makes the weight the number of test voxels over the number of training
 * voxels. A run changes the collection it is given, so later runs within a test start from the
 * images that earlier ones left.
 */
#include "vexocollectionwalkcheck.h"
#include "vexoexception.h"
#include "vexogeneralizedlinearmodel.h"
#include "vexoimagebridgeinstances.h"
#include "vexolrdensityestimation.h"

#include <gtest/gtest.h>
#include <quolog.h>
#include <usmoduleregistry.h>

#include <cmath>

namespace
{
  // Six voxels; the literal 6 in Image and Weights depends on this size.
  const itk::Size<3> Size = {{3, 2, 1}};

  template <typename T>
  typename itk::Image<T, 3>::Pointer Image(std::vector<T> values)
  {
    auto image = itk::Image<T, 3>::New();
    image->SetRegions(Size);
    // The spacing differs on each axis and from the default of 1, so lost or swapped geometry
    // shows.
    typename itk::Image<T, 3>::SpacingType spacing;
    spacing[0] = 0.5;
    spacing[1] = 2;
    spacing[2] = 3;
    image->SetSpacing(spacing);
    image->Allocate(true);
    // A single value fills the whole image. Otherwise at() throws if fewer than six values are
    // given.
    for (std::size_t i = 0; i < 6; ++i)
      image->GetBufferPointer()[i] = values.size() == 1 ? values[0] : values.at(i);
    return image;
  }

  template <typename T>
  vexo::Image::Pointer ToolkitImage(std::vector<T> values)
  {
    vexo::Image::Pointer image;
    vexo::ItkImageToVexoImage(Image<T>(std::move(values)).GetPointer(), image);
    return image;
  }

  /** An image set: masks and the modality as toolkit images. */
  vexo::DataCollection::Pointer ImageSet(std::vector<unsigned char> train, std::vector<unsigned char> test, std::vector<double> modality)
  {
    // The order fixes the positions: train 0, test 1, m 2. A weight image added afterwards is at
    // position 3.
    auto set = vexo::DataCollection::New();
    set->AddData(ToolkitImage(train).GetPointer(), "train", "");
    set->AddData(ToolkitImage(test).GetPointer(), "test", "");
    set->AddData(ToolkitImage(modality).GetPointer(), "m", "");
    return set;
  }

  vexo::DataCollection::Pointer Root(std::vector<vexo::DataCollection::Pointer> sets)
  {
    auto root = vexo::DataCollection::New();
    for (std::size_t i = 0; i < sets.size(); ++i)
      root->AddData(sets[i].GetPointer(), "S" + std::to_string(i), "");
    return root;
  }

  // Holds the settings the tests share; the caller chooses between Update, Predict and
  // WeightsForAll.
  vexo::LRDensityEstimation Estimation(vexo::DataCollection::Pointer collection, std::vector<std::string> modalities = {"m"})
  {
    vexo::LRDensityEstimation estimation;
    estimation.SetCollection(collection);
    estimation.SetTrainMask("train");
    estimation.SetTestMask("test");
    estimation.SetWeightName("w");
    estimation.SetModalities(modalities);
    return estimation;
  }

  // An element that is not a 3-D image of double gives an empty vector, which ExpectWeights then
  // reports as a wrong size.
  std::vector<double> Weights(vexo::DataCollection *set)
  {
    auto *image = dynamic_cast<itk::Image<double, 3> *>(set->GetData("w").GetPointer());
    if (image == nullptr)
      return {};
    return std::vector<double>(image->GetBufferPointer(), image->GetBufferPointer() + 6);
  }

  // A failed ASSERT leaves only this helper; the calling test goes on.
  void ExpectWeights(const std::vector<double> &weights, const std::vector<double> &expected)
  {
    ASSERT_EQ(weights.size(), expected.size());
    for (std::size_t i = 0; i < weights.size(); ++i)
      EXPECT_NEAR(weights[i], expected[i], 1e-9) << i;
  }
} // namespace

TEST(LRDensityEstimation, AConstantModalityGivesEveryTrainingVoxelTheRatioOfTheCounts)
{
  // Set 0: 2 training and 4 test voxels (one of them in both masks); set 1: 4 and 2.
  auto first = ImageSet({1, 1, 0, 0, 0, 0}, {0, 255, 2, 1, 1, 0}, {7});
  // Any non-zero mask value counts, so 255 and 2 in the first set are test voxels. Its ratio is 4
  // / 2 = 2, that of this set 2 / 4 = 0.5.
  auto second = ImageSet({1, 1, 1, 1, 0, 0}, {0, 0, 0, 0, 1, 1}, {7});
  auto root = Root({first, second});
  quolog::ScopedCapture log;
  Estimation(root).Update();
  // Only the intercept is fitted: exp(-eta) = n_S / n_T; outside the training mask the new image is 0.
  ExpectWeights(Weights(first), {2, 2, 0, 0, 0, 0});
  ExpectWeights(Weights(second), {0.5, 0.5, 0.5, 0.5, 0, 0});
  std::size_t created = 0;
  for (const auto &message : log.Messages())
    created += message.text == "New image necessary" && message.function == "EnsureDataImageInCollection";
  // One new weight image for each of the two sets.
  EXPECT_EQ(created, 2u);

  // The walks left ITK images: masks of unsigned char, modality and weights of double, the weight
  // image with the mask's geometry.
  EXPECT_NE((dynamic_cast<itk::Image<unsigned char, 3> *>(first->GetData("test").GetPointer())), nullptr);
  EXPECT_NE((dynamic_cast<itk::Image<double, 3> *>(first->GetData("m").GetPointer())), nullptr);
  auto *weight = dynamic_cast<itk::Image<double, 3> *>(first->GetData("w").GetPointer());
  ASSERT_NE(weight, nullptr);
  EXPECT_EQ(weight->GetSpacing()[1], 2.0);
  EXPECT_EQ(weight->GetLargestPossibleRegion().GetSize(), Size);

  // Predict writes the fitted probability of the training class, n_T / (n_T + n_S).
  Estimation(root).Predict();
  // The weight image exists by now, so this run replaces the 2 in its training voxels: 2 / (2 + 4)
  // = 1/3.
  ExpectWeights(Weights(first), {1.0 / 3, 1.0 / 3, 0, 0, 0, 0});
  // Without modalities the model is the intercept as well.
  Estimation(root, {}).Update();
  // The Predict run had left 4 / 6 in these voxels, so 0.5 shows that they were written anew.
  ExpectWeights(Weights(second), {0.5, 0.5, 0.5, 0.5, 0, 0});
}

TEST(LRDensityEstimation, EachImageSetHasItsOwnModel)
{
  const std::vector<unsigned char> train = {1, 1, 1, 0, 0, 0};
  const std::vector<unsigned char> test = {0, 0, 1, 1, 1, 1};
  const std::vector<double> modality = {0.1, 0.5, 0.3, 0.4, 0.2, 0.9};
  auto first = ImageSet(train, test, modality);
  auto second = ImageSet(train, test, {1, 2, 3, 4, 5, 6});
  auto root = Root({first, second});
  Estimation(root).Update();

  // The rows of the first set, training rows before test rows at the voxel in both masks.
  vnl_matrix<double> x(7, 1), training(3, 1);
  // Voxels 0 to 2 are training and 2 to 5 test. Voxel 2 lies in both masks, so its 0.3 appears
  // twice, once with response 1 and once with 0.
  const double rows[] = {0.1, 0.5, 0.3, 0.3, 0.4, 0.2, 0.9};
  for (unsigned int i = 0; i < 7; ++i)
    x(i, 0) = rows[i];
  for (unsigned int i = 0; i < 3; ++i)
    training(i, 0) = rows[i];
  const double responses[] = {1, 1, 1, 0, 0, 0, 0};
  // The model is fitted on all seven rows, but weights are expected for the three training rows
  // only.
  const vnl_vector<double> expected = vexo::GeneralizedLinearModel(x, vnl_vector<double>(responses, 7), true).ExpMu(training);
  ExpectWeights(Weights(first), {expected[0], expected[1], expected[2], 0, 0, 0});

  // Changing the second set leaves the weights of the first alone.
  const std::vector<double> before = Weights(first);
  // The first run left an ITK image of double in the collection, so this cast works only after it.
  // Voxel 0 is a training voxel of the second set; a model shared by both sets would carry the 100
  // into the first set's weights.
  auto *secondModality = dynamic_cast<itk::Image<double, 3> *>(second->GetData("m").GetPointer());
  secondModality->GetBufferPointer()[0] = 100;
  Estimation(root).Update();
  EXPECT_EQ(Weights(first), before);
}

TEST(LRDensityEstimation, ExistingWeightImagesKeepTheirVoxelsOutsideTheTrainingMask)
{
  auto set = ImageSet({0, 1, 1, 0, 0, 0}, {1, 0, 0, 1, 0, 0}, {3});
  // The weights start as a toolkit image of float, while Weights reads double: the run has to
  // convert the image and still keep its voxels and file path.
  set->AddData(ToolkitImage<float>({-1}).GetPointer(), "w", "weights.nrrd");
  // A set without training voxels is left alone.
  auto idle = ImageSet({0}, {1}, {3});
  // Already an ITK image of double, so that Weights can read it even if the run does not touch
  // this set.
  idle->AddData(Image<double>({-2}).GetPointer(), "w", "");
  Estimation(Root({set, idle})).Update();
  // Still four elements: the existing "w" is reused and no second one is added.
  EXPECT_EQ(set->Size(), 4u);
  EXPECT_EQ(set->GetDataFilePath(3), "weights.nrrd");
  // Two test voxels over two training voxels give 1; the other four voxels keep -1.
  ExpectWeights(Weights(set), {-1, 1, 1, -1, -1, -1});
  ExpectWeights(Weights(idle), {-2, -2, -2, -2, -2, -2});
}

TEST(LRDensityEstimation, OneModelForAllImageSets)
{
  // Training: 2 + 4 voxels; test: 3 voxels in another collection. One intercept: 3 / 6.
  auto train = Root({ImageSet({1, 1, 0, 0, 0, 0}, {0}, {7}), ImageSet({1, 1, 1, 1, 0, 0}, {0}, {7})});
  auto test = Root({ImageSet({0}, {1, 1, 1, 0, 0, 0}, {7})});
  // No collection is set, because WeightsForAll receives the training and test collections as
  // arguments.
  vexo::LRDensityEstimation estimation = Estimation(nullptr);
  estimation.WeightsForAll(train, test);
  const auto set = [&](const char *name) { return dynamic_cast<vexo::DataCollection *>(train->GetData(name).GetPointer()); };
  ExpectWeights(Weights(set("S0")), {0.5, 0.5, 0, 0, 0, 0});
  ExpectWeights(Weights(set("S1")), {0.5, 0.5, 0.5, 0.5, 0, 0});
  // Test sets contribute rows to the fit but receive no weight image.
  EXPECT_FALSE(dynamic_cast<vexo::DataCollection *>(test->GetData("S0").GetPointer())->HasElement("w"));
}

TEST(LRDensityEstimation, OutOfStepImageSetsAreRefusedWithNothingWritten)
{
  auto complete = ImageSet({1, 1, 0, 0, 0, 0}, {0, 0, 1, 1, 0, 0}, {7});
  auto lacking = ImageSet({1, 1, 0, 0, 0, 0}, {0, 0, 1, 1, 0, 0}, {7});
  std::string modality = "m";
  lacking->RemoveElement(modality);
  // The complete set comes first, so a run that wrote set by set would already have given it
  // weights before meeting the gap in S1.
  auto root = Root({complete, lacking});
  try
  {
    Estimation(root).Update();
    // Reached only if Update returns; without it a missing exception would pass unnoticed.
    ADD_FAILURE() << "no exception";
  }
  catch (const vexo::Exception &e)
  {
    EXPECT_EQ(std::string(e.what()), std::string(vexo::CollectionWalkMismatchText) + "no image \"m\" beside S1/train");
  }
  EXPECT_FALSE(complete->HasElement("w"));
  // An estimation with no collection or names set is refused as well.
  EXPECT_THROW(vexo::LRDensityEstimation().Update(), vexo::Exception);
}

TEST(LRDensityEstimation, TheLibraryRegistersItsModule)
{
  EXPECT_NE(us::ModuleRegistry::GetModule("VexoCLImportanceWeighting"), nullptr);
}
