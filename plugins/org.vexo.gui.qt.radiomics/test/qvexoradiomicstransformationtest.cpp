// The transformation view: the four transformations, their result names and pixel types, the
// grid of resampled images and masks, and the refusals.

#include "radiomicstesthelpers.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>

#include <string>
#include <vector>

#include "vexophysicalmemory.h"
#include "vexopixeltype.h"
#include "vexoworkbenchfixture.h"

namespace
{
  using namespace radiomicstest;

  constexpr const char *MissingImage = "Please specify the images that shlould be used.";

  bool IsDouble(const vexo::BaseData *data)
  {
    const auto *image = dynamic_cast<const vexo::Image *>(data);
    return image != nullptr && image->GetPixelType().GetComponentType() == itk::IOComponentEnum::DOUBLE;
  }

  std::vector<unsigned int> Dimensions(const vexo::BaseData *data)
  {
    const auto *image = dynamic_cast<const vexo::Image *>(data);
    return image != nullptr ? std::vector<unsigned int>{image->GetDimension(0), image->GetDimension(1), image->GetDimension(2)}
                            : std::vector<unsigned int>{};
  }

  class TransformationViewTest : public vexotest::WorkbenchTest
  {
  protected:
    void Open(const itk::Size<3> &size)
    {
      ct = AddNode(storage, "CT", MakeImage<short>(size, [](const itk::Index<3> &i) { return double((i[0] * 7 + i[1] * 3 + i[2]) % 11); }));
      ASSERT_TRUE(OpenView(TransformationViewId).IsNotNull());
    }

    /** The data of the nodes below CT, in the order added. */
    std::vector<vexo::BaseData *> Results() const
    {
      std::vector<vexo::BaseData *> data;
      const vexo::DataStorage::SetOfObjects::ConstPointer children = storage->GetDerivations(ct);
      for (const vexo::DataNode::Pointer &node : *children)
        data.push_back(node->GetData());
      return data;
    }

    vexo::DataNode::Pointer ct;
  };

  TEST_F(TransformationViewTest, LaplacianPyramidAndWaveletResultsAreNamedAfterTheirParameters)
  {
    Open({{8, 8, 8}});
    Click(Widget<QAbstractButton>("m_ExecuteLOG"));
    ASSERT_EQ(ChildNames(storage, ct), std::vector<std::string>{"CT::LoG::Sigma-1"});
    EXPECT_TRUE(IsDouble(Results()[0]));

    Widget<QSpinBox>("m_NumberOfLevels")->setValue(3);
    Click(Widget<QAbstractButton>("buttonExecuteMultiresolution"));
    Widget<QSpinBox>("m_WaveletNumberOfLevels")->setValue(2);
    Widget<QSpinBox>("m_WaveletNumberOfBands")->setValue(3);
    Widget<QComboBox>("m_WaveletWavelet")->setCurrentText(QStringLiteral("Held"));
    Widget<QComboBox>("m_WaveletBorderCondition")->setCurrentText(QStringLiteral("Periodic"));
    Click(Widget<QAbstractButton>("m_WaveletExecuteButton"));

    std::vector<std::string> expected = {"CT::LoG::Sigma-1", "CT::MultiRes::Level-2", "CT::MultiRes::Level-1", "CT::MultiRes::Level-0"};
    // 2 levels of 3 bands and the low-pass image: places 0 to 6.
    for (int i = 0; i <= 6; ++i)
      expected.push_back("CT::Wavelet::Held-Periodic::Level-" + std::to_string(i));
    EXPECT_EQ(ChildNames(storage, ct), expected);
    const std::vector<vexo::BaseData *> results = Results();
    // The pyramid's coarsest level first (shrunk by 4), its last at the input's grid.
    EXPECT_EQ(Dimensions(results[1]), (std::vector<unsigned int>{2, 2, 2}));
    EXPECT_EQ(Dimensions(results[3]), (std::vector<unsigned int>{8, 8, 8}));
    EXPECT_TRUE(IsDouble(results[3]));
    // The low-pass image of two levels has the extents halved twice.
    EXPECT_EQ(Dimensions(results[10]), (std::vector<unsigned int>{2, 2, 2}));

    // The sigma is written with six significant digits; the check box off keeps the pixel type.
    Widget<QDoubleSpinBox>("m_LoGSigma")->setValue(1.25);
    SetTicked(Widget<QCheckBox>("m_LogResultAsDouble"), false);
    Click(Widget<QAbstractButton>("m_ExecuteLOG"));
    EXPECT_EQ(ChildNames(storage, ct).back(), "CT::LoG::Sigma-1.25");
    EXPECT_FALSE(IsDouble(Results().back()));
  }

  TEST_F(TransformationViewTest, ResamplingFollowsTheGridChoiceAndKeepsTheLabelsOfAMask)
  {
    // 10 voxels of 1 mm along x to 3 mm: the same extent in 3 voxels, or 4 from the origin.
    Open({{10, 4, 4}});
    Widget<QDoubleSpinBox>("doubleSpinDimensionX")->setValue(3.0);
    const struct
    {
      const char *alignment;
      unsigned int voxels;
    } grids[] = {{"Same size (adapts final dimension)", 3}, {"Origin aligned", 4}, {"Center aligned", 4}};
    for (const auto &grid : grids)
    {
      Widget<QComboBox>("comboAxisAlignment")->setCurrentText(QLatin1String(grid.alignment));
      Click(Widget<QAbstractButton>("buttonResampleImage"));
      // The axes whose boxes stay at 0 keep their spacing.
      EXPECT_EQ(Dimensions(Results().back()), (std::vector<unsigned int>{grid.voxels, 4, 4})) << grid.alignment;
      EXPECT_EQ(ChildNames(storage, ct).back(), "CT::Resampled");
    }

    // A segmentation resampled as a mask by nearest neighbour: its values and its label names.
    auto labels = MakeImage<unsigned char>({{10, 4, 4}}, [](const itk::Index<3> &i) { return i[0] < 5 ? 2.0 : 0.0; });
    const auto gtv = AddNode(storage, "GTV", MakeSegmentation(labels, 2, "tumour"), ct);
    QvexoDataStorageComboBox *images = Selector("m_InputImageGroup", 0);
    images->setCurrentIndex(images->findText(QStringLiteral("GTV"))); // after the resampled images
    Widget<QComboBox>("comboAxisAlignment")->setCurrentText(QStringLiteral("Origin aligned"));
    Widget<QComboBox>("comboInterpolationMode")->setCurrentText(QStringLiteral("Nearest Neighbour"));
    SetTicked(Widget<QCheckBox>("checkResampleAsMask"), true);
    SetTicked(Widget<QCheckBox>("checkResamplingOutputAsDouble"), true); // no effect on a mask
    Click(Widget<QAbstractButton>("buttonResampleImage"));
    ASSERT_EQ(ChildNames(storage, gtv), std::vector<std::string>{"GTV::Resampled"});
    auto *resampled = dynamic_cast<vexo::LabelSetImage *>(storage->GetDerivations(gtv)->front()->GetData());
    ASSERT_NE(resampled, nullptr);
    EXPECT_EQ(resampled->GetLabelSet(0)->GetLabel(2)->GetName(), "tumour");
    EXPECT_EQ(Dimensions(resampled), (std::vector<unsigned int>{4, 4, 4}));
    // Centres at x = 0, 3, 6, 9 mm: the first two lie inside the label.
    const std::vector<double> voxels = Voxels(resampled);
    EXPECT_EQ(std::vector<double>(voxels.begin(), voxels.begin() + 4), (std::vector<double>{2, 2, 0, 0}));
  }

  TEST_F(TransformationViewTest, WaveletCountsBeyondTheMemoryAreRefusedWithTheBytes)
  {
    Open({{64, 64, 64}});
    // Levels 0 to 5 halve 64^3 (262144 + 32768 + 4096 + 512 + 64 + 8 voxels), levels 6 to 63 and the
    // 19936 further ones hold one voxel, each image 8 bytes a voxel and 1024 besides:
    // 2000 x (299650 x 8 + 64 x 1024) + 19936 x 2000 x 1032 + 1032 (the low-pass).
    const long double needed = 2000.0L * (299650 * 8 + 64 * 1024) + 19936.0L * 2000 * 1032 + 1032;
    if (static_cast<long double>(vexo::PhysicalMemory()) >= needed)
      GTEST_SKIP() << "this machine holds the results";
    Widget<QSpinBox>("m_WaveletNumberOfLevels")->setValue(20000);
    Widget<QSpinBox>("m_WaveletNumberOfBands")->setValue(2000);
    vexotest::MessageBoxCatcher catcher;
    Click(Widget<QAbstractButton>("m_WaveletExecuteButton"));
    ASSERT_EQ(catcher.Texts().size(), 1);
    const std::string text = catcher.Texts().front().toStdString();
    EXPECT_EQ(text.rfind("Wavelet Transformation: 20000 levels of 2000 bands need at least 46073377032 bytes for their 40000001 images", 0), 0u)
      << text;
    EXPECT_TRUE(ChildNames(storage, ct).empty());
  }

  TEST_F(TransformationViewTest, EveryButtonWithoutAnImageShowsTheMessageOnce)
  {
    ASSERT_TRUE(OpenView(TransformationViewId).IsNotNull());
    for (const char *button : {"buttonExecuteMultiresolution", "buttonResampleImage", "m_WaveletExecuteButton", "m_ExecuteLOG"})
    {
      vexotest::MessageBoxCatcher catcher;
      Click(Widget<QAbstractButton>(button));
      EXPECT_EQ(catcher.Texts(), QStringList{QString::fromLatin1(MissingImage)}) << button;
    }
    EXPECT_EQ(storage->GetAll()->size(), 0u);
  }
} // namespace
