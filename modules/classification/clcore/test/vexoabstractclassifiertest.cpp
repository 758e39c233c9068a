/*
 * Checks what a classifier inherits from its base: item names kept as numbered properties,
 * point-wise weights and probabilities, labels, copying and the ITK region answers. The derived
 * class adds only a Predict that fills the label and probability matrices with fixed values, so
 * that the tests have output to read and copy. Each test makes its own object, and no state passes
 * from one test to the next.
 */
#include "vexoabstractclassifier.h"

#include <typeinfo>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{
  using ::testing::ElementsAre;

  // The smallest concrete classifier: the base's own behaviour is what is tested.
  class TestClassifier : public vexo::AbstractClassifier
  {
  public:
    using Self = TestClassifier;
    using Pointer = itk::SmartPointer<Self>;
    itkNewMacro(Self);

    TestClassifier() = default;
    // Hands over to the base's copy constructor and adds nothing, so CopyIsIndependent sees the
    // base's own copying.
    TestClassifier(const TestClassifier &other) : vexo::AbstractClassifier(other) {}

    void Train(const Eigen::MatrixXd &, const Eigen::MatrixXi &) override {}
    // Only the number of rows of the input matters: a 4x2 matrix gives four labels of 1 and a 4x2
    // matrix of 0.5. The results go into the base's members because GetLabels and
    // GetPointWiseProbabilities read them there.
    Eigen::MatrixXi Predict(const Eigen::MatrixXd &features) override
    {
      m_OutLabel = Eigen::MatrixXi::Ones(features.rows(), 1);
      m_OutProbability = Eigen::MatrixXd::Constant(features.rows(), 2, 0.5);
      return m_OutLabel;
    }
    bool SupportsPointWiseWeight() override { return true; }
    bool SupportsPointWiseProbability() override { return true; }
  };

  // An index that was never set reads as an empty name instead of failing. The class name is the
  // base's, as TestClassifier declares none of its own.
  TEST(AbstractClassifier, NewClassifierIsEmpty)
  {
    auto classifier = TestClassifier::New();
    EXPECT_TRUE(classifier->GetItemList().empty());
    EXPECT_EQ(classifier->GetNthItems(0), "");
    EXPECT_FALSE(classifier->IsUsingPointWiseWeight());
    EXPECT_FALSE(classifier->IsUsingPointWiseProbability());
    EXPECT_EQ(classifier->GetPointWiseWeight().size(), 0);
    EXPECT_EQ(classifier->GetPointWiseProbabilities().size(), 0);
    EXPECT_EQ(classifier->GetLabels().size(), 0);
    EXPECT_STREQ(classifier->GetNameOfClass(), "AbstractClassifier");
    EXPECT_TRUE(classifier->RequestedRegionIsOutsideOfTheBufferedRegion());
    EXPECT_FALSE(classifier->VerifyRequestedRegion());
  }

  // Setting a list writes one property per given name and removes none, so a shorter or empty list
  // cannot shorten the stored one. The last check reads the property itself and so fixes the key
  // format "itemlist.2".
  TEST(AbstractClassifier, ItemListKeepsLongerEarlierLists)
  {
    auto classifier = TestClassifier::New();
    classifier->SetItemList({"a", "b", "c"});
    classifier->SetItemList({"x"}); // only index 0 is replaced
    EXPECT_THAT(classifier->GetItemList(), ElementsAre("x", "b", "c"));
    classifier->SetItemList({});
    EXPECT_THAT(classifier->GetItemList(), ElementsAre("x", "b", "c"));
    EXPECT_EQ(classifier->GetPropertyList()->GetProperty("itemlist.2")->GetValueAsString(), "c");
  }

  // Reading the list counts up from index 0 and stops at the first index without a property. A
  // name stored at index 1 alone is therefore reachable by its index but not through the list.
  TEST(AbstractClassifier, ItemListEndsAtFirstMissingIndex)
  {
    auto classifier = TestClassifier::New();
    classifier->SetNthItems("f", 1);
    EXPECT_TRUE(classifier->GetItemList().empty()); // index 0 is missing
    EXPECT_EQ(classifier->GetNthItems(1), "f");

    // eleven names come back by index (itemlist.10 last), not by the text order of their keys
    std::vector<std::string> names;
    // Eleven is the smallest count at which the two orders differ: as text, "itemlist.10" sorts
    // before "itemlist.2".
    for (int i = 0; i < 11; ++i)
      names.push_back("n" + std::to_string(i));
    classifier->SetItemList(names);
    EXPECT_EQ(classifier->GetItemList(), names);

    // a property of another kind reads as an empty name and does not end the list
    classifier->GetPropertyList()->SetIntProperty("itemlist.3", 5);
    const auto list = classifier->GetItemList();
    ASSERT_EQ(list.size(), 11u);
    EXPECT_EQ(list[3], "");
    EXPECT_EQ(classifier->GetNthItems(3), "");
  }

  // The getter returns a reference into the object, so writing through it changes the stored
  // weights, while the setter takes a copy. The values 0.25 and 0.75 are exact in binary, which
  // allows comparison without a tolerance.
  TEST(AbstractClassifier, WeightsAreCopiedIn)
  {
    auto classifier = TestClassifier::New();
    Eigen::MatrixXd weights(2, 1);
    weights << 0.25, 0.75;
    classifier->SetPointWiseWeight(weights);
    weights(0, 0) = 9; // the caller's matrix is not the stored one
    EXPECT_EQ(classifier->GetPointWiseWeight()(0, 0), 0.25);
    classifier->GetPointWiseWeight()(1, 0) = 3; // the returned reference is
    EXPECT_EQ(classifier->GetPointWiseWeight()(1, 0), 3.0);
    classifier->UsePointWiseWeight(true);
    classifier->UsePointWiseProbability(true);
    EXPECT_TRUE(classifier->IsUsingPointWiseWeight());
    EXPECT_TRUE(classifier->IsUsingPointWiseProbability());
  }

  // Predict runs before the copy is taken, so that there are labels and probabilities to copy. The
  // source is changed afterwards, and the copy must still show the old name and the label 1, not
  // 7.
  TEST(AbstractClassifier, CopyIsIndependent)
  {
    auto classifier = TestClassifier::New();
    classifier->SetItemList({"mean", "variance"});
    classifier->SetPointWiseWeight(Eigen::MatrixXd::Ones(3, 1));
    classifier->UsePointWiseWeight(true);
    classifier->Predict(Eigen::MatrixXd::Zero(4, 2));

    TestClassifier::Pointer copy = new TestClassifier(*classifier);
    // An ITK object made with new starts with a count of 1 and the smart pointer adds another.
    // Giving the first one back leaves the pointer as the only owner; without this the copy would
    // never be deleted.
    copy->UnRegister();
    classifier->SetNthItems("changed", 0);
    classifier->GetLabels()(0, 0) = 7;
    EXPECT_THAT(copy->GetItemList(), ElementsAre("mean", "variance"));
    EXPECT_EQ(copy->GetLabels().rows(), 4);
    EXPECT_EQ(copy->GetLabels()(0, 0), 1);
    EXPECT_EQ(copy->GetPointWiseProbabilities().cols(), 2);
    EXPECT_EQ(copy->GetPointWiseWeight().rows(), 3);
    EXPECT_TRUE(copy->IsUsingPointWiseWeight());
  }

  // Names run from the derived class to the root. The ITK classes appear under their typeid names,
  // whose text depends on the compiler, so the expected values are formed with typeid as well.
  TEST(AbstractClassifier, ClassHierarchy)
  {
    auto classifier = TestClassifier::New();
    EXPECT_THAT(classifier->GetClassHierarchy(),
                ElementsAre("AbstractClassifier", "BaseData", typeid(itk::DataObject).name(), typeid(itk::Object).name(),
                            typeid(itk::LightObject).name()));
  }
} // namespace
