// The arithmetic view: the order of its messages, the side of the value, the result's pixel type,
// the failure of two images that do not fit and its width with a long node name.

#include "radiomicstesthelpers.h"

#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QScrollBar>

#include <string>
#include <vector>

#include "qvexoabstractview.h"
#include "vexoarithmeticoperation.h"
#include "vexopixeltype.h"
#include "vexoworkbenchfixture.h"

namespace
{
  using namespace radiomicstest;

  // Null data or data that are no image give UNKNOWNCOMPONENTTYPE, so a missing result fails the
  // comparison instead of crashing the test.
  itk::IOComponentEnum ComponentOf(const vexo::BaseData *data)
  {
    const auto *image = dynamic_cast<const vexo::Image *>(data);
    return image != nullptr ? image->GetPixelType().GetComponentType() : itk::IOComponentEnum::UNKNOWNCOMPONENTTYPE;
  }

  // Adds access to the newest result to the workbench fixture; the tests click a button and then
  // read what appeared below the first image.
  class ArithmeticViewTest : public vexotest::WorkbenchTest
  {
  protected:
    /** The data of the last node below `parent`. */
    vexo::BaseData *LastResult(const vexo::DataNode *parent) const
    {
      // Relies on the derivations being listed in the order they were added. The returned pointer
      // is not owning: the node in the storage keeps the data alive.
      const auto children = storage->GetDerivations(parent);
      return children->empty() ? nullptr : children->back()->GetData();
    }
  };

  // The view checks its two inputs separately, so with nothing selected a two-image button shows
  // both messages, in order, while a one-image button shows the first only.
  TEST_F(ArithmeticViewTest, TwoImageButtonsAskForTheFirstImageAndThenForTheSecond)
  {
    ASSERT_TRUE(OpenView(ArithmeticViewId).IsNotNull());
    {
      // Each click has a catcher in a scope of its own, so its texts are not mixed with those of
      // the next click. The expected strings repeat the constants of the view's common header and
      // must change with them.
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
    // Only the first selector is set to A; the second stays without a selection.
    Selector("m_InputImageGroup", 0)->setCurrentIndex(0);
    {
      vexotest::MessageBoxCatcher catcher;
      Click(Widget<QAbstractButton>("buttonDiv"));
      EXPECT_EQ(catcher.Texts(), QStringList{QStringLiteral("Please specify the second images that should be used.")});
    }
    // A is still the only node: the refused clicks stored no result.
    EXPECT_EQ(storage->GetAll()->size(), 1u);
    EXPECT_EQ(Widget<QAbstractButton>("buttonDiv")->text(), QStringLiteral("Divide (Image / Second Image)"));
  }

  TEST_F(ArithmeticViewTest, TheValueStandsOnTheSideTheButtonNames)
  {
    // The image is stored before the view opens, and the test sets no selector: it relies on the
    // view selecting A by itself.
    const auto a = AddNode(storage, "A", MakeImage<short>({{2, 2, 1}}, [](const itk::Index<3> &) { return 3.0; }));
    ASSERT_TRUE(OpenView(ArithmeticViewId).IsNotNull());
    Widget<QDoubleSpinBox>("m_DoubleValue")->setValue(10);
    Click(Widget<QAbstractButton>("buttonSubLeft"));
    EXPECT_EQ(Voxels(dynamic_cast<vexo::Image *>(LastResult(a))), std::vector<double>(4, -7.0)); // 3 - 10
    Click(Widget<QAbstractButton>("buttonSubRight"));
    EXPECT_EQ(Voxels(dynamic_cast<vexo::Image *>(LastResult(a))), std::vector<double>(4, 7.0)); // 10 - 3
    Click(Widget<QAbstractButton>("buttonDivRight"));
    // Holds only for a double result, as a short image could not store 10 / 3. The same double
    // division on both sides makes the exact comparison possible.
    EXPECT_EQ(Voxels(dynamic_cast<vexo::Image *>(LastResult(a))), std::vector<double>(4, 10.0 / 3.0));
    // Both subtractions carry the same suffix, so the names do not tell the results apart; the
    // checks above read the last child after each click.
    EXPECT_EQ(ChildNames(storage, a), (std::vector<std::string>{"A::Sub", "A::Sub", "A::Div"}));
  }

  TEST_F(ArithmeticViewTest, TheCheckBoxChoosesDoubleOrTheFirstImagesType)
  {
    // The voxels of A hold their x index, 0, 1, 0, 1 in memory order, and those of B are 0.5
    // throughout.
    const auto a = AddNode(storage, "A", MakeImage<short>({{2, 2, 1}}, [](const itk::Index<3> &i) { return double(i[0]); }));
    AddNode(storage, "B", MakeImage<double>({{2, 2, 1}}, [](const itk::Index<3> &) { return 0.5; }));
    ASSERT_TRUE(OpenView(ArithmeticViewId).IsNotNull());
    // Index 1 is B, the second node added. The first selector stays on A, below which the results
    // are expected.
    Selector("secondImageWidget", 0)->setCurrentIndex(1);
    QCheckBox *asDouble = Widget<QCheckBox>("m_ResultAsDouble");
    // The form starts with the box ticked, so double is the default.
    EXPECT_TRUE(asDouble->isChecked());
    // A is short and B is double: an unticked box must give short even for the product, which
    // shows that the first image decides the type.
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
      // Sets the box for each case, so no case depends on the one before it.
      SetTicked(asDouble, c.asDouble);
      Click(Widget<QAbstractButton>(c.button));
      EXPECT_EQ(ComponentOf(LastResult(a)), c.component) << c.button << " " << c.asDouble;
    }
    EXPECT_EQ(ChildNames(storage, a), (std::vector<std::string>{"A::Sin", "A::Sin", "A::Mul", "A::Mul"}));
    // 0 x 0.5 and 1 x 0.5 in double.
    SetTicked(asDouble, true);
    // The last case left the box unticked, hence the tick above: a short result could not hold
    // 0.5.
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
    // Runs the same operation directly to learn its message, so the test does not depend on ITK's
    // wording. The last argument, true, matches the box ticked by default in the view.
    try
    {
      vexo::ArithmeticOperation::Add(first, second, true);
    }
    catch (const itk::ExceptionObject &error)
    {
      expected = error.GetDescription();
    }
    // Without this check a call that did not throw would leave an empty text, and the comparison
    // below would no longer test the refusal.
    ASSERT_FALSE(expected.empty()) << "ITK refuses images of different sizes";
    vexotest::MessageBoxCatcher catcher;
    Click(Widget<QAbstractButton>("buttonAdd"));
    EXPECT_EQ(catcher.Texts(), QStringList{QString::fromStdString(expected)});
    // Only the two inputs are stored, so the failed addition left no node.
    EXPECT_EQ(storage->GetAll()->size(), 2u);
  }

  TEST_F(ArithmeticViewTest, ALongNodeNameIsShortenedInTheSelectorsInsteadOfWideningTheView)
  {
    // The name has to be wider than a narrow view; the length check keeps a later edit from
    // shortening it unnoticed.
    const QString name = QStringLiteral("KmeansTest_T1UCharRaw resampled to 0.5 mm, bias field corrected, LoG 2");
    ASSERT_EQ(name.size(), 70);
    AddNode(storage, name.toStdString(), MakeImage<short>({{2, 2, 1}}, [](const itk::Index<3> &) { return 1.0; }));
    veltra::WorkbenchWindow &window = workbench->GetWindow();
    ResizeToWorkbenchSize(window);
    ASSERT_TRUE(OpenView(ArithmeticViewId).IsNotNull());
    QDockWidget *dock = window.GetViewDock(ArithmeticViewId);
    QDockWidget *manager = window.GetViewDock(QString::fromLatin1(vexo::DataManagerViewId));
    ASSERT_NE(manager, nullptr);
    // The form opens on the two-image page: both selectors show, the second in the page's scroll area.
    QvexoDataStorageComboBox *const selectors[] = {Selector("m_InputImageGroup", 0), Selector("secondImageWidget", 0)};
    QWidget *page = Widget<QWidget>("secondImageWidget");
    QScrollArea *pageArea = nullptr;
    // Climbs from the page to the nearest scroll area around it. With none the loop ends at the
    // top with null, which the next check reports.
    for (QWidget *above = page; above != nullptr && pageArea == nullptr; above = above->parentWidget())
      pageArea = qobject_cast<QScrollArea *>(above);
    ASSERT_NE(pageArea, nullptr);

    // Called at two widths. An ASSERT in here leaves only the lambda, so the test goes on after
    // it.
    const auto expectWithinTheView = [&] {
      EXPECT_LE(dock->geometry().right(), window.rect().right()) << "the view runs past the window";
      EXPECT_GT(dock->x(), manager->geometry().right());
      // A maximum of 0 means that there is nothing to scroll sideways, so the page fits the width
      // of its area.
      EXPECT_EQ(pageArea->horizontalScrollBar()->maximum(), 0);
      for (QvexoDataStorageComboBox *selector : selectors)
      {
        ASSERT_NE(selector, nullptr);
        // Shortening affects only the display: the selected node keeps its full name, and the tool
        // tip below shows it.
        EXPECT_EQ(selector->GetSelectedNode()->GetName(), name.toStdString());
        EXPECT_TRUE(selector->isVisible());
        // The right edge is converted to the dock's coordinates, since a selector can fit its own
        // parent and still be cut by the dock.
        EXPECT_LE(selector->mapTo(dock, QPoint(selector->width(), 0)).x(), dock->width()) << "a selector cut at the right";
        // Its width comes from the view, not from the name.
        EXPECT_LT(selector->minimumSizeHint().width(), QFontMetrics(selector->font()).horizontalAdvance(name));
        EXPECT_EQ(selector->toolTip(), name);
      }
    };
    SCOPED_TRACE("at the workbench's layout");
    expectWithinTheView();
    EXPECT_FALSE(vexotest::SaveScreenshot(dock, "radiomicsarithmetric-long-name").empty());

    // Narrower than the name: the selectors show its start and end around an ellipsis.
    window.resizeDocks({dock}, {400}, Qt::Horizontal);
    // Lets the layout take effect before the width is read. The dock may end up at another width
    // than the 400 asked for, so the trace states the real one.
    QApplication::processEvents();
    SCOPED_TRACE("in a view of " + std::to_string(dock->width()) + " pixels");
    // If the name fitted, nothing would be shortened and the ellipsis check below would fail for
    // the wrong reason.
    ASSERT_LT(dock->width(), QFontMetrics(selectors[1]->font()).horizontalAdvance(name));
    expectWithinTheView();
    for (QvexoDataStorageComboBox *selector : selectors)
    {
      const QString shown = ShownText(selector, selector->rect());
      // One ellipsis splits the text into exactly two parts: "Kmeans…LoG 2" gives "Kmeans" and
      // "LoG 2". Both must be non-empty, because startsWith and endsWith accept an empty string
      // and would let a text cut at one end pass.
      const QStringList ends = shown.split(QChar(0x2026));
      ASSERT_EQ(ends.size(), 2) << shown.toStdString();
      EXPECT_TRUE(name.startsWith(ends[0]) && name.endsWith(ends[1]) && !ends[0].isEmpty() && !ends[1].isEmpty()) << shown.toStdString();
    }
    EXPECT_FALSE(vexotest::SaveScreenshot(dock, "radiomicsarithmetric-long-name-narrow").empty());
  }
} // namespace
