// The arithmetic view: the order of its messages, the side of the value, the result's pixel type
// and the failure of two images that do not fit.

#include "radiomicstesthelpers.h"

#include <QDoubleSpinBox>

#include <string>
#include <vector>

#include "vexoarithmeticoperation.h"
#include "vexopixeltype.h"
#include "vexoworkbenchfixture.h"

namespace
{
  using namespace radiomicstest;

  itk::IOComponentEnum ComponentOf(const vexo::BaseData *data)
  {
    const auto *image = dynamic_cast<const vexo::Image *>(data);
    return image != nullptr ? image->GetPixelType().GetComponentType() : itk::IOComponentEnum::UNKNOWNCOMPONENTTYPE;
  }

  class ArithmeticViewTest : public vexotest::WorkbenchTest
  {
  protected:
    /** The data of the last node below `parent`. */
    vexo::BaseData *LastResult(const vexo::DataNode *parent) const
    {
      const auto children = storage->GetDerivations(parent);
      return children->empty() ? nullptr : children->back()->GetData();
    }
  };

  TEST_F(ArithmeticViewTest, TwoImageButtonsAskForTheFirstImageAndThenForTheSecond)
  {
    ASSERT_TRUE(OpenView(ArithmeticViewId).IsNotNull());
    {
      vexotest::MessageBoxCatcher catcher;
      Click(Widget<QAbstractButton>("buttonAdd"));
      EXPECT_EQ(catcher.Texts(), (QStringList{QStringLiteral("Please specify the images that shlould be used."),
                                              QStringLiteral("Please specify the second images that should be used.")}));
    }
    {
      vexotest::MessageBoxCatcher catcher;
      Click(Widget<QAbstractButton>("buttonSin"));
      EXPECT_EQ(catcher.Texts(), QStringList{QStringLiteral("Please specify the images that shlould be used.")});
    }
    // Only the first image there: the second's message alone, nothing added.
    AddNode(storage, "A", MakeImage<short>({{2, 2, 1}}, [](const itk::Index<3> &) { return 3.0; }));
    Selector("m_InputImageGroup", 0)->setCurrentIndex(0);
    {
      vexotest::MessageBoxCatcher catcher;
      Click(Widget<QAbstractButton>("buttonDiv"));
      EXPECT_EQ(catcher.Texts(), QStringList{QStringLiteral("Please specify the second images that should be used.")});
    }
    EXPECT_EQ(storage->GetAll()->size(), 1u);
    EXPECT_EQ(Widget<QAbstractButton>("buttonDiv")->text(), QStringLiteral("Divide (Image / Second Image)"));
  }

  TEST_F(ArithmeticViewTest, TheValueStandsOnTheSideTheButtonNames)
  {
    const auto a = AddNode(storage, "A", MakeImage<short>({{2, 2, 1}}, [](const itk::Index<3> &) { return 3.0; }));
    ASSERT_TRUE(OpenView(ArithmeticViewId).IsNotNull());
    Widget<QDoubleSpinBox>("m_DoubleValue")->setValue(10);
    Click(Widget<QAbstractButton>("buttonSubLeft"));
    EXPECT_EQ(Voxels(dynamic_cast<vexo::Image *>(LastResult(a))), std::vector<double>(4, -7.0)); // 3 - 10
    Click(Widget<QAbstractButton>("buttonSubRight"));
    EXPECT_EQ(Voxels(dynamic_cast<vexo::Image *>(LastResult(a))), std::vector<double>(4, 7.0)); // 10 - 3
    Click(Widget<QAbstractButton>("buttonDivRight"));
    EXPECT_EQ(Voxels(dynamic_cast<vexo::Image *>(LastResult(a))), std::vector<double>(4, 10.0 / 3.0));
    EXPECT_EQ(ChildNames(storage, a), (std::vector<std::string>{"A::Sub", "A::Sub", "A::Div"}));
  }

  TEST_F(ArithmeticViewTest, TheCheckBoxChoosesDoubleOrTheFirstImagesType)
  {
    const auto a = AddNode(storage, "A", MakeImage<short>({{2, 2, 1}}, [](const itk::Index<3> &i) { return double(i[0]); }));
    AddNode(storage, "B", MakeImage<double>({{2, 2, 1}}, [](const itk::Index<3> &) { return 0.5; }));
    ASSERT_TRUE(OpenView(ArithmeticViewId).IsNotNull());
    Selector("secondImageWidget", 0)->setCurrentIndex(1);
    QCheckBox *asDouble = Widget<QCheckBox>("m_ResultAsDouble");
    EXPECT_TRUE(asDouble->isChecked());
    const struct
    {
      const char *button;
      bool asDouble;
      itk::IOComponentEnum component;
    } cases[] = {
      {"buttonSin", true, itk::IOComponentEnum::DOUBLE},
      {"buttonSin", false, itk::IOComponentEnum::SHORT},
      // Short and double images: the flag decides as for one image.
      {"buttonMul", true, itk::IOComponentEnum::DOUBLE},
      {"buttonMul", false, itk::IOComponentEnum::SHORT},
    };
    for (const auto &c : cases)
    {
      SetTicked(asDouble, c.asDouble);
      Click(Widget<QAbstractButton>(c.button));
      EXPECT_EQ(ComponentOf(LastResult(a)), c.component) << c.button << " " << c.asDouble;
    }
    EXPECT_EQ(ChildNames(storage, a), (std::vector<std::string>{"A::Sin", "A::Sin", "A::Mul", "A::Mul"}));
    // 0 x 0.5 and 1 x 0.5 in double.
    SetTicked(asDouble, true);
    Click(Widget<QAbstractButton>("buttonMul"));
    EXPECT_EQ(Voxels(dynamic_cast<vexo::Image *>(LastResult(a))), (std::vector<double>{0, 0.5, 0, 0.5}));
  }

  TEST_F(ArithmeticViewTest, TwoImagesOfDifferentSizesShowTheOperationsMessageAndAddNothing)
  {
    // The second image smaller than the first: ITK's two-input filter refuses it.
    vexo::Image::Pointer first = MakeImage<short>({{3, 3, 1}}, [](const itk::Index<3> &) { return 1.0; });
    vexo::Image::Pointer second = MakeImage<short>({{2, 2, 1}}, [](const itk::Index<3> &) { return 1.0; });
    AddNode(storage, "A", first);
    AddNode(storage, "B", second);
    ASSERT_TRUE(OpenView(ArithmeticViewId).IsNotNull());
    Selector("secondImageWidget", 0)->setCurrentIndex(1);
    std::string expected;
    try
    {
      vexo::ArithmeticOperation::Add(first, second, true);
    }
    catch (const itk::ExceptionObject &error)
    {
      expected = error.GetDescription();
    }
    ASSERT_FALSE(expected.empty()) << "ITK refuses images of different sizes";
    vexotest::MessageBoxCatcher catcher;
    Click(Widget<QAbstractButton>("buttonAdd"));
    EXPECT_EQ(catcher.Texts(), QStringList{QString::fromStdString(expected)});
    EXPECT_EQ(storage->GetAll()->size(), 2u);
  }
} // namespace
