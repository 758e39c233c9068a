// The mask processing view: interval and outlier cleaning into new segmentations with the mask's
// labels, below the image.

#include "radiomicstesthelpers.h"

#include <QDoubleSpinBox>

#include <algorithm>
#include <string>
#include <vector>

#include "vexoimageaccessor.h"
#include "vexoworkbenchfixture.h"

namespace
{
  using namespace radiomicstest;

  class MaskProcessingViewTest : public vexotest::WorkbenchTest
  {
  protected:
    /** The image `values` along a row, a mask of 1 everywhere labelled "tumour", and the view. */
    void Open(const std::vector<double> &values)
    {
      const itk::Size<3> size = {{values.size(), 1, 1}};
      image = AddNode(storage, "CT", MakeImage<short>(size, [&](const itk::Index<3> &i) { return values[i[0]]; }));
      mask = AddNode(storage, "GTV", MakeSegmentation(MakeImage<unsigned char>(size, [](const itk::Index<3> &) { return 1.0; }), 1, "tumour"),
                     image);
      ASSERT_TRUE(OpenView(MaskProcessingViewId).IsNotNull());
    }

    /** The segmentation stored as `name` below the image, checked to carry the mask's label. */
    std::vector<double> Result(const std::string &name) const
    {
      vexo::DataNode *node = storage->GetNamedNode(name);
      if (node == nullptr)
      {
        ADD_FAILURE() << "no node " << name;
        return {};
      }
      EXPECT_EQ(storage->GetSources(node)->front(), image) << "below the image, not the mask";
      auto *segmentation = dynamic_cast<vexo::LabelSetImage *>(node->GetData());
      if (segmentation == nullptr)
      {
        ADD_FAILURE() << name << " holds no segmentation";
        return {};
      }
      EXPECT_EQ(segmentation->GetLabelSet(0)->GetLabel(1)->GetName(), "tumour");
      return Voxels(segmentation);
    }

    vexo::DataNode::Pointer image, mask;
  };

  TEST_F(MaskProcessingViewTest, IntervalLimitsAreInclusiveAndTheResultKeepsTheLabels)
  {
    Open({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    SetTicked(Widget<QCheckBox>("lowerOn"), true);
    Widget<QDoubleSpinBox>("lowerLimitSpinbox")->setValue(3);
    SetTicked(Widget<QCheckBox>("upperOn"), true);
    Widget<QDoubleSpinBox>("spinboxUpperValue")->setValue(5);
    Click(Widget<QAbstractButton>("maskBasedExecutionButton"));
    // 3, 4 and 5 stay.
    EXPECT_EQ(Result("GTV::MaskRange"), (std::vector<double>{0, 0, 0, 1, 1, 1, 0, 0, 0, 0}));

    // Neither limit: a copy of the mask, a second node of the same name.
    SetTicked(Widget<QCheckBox>("lowerOn"), false);
    SetTicked(Widget<QCheckBox>("upperOn"), false);
    Click(Widget<QAbstractButton>("maskBasedExecutionButton"));
    EXPECT_EQ(ChildNames(storage, image), (std::vector<std::string>{"GTV", "GTV::MaskRange", "GTV::MaskRange"}));
    EXPECT_EQ(Voxels(dynamic_cast<vexo::Image *>(storage->GetDerivations(image)->back()->GetData())), std::vector<double>(10, 1.0));
  }

  TEST_F(MaskProcessingViewTest, OutlierRemovalDropsTheVoxelBeyondThreeDeviations)
  {
    // Fifteen 0 and one 100: mean 6.25, deviation sqrt(625 - 39.0625) = 24.2, upper limit 78.9.
    std::vector<double> values(15, 0.0);
    values.push_back(100);
    Open(values);
    Click(Widget<QAbstractButton>("outlierRemoveButton"));
    std::vector<double> expected(15, 1.0);
    expected.push_back(0);
    EXPECT_EQ(Result("GTV::MaskOutlier"), expected);

    // An empty mask has no outliers to find: an empty segmentation with the mask's labels.
    auto empty = MakeSegmentation(MakeImage<unsigned char>({{16, 1, 1}}, [](const itk::Index<3> &i) { return i[0] == 0 ? 1.0 : 0.0; }), 1, "tumour");
    {
      vexo::ImageWriteAccessor clear(empty);
      std::fill_n(static_cast<unsigned short *>(clear.GetData()), 16, static_cast<unsigned short>(0));
    }
    AddNode(storage, "Empty", empty, image);
    QvexoDataStorageComboBox *masks = Selector("m_InputImageGroup", 1);
    masks->setCurrentIndex(masks->findText(QStringLiteral("Empty"))); // after the first result
    Click(Widget<QAbstractButton>("outlierRemoveButton"));
    EXPECT_EQ(Result("Empty::MaskOutlier"), std::vector<double>(16, 0.0));
  }

  TEST_F(MaskProcessingViewTest, MissingInputsAndAMaskWithoutLabelsShowTheirMessages)
  {
    Open({0, 1, 2, 3});
    const struct Case
    {
      const char *what;
      std::function<void()> prepare;
      const char *message;
    } cases[] = {
      {"no mask selected", [] { Selector("m_InputImageGroup", 1)->setCurrentIndex(-1); }, "Please specify the images that shlould be used."},
      {"no image selected", [] { Selector("m_InputImageGroup", 1)->setCurrentIndex(0); Selector("m_InputImageGroup", 0)->setCurrentIndex(-1); },
       "Please specify the images that shlould be used."},
      // The selector lists segmentations; the mask's data replaced by a plain image have no labels.
      {"a mask that is no segmentation", [&] {
         Selector("m_InputImageGroup", 0)->setCurrentIndex(0);
         mask->SetData(MakeImage<unsigned char>({{4, 1, 1}}, [](const itk::Index<3> &) { return 1.0; }));
       }, "Error during processing the specified images."},
    };
    for (const Case &c : cases)
    {
      SCOPED_TRACE(c.what);
      c.prepare();
      for (const char *button : {"maskBasedExecutionButton", "outlierRemoveButton"})
      {
        vexotest::MessageBoxCatcher catcher;
        Click(Widget<QAbstractButton>(button));
        EXPECT_EQ(catcher.Texts(), QStringList{QString::fromLatin1(c.message)}) << button;
      }
      EXPECT_EQ(storage->GetAll()->size(), 2u);
    }
  }
} // namespace
