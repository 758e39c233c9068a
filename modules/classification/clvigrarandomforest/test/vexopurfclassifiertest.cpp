/*
 * Tests the classifier that learns from positive and unlabelled samples, where label 0 means
 * unlabelled. CalculateKappa turns label counts and class priors into one factor per label value;
 * its results and its refusals are checked in two tables. The remaining tests cover names and
 * defaults, and then training: kappa steers where the trees cut, while the leaves keep the
 * uncorrected class proportions.
 */
#include "vexopurfclassifier.h"

#include <cmath>
#include <limits>
#include <typeinfo>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "quolog.h"
#include "vexoforesttesthelpers.h"

namespace
{
  using ::testing::ElementsAre;
  using ::testing::ElementsAreArray;
  using ::testing::HasSubstr;

  Eigen::MatrixXi Column(const std::vector<int> &values)
  {
    Eigen::MatrixXi labels(values.size(), 1);
    for (std::size_t i = 0; i < values.size(); ++i)
      labels(i, 0) = values[i];
    return labels;
  }

  // The map only views the vector's memory; returning a VectorXd copies the values, so a temporary
  // argument is fine.
  Eigen::VectorXd Priors(const std::vector<double> &values) { return Eigen::Map<const Eigen::VectorXd>(values.data(), values.size()); }

  TEST(PURFClassifier, KappaTable)
  {
    // If this prior were read, kappa would become NaN, which equals nothing, and the comparison
    // would fail.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Eigen::MatrixXi twoColumns(4, 2);
    // Filled row by row, so the first column is 0, 0, 1, 1 and the second holds the single 3 that
    // sets the number of labels.
    twoColumns << 0, 3, 0, 0, 1, 0, 1, 0; // K = 4 from the second column, only the first is counted
    // With h as the label counts, kappa[c] is prior[c] x h[0] / h[c] + 1. For the labels 0, 0, 2
    // this gives 0.5 x 2 / 2 + 1 = 1.5 for label 0 and 0.5 x 2 / 1 + 1 = 2 for label 2.
    const struct
    {
      const char *label;
      Eigen::MatrixXi labels;
      std::vector<double> priors;
      std::vector<double> kappa;
    } cases[] = {
      // h = (6, 2): kappa[0] = 0.5 x 6 / 6 + 1, kappa[1] = 0.25 x 6 / 2 + 1
      {"six unlabelled, two of label 1", Column({0, 0, 0, 0, 0, 0, 1, 1}), {0.5, 0.25}, {1.5, 1.75}},
      {"no unlabelled sample: every kappa 1", Column({1, 2, 2}), {0.1, 0.2, 0.3}, {1, 1, 1}},
      // label 1 has no sample: its kappa is 1 and its prior (NaN) is not read
      {"a label without samples", Column({0, 0, 2}), {0.5, nan, 0.5}, {1.5, 1, 2}},
      {"longer priors are ignored", Column({0, 1}), {0.5, 0.5, 9, 9}, {1.5, 1.5}},
      // h = (2, 2, 0, 0): kappa[0] = 0.5 x 2 / 2 + 1, kappa[1] = 0.5 x 2 / 2 + 1
      {"several label columns", twoColumns, {0.5, 0.5, 0.5, 0.5}, {1.5, 1.5, 1, 1}},
    };
    for (const auto &c : cases)
    {
      SCOPED_TRACE(c.label);
      auto classifier = vexo::PURFClassifier::New();
      classifier->SetClassProbabilities(Priors(c.priors));
      // The feature matrix is empty because these factors follow from labels and priors alone.
      const vigra::ArrayVector<double> kappa = classifier->CalculateKappa(Eigen::MatrixXd(), c.labels);
      EXPECT_THAT(std::vector<double>(kappa.begin(), kappa.end()), ElementsAreArray(c.kappa));
    }
  }

  TEST(PURFClassifier, KappaRefusesLabelsItCannotCount)
  {
    // Priors are needed for each value from 0 to the highest label, used or not: label 7 asks for
    // eight. The largest int is the edge case where adding 1 to get that number no longer fits an
    // int.
    const struct
    {
      const char *label;
      Eigen::MatrixXi labels;
      std::vector<double> priors;
      const char *message;
    } cases[] = {
      {"no labels", Eigen::MatrixXi(0, 1), {0.5}, "there are no labels"},
      {"no label column", Eigen::MatrixXi(3, 0), {0.5}, "there are no labels"},
      {"negative label", Column({0, -1, 1}), {0.5, 0.5}, "the label -1 is negative"},
      {"fewer priors than labels", Column({0, 1, 7}), {0.5, 0.5}, "2 class probabilities for the labels 0 to 7"},
      {"a huge label", Column({0, std::numeric_limits<int>::max()}), {0.5}, "1 class probabilities"},
    };
    for (const auto &c : cases)
    {
      SCOPED_TRACE(c.label);
      auto classifier = vexo::PURFClassifier::New();
      classifier->SetClassProbabilities(Priors(c.priors));
      EXPECT_THAT([&] { classifier->CalculateKappa(Eigen::MatrixXd(), c.labels); },
                  ::testing::ThrowsMessage<vexo::Exception>(HasSubstr(c.message)));
      // training refuses the same before growing anything
      Eigen::MatrixXd features = Eigen::MatrixXd::Zero(c.labels.rows(), 1);
      EXPECT_THROW(classifier->Train(features, c.labels), vexo::Exception);
    }
  }

  TEST(PURFClassifier, NamesHierarchyAndDefaults)
  {
    auto classifier = vexo::PURFClassifier::New();
    EXPECT_STREQ(classifier->GetNameOfClass(), "PURFClassifier");
    // The names from typeid depend on the compiler, so the expected list asks for them the same
    // way and does not spell them out.
    EXPECT_THAT(classifier->GetClassHierarchy(),
                ElementsAre("PURFClassifier", "AbstractClassifier", "BaseData", typeid(itk::DataObject).name(), typeid(itk::Object).name(),
                            typeid(itk::LightObject).name()));
    EXPECT_EQ(classifier->GetClassProbabilites().size(), 0);
    quolog::ScopedCapture capture;
    classifier->SetTreeCount(3);
    // Calling back() on an empty list is undefined, so the test stops here if nothing was logged.
    ASSERT_FALSE(capture.Messages().empty());
    EXPECT_EQ(capture.Messages().back().tag, "PURFClassifier");
  }

  TEST(PURFClassifier, LeavesHoldTheRawProportions)
  {
    // Depth 0 and every row in the one tree: the root leaf holds the counts (6, 2) whatever kappa
    // says, and predicts the unlabelled class 0 with 0.75.
    Eigen::MatrixXd features(8, 1);
    features << 1, 2, 3, 4, 5, 6, 7, 8;
    const Eigen::MatrixXi labels = Column({0, 0, 0, 0, 0, 0, 1, 1});
    auto classifier = vexo::PURFClassifier::New();
    // Kappa for label 1 is 0.9 x 6 / 2 + 1 = 3.7. Corrected counts would be (0.6, 7.4) and predict
    // label 1, so the expected class 0 with 6 / 8 tells raw leaves from corrected ones.
    classifier->SetClassProbabilities(Priors({0.5, 0.9}));
    classifier->SetTreeCount(1);
    classifier->SetMaximumTreeDepth(0);
    // The full share drawn without replacement puts each row into the tree exactly once; drawing
    // with replacement would make the leaf counts random.
    classifier->SetSamplesPerTree(1.0);
    classifier->UseSampleWithReplacement(false);
    classifier->Train(features, labels);
    EXPECT_EQ(classifier->Predict(features), Eigen::MatrixXi::Zero(8, 1));
    EXPECT_DOUBLE_EQ(classifier->GetPointWiseProbabilities()(0, 0), 0.75);
  }

  TEST(PURFClassifier, LearnsFromPositiveAndUnlabelledSamples)
  {
    // Blob 2 is half labelled 2 and half unlabelled; with the prior of label 2 the forest still
    // finds the blob.
    vexotest::Blobs blobs = vexotest::TwoBlobs(100);
    // Rows 0 to 99 are the first blob and 100 to 149 half of the second; rows 150 to 199 keep
    // label 2. That leaves 150 unlabelled and 50 positive samples.
    for (int i = 0; i < 100; ++i)
      blobs.labels(i, 0) = 0;
    for (int i = 100; i < 150; ++i)
      blobs.labels(i, 0) = 0;
    auto classifier = vexo::PURFClassifier::New();
    // The factor for label 2 becomes 0.33 x 150 / 50 + 1 = 1.99, which lifts its 50 samples to
    // 99.5, close to the 100 rows the blob really has. Label 1 has no samples, so its prior plays
    // no part.
    classifier->SetClassProbabilities(Priors({0.0, 0.0, 0.33}));
    classifier->SetTreeCount(20);
    classifier->Train(blobs.features, blobs.labels);
    EXPECT_EQ(classifier->GetRandomForest().tree_count(), 20);
    // Another seed gives points the forest was not trained on: 50 rows of the first blob, then 50
    // of the second.
    const vexotest::Blobs held = vexotest::TwoBlobs(50, 11);
    const Eigen::MatrixXi predicted = classifier->Predict(held.features);
    EXPECT_EQ(classifier->GetPointWiseProbabilities().cols(), 2); // labels 0 and 2
    // the first blob is predicted unlabelled, and label 2 is far likelier in the second blob
    EXPECT_GE((predicted.topRows(50).array() == 0).count(), 48);
    // Column 1 belongs to label 2, the second of the two classes seen. Only half of its blob was
    // labelled and leaves hold raw proportions, so values near 0.5 are to be expected there, not
    // near 1; hence the modest bound of 0.3.
    const Eigen::MatrixXd &probabilities = classifier->GetPointWiseProbabilities();
    EXPECT_LT(probabilities.col(1).head(50).mean(), 0.1);
    EXPECT_GT(probabilities.col(1).tail(50).mean(), 0.3);
  }
} // namespace
