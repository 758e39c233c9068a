// The statistic view: its panels, every feature class through its panel against the feature test
// driver on the same files and command line, and the table's behaviour.

#include "radiomicstesthelpers.h"

#include <QClipboard>
#include <QCommandLinkButton>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>

#include <algorithm>
#include <array>
#include <cctype>
#include <iomanip>
#include <locale>
#include <cfloat>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "drivertesthelpers.h"
#include "featuretestdriver.h"
#include "veltraworkbenchwindow.h"
#include "vexointensityquantifier.h"
#include "vexoioutil.h"
#include "vexopointset.h"
#include "vexoprogramtesthelpers.h"
#include "vexoworkbenchfixture.h"

namespace
{
  namespace fs = std::filesystem;
  using namespace radiomicstest;

  constexpr const char *MissingImages = "Please specify the images that shlould be used.";
  constexpr const char *NoImage = "Error during processing the specified images.";

  /** Feature name and value text, as the table and the driver's table hold them. */
  using FeatureRows = std::vector<std::pair<std::string, std::string>>;

  /** The panels' classes in the view's order: feature-class name and on/off option. */
  const std::pair<const char *, const char *> Classes[] = {
    {"Volumetric Features", "volume"},
    {"Morphological Density", "volume-density"},
    {"Curvature Feature", "curvature"},
    {"First Order", "first-order"},
    {"First Order Numeric", "first-order-numeric"},
    {"First Order Histogram", "first-order-histogram"},
    {"Intensity Volume Histogram", "intensity-volume-histogram"},
    {"Local Intensity", "local-intensity"},
    {"Co-occurenced Based Features", "cooccurence2"},
    {"Neighbouring Grey Level Dependence", "neighbouring-grey-level-dependence"},
    {"Run Length", "run-length"},
    {"Grey Level Size Zone", "grey-level-sizezone"},
    {"Grey Level Distance Zone", "distance-zone"},
    {"Diagnostic", "image-diagnostic"},
    {"Neighbourhood Grey Tone Difference", "neighbourhood-grey-tone-difference"},
  };

  /** Whether `view` (Qt's 'g' 6) and `driver` (a stream's 6 digits) write one value. They differ in
   *  two ways only: Qt drops the sign of -0 and of a NaN, and rounds a tie at the seventh digit
   *  up where the stream rounds it to even (0.1015625: 0.101563 and 0.101562). */
  bool SameValueText(const std::string &view, const std::string &driver)
  {
    if (view == driver || (driver.front() == '-' && view == driver.substr(1) && (view == "0" || view == "nan")))
      return true;
    // A tie lies halfway between the two texts and has seven significant digits, the last a 5.
    const double tie = (std::stod(view) + std::stod(driver)) / 2;
    std::ostringstream seven, six;
    seven.imbue(std::locale::classic());
    six.imbue(std::locale::classic());
    seven << std::setprecision(7) << tie;
    six << tie;
    std::string digits;
    for (char c : seven.str().substr(0, seven.str().find('e')))
      if (std::isdigit(static_cast<unsigned char>(c)) && !(digits.empty() && c == '0'))
        digits += c;
    return digits.size() == 7 && digits.back() == '5' && six.str() == driver &&
           QString::number(tie, 'g', 6).toStdString() == view;
  }

  /** Row by row, so that a difference names its feature. */
  void ExpectSameRows(const FeatureRows &view, const FeatureRows &driver)
  {
    EXPECT_EQ(view.size(), driver.size());
    for (std::size_t i = 0; i < std::min(view.size(), driver.size()); ++i)
    {
      EXPECT_EQ(view[i].first, driver[i].first) << "row " << i;
      EXPECT_TRUE(SameValueText(view[i].second, driver[i].second))
        << view[i].first << ": " << view[i].second << " in the view, " << driver[i].second << " from the driver";
    }
  }

  class StatisticViewTest : public vexotest::WorkbenchTest
  {
  protected:
    void SetUp() override
    {
      vexotest::WorkbenchTest::SetUp();
      if (HasFatalFailure())
        return;
      // A 4 x 4 x 2 int image of x + 4 y + 16 z - 7 and a mask of the 3 x 3 x 2 voxels with x >= 1, y <= 2.
      const itk::Size<3> size = {{4, 4, 2}};
      vexo::IOUtil::Save(MakeImage<int>(size, [](const itk::Index<3> &i) { return double(i[0] + 4 * i[1] + 16 * i[2] - 7); }),
                         ImagePath());
      vexo::IOUtil::Save(MakeImage<unsigned short>(size, [](const itk::Index<3> &i) { return i[0] >= 1 && i[1] <= 2 ? 1.0 : 0.0; }),
                         MaskPath());
      image = AddNode(storage, "CT", vexo::IOUtil::Load<vexo::Image>(ImagePath()));
      mask = AddNode(storage, "GTV", MakeSegmentation(vexo::IOUtil::Load<vexo::Image>(MaskPath()), 1, "tumour"), image);
      ResizeToWorkbenchSize(workbench->GetWindow());
      ASSERT_TRUE(OpenView(StatisticViewId).IsNotNull());
      table = Widget<QTableWidget>("m_ResultTable");
      ASSERT_NE(table, nullptr);
    }

    std::string ImagePath() const { return (m_Folder.Path() / "image.nrrd").string(); }
    std::string MaskPath() const { return (m_Folder.Path() / "mask.nrrd").string(); }

    /** The configuration panels in layout order. */
    std::vector<QWidget *> Panels() const
    {
      std::vector<QWidget *> panels;
      QLayout *layout = vexotest::FindWidget<QWidget>(QStringLiteral("m_FeaturesGroup"))->layout();
      for (int i = 0; i < layout->count(); ++i)
        if (QWidget *widget = layout->itemAt(i)->widget(); widget != nullptr && widget->inherits("vexoUI::GIFConfigurationPanel"))
          panels.push_back(widget);
      return panels;
    }

    static QCheckBox *ClassBox(QWidget *panel) { return panel->findChild<QCheckBox *>(QString(), Qt::FindDirectChildrenOnly); }
    static QPushButton *OptionsButton(QWidget *panel) { return panel->findChild<QPushButton *>(QString(), Qt::FindDirectChildrenOnly); }

    QWidget *Panel(const char *className) const
    {
      for (QWidget *panel : Panels())
        if (ClassBox(panel)->text() == QLatin1String(className))
          return panel;
      ADD_FAILURE() << "no panel " << className;
      return nullptr;
    }

    /** The check box of an option row and its value widget. */
    static std::pair<QCheckBox *, QWidget *> OptionRow(QWidget *panel, const char *option)
    {
      auto *group = panel->findChild<QGroupBox *>();
      auto *form = static_cast<QFormLayout *>(group->layout());
      for (int row = 0; row < form->rowCount(); ++row)
        if (auto *use = qobject_cast<QCheckBox *>(form->itemAt(row, QFormLayout::LabelRole)->widget()))
          if (use->text() == QLatin1String(option))
            return {use, form->itemAt(row, QFormLayout::FieldRole)->widget()};
      ADD_FAILURE() << "no option row " << option;
      return {nullptr, nullptr};
    }

    /** Opens the panel's options when they are closed and ticks the row. */
    static QWidget *TickOption(QWidget *panel, const char *option)
    {
      QPushButton *button = OptionsButton(panel);
      if (!button->isChecked())
        Click(button);
      const auto [use, field] = OptionRow(panel, option);
      SetTicked(use, true);
      return field;
    }

    /** Every check box of the view back to its start state (unticked) and the changed values. */
    void Reset()
    {
      QWidget *dock = workbench->GetWindow().GetViewDock(StatisticViewId);
      for (QCheckBox *box : dock->findChildren<QCheckBox *>())
        box->setChecked(false);
      Widget<QSpinBox>("m_ParamBins")->setValue(1);
      Widget<QSpinBox>("m_ParamSliceWise")->setValue(0);
    }

    void Press(const char *button) { Click(Widget<QAbstractButton>(button)); }

    /** The table's rows: image and mask names, checked, then feature name and value. */
    FeatureRows Rows() const
    {
      FeatureRows rows;
      for (int row = 0; row < table->rowCount(); ++row)
      {
        EXPECT_EQ(table->item(row, 0)->text(), QStringLiteral("CT"));
        EXPECT_EQ(table->item(row, 1)->text(), QStringLiteral("GTV"));
        rows.emplace_back(table->item(row, 2)->text().toStdString(), table->item(row, 3)->text().toStdString());
      }
      return rows;
    }

    /** What the feature test driver writes for the same files and `options`: header names and values. */
    FeatureRows DriverRows(const std::vector<std::string> &options) const
    {
      const fs::path output = m_Folder.Path() / "driver.csv";
      fs::remove(output);
      std::vector<std::string> arguments = {"VexoCLFeatureTestDriver", "--image", ImagePath(), "--mask", MaskPath(), "--output",
                                            output.string(), "--header"};
      arguments.insert(arguments.end(), options.begin(), options.end());
      std::ostringstream out;
      EXPECT_EQ(featuretestdriver::Run(arguments, featuretestdriver::FeatureClasses(), out), 0);
      const auto [header, row] = drivertest::ReadHeaderAndRow(output);
      FeatureRows rows;
      // Cell 0 is the description, the last cell ends the header.
      for (std::size_t i = 1; i + 1 < header.size() && i < row.size(); ++i)
        rows.emplace_back(header[i], row[i]);
      return rows;
    }

    vexotest::ScratchFolder m_Folder{"vexo-radiomics-statistic"};
    vexo::DataNode::Pointer image, mask;
    QTableWidget *table = nullptr;
  };

  TEST_F(StatisticViewTest, OnePanelPerClassInTheViewsOrderWithTheClassesOptions)
  {
    const std::vector<QWidget *> panels = Panels();
    ASSERT_EQ(panels.size(), std::size(Classes));
    for (std::size_t i = 0; i < panels.size(); ++i)
    {
      const QString name = QLatin1String(Classes[i].first);
      EXPECT_EQ(ClassBox(panels[i])->text(), name);
      EXPECT_FALSE(ClassBox(panels[i])->isChecked());
      // The classes without options besides their switch show no "+".
      const bool switchOnly = name == QLatin1String("Volumetric Features") || name == QLatin1String("Morphological Density") ||
                              name == QLatin1String("Curvature Feature") || name == QLatin1String("Diagnostic");
      EXPECT_EQ(OptionsButton(panels[i])->isHidden(), switchOnly) << Classes[i].first;
      EXPECT_TRUE(panels[i]->findChild<QGroupBox *>()->isHidden()) << Classes[i].first;
    }

    // The value widget follows the option's type; a float box takes any double, with 6 decimals.
    EXPECT_NE(qobject_cast<QLineEdit *>(OptionRow(Panel("Co-occurenced Based Features"), "cooc2::range").second), nullptr);
    auto *range = qobject_cast<QDoubleSpinBox *>(OptionRow(Panel("Local Intensity"), "loci::range").second);
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->decimals(), 6);
    EXPECT_EQ(range->maximum(), DBL_MAX);
    EXPECT_EQ(range->minimum(), -DBL_MAX);
    auto *steps = qobject_cast<QSpinBox *>(OptionRow(Panel("Neighbourhood Grey Tone Difference"), "ngtd::range").second);
    ASSERT_NE(steps, nullptr);
    EXPECT_EQ(steps->minimum(), INT_MIN);
    EXPECT_EQ(steps->value(), 0);
    EXPECT_NE(qobject_cast<QCheckBox *>(OptionRow(Panel("First Order"), "fo::ignore-mask-for-histogram").second), nullptr);
    // The class's own switch has no row: the header row and six quantifier rows.
    EXPECT_EQ(static_cast<QFormLayout *>(Panel("First Order")->findChild<QGroupBox *>()->layout())->rowCount(), 7);

    // "+" opens the options as "-", a second click closes them again.
    QWidget *firstOrder = Panel("First Order");
    QPushButton *button = OptionsButton(firstOrder);
    Click(button);
    EXPECT_EQ(button->text(), QStringLiteral("-"));
    EXPECT_TRUE(firstOrder->findChild<QGroupBox *>()->isVisible());
    Click(button);
    EXPECT_EQ(button->text(), QStringLiteral("+"));
    EXPECT_TRUE(firstOrder->findChild<QGroupBox *>()->isHidden());
  }

  TEST_F(StatisticViewTest, EachClassThroughItsPanelGivesTheDriversTable)
  {
    for (const auto &[className, longName] : Classes)
    {
      SCOPED_TRACE(className);
      Reset();
      Click(ClassBox(Panel(className)));
      Press("buttonExecute");
      const FeatureRows rows = Rows();
      EXPECT_FALSE(rows.empty());
      ExpectSameRows(rows, DriverRows({std::string("--") + longName}));
    }
  }

  TEST_F(StatisticViewTest, OptionsAndGeneralParametersReachTheClassesAsOnTheCommandLine)
  {
    Click(ClassBox(Panel("First Order")));
    Press("buttonExecute");
    const FeatureRows plain = Rows();
    ASSERT_FALSE(plain.empty());

    const struct Case
    {
      const char *what;
      const char *panel;
      std::function<void(QWidget *panel)> configure;
      std::vector<std::string> options;
      bool sameAsPlain; // the setting leaves the features of the class's defaults
    } cases[] = {
      {"a class option", "First Order",
       [&](QWidget *panel) { qobject_cast<QSpinBox *>(TickOption(panel, "fo::bins"))->setValue(16); },
       {"--first-order", "--fo::bins", "16"}, false},
      {"\"Number of bins\" ticked, its box untouched", "First Order", [&](QWidget *) { SetTicked(Widget<QCheckBox>("m_SetNumberOfBins"), true); },
       {"--first-order", "--bins", "1"}, false},
      {"general bins with an unticked ignore-global-histogram value", "First Order",
       [&](QWidget *panel) {
         SetTicked(Widget<QCheckBox>("m_SetNumberOfBins"), true);
         Widget<QSpinBox>("m_ParamBins")->setValue(8);
         TickOption(panel, "fo::ignore-global-histogram");
       },
       {"--first-order", "--bins", "8"}, false},
      {"general bins with a ticked ignore-global-histogram value", "First Order",
       [&](QWidget *panel) {
         SetTicked(Widget<QCheckBox>("m_SetNumberOfBins"), true);
         Widget<QSpinBox>("m_ParamBins")->setValue(8);
         SetTicked(qobject_cast<QCheckBox *>(TickOption(panel, "fo::ignore-global-histogram")), true);
       },
       {"--first-order", "--bins", "8", "--fo::ignore-global-histogram"}, true},
      {"slice-wise along axis 2", "First Order",
       [&](QWidget *) {
         SetTicked(Widget<QCheckBox>("m_SetSliceWiseParameter"), true);
         Widget<QSpinBox>("m_ParamSliceWise")->setValue(2);
       },
       {"--first-order", "--slice-wise", "2"}, false},
      {"parameters encoded in the names", "First Order",
       [&](QWidget *) {
         SetTicked(Widget<QCheckBox>("m_SetEncodeParameterInName"), true);
         SetTicked(Widget<QCheckBox>("m_ParamEncodeName"), true);
       },
       {"--first-order", "--encode-parameter-in-name"}, false},
      {"a direction, which no class reads", "First Order", [&](QWidget *) { SetTicked(Widget<QCheckBox>("m_SetDirectionParameter"), true); },
       {"--first-order"}, true},
      // A double box passes the float nearest to its value, a line edit its text.
      {"a float option", "Local Intensity",
       [&](QWidget *panel) { qobject_cast<QDoubleSpinBox *>(TickOption(panel, "loci::range"))->setValue(1.3); },
       {"--local-intensity", "--loci::range", "1.3"}, false},
      {"a text option", "Co-occurenced Based Features",
       [&](QWidget *panel) { qobject_cast<QLineEdit *>(TickOption(panel, "cooc2::range"))->setText(QStringLiteral("1;2")); },
       {"--cooccurence2", "--cooc2::range", "1;2"}, false},
    };
    for (const Case &c : cases)
    {
      SCOPED_TRACE(c.what);
      Reset();
      QWidget *panel = Panel(c.panel);
      Click(ClassBox(panel));
      c.configure(panel);
      Press("buttonExecute");
      const FeatureRows rows = Rows();
      ExpectSameRows(rows, DriverRows(c.options));
      if (std::string(c.panel) == "First Order")
        EXPECT_EQ(rows == plain, c.sameAsPlain);
    }
  }

  TEST_F(StatisticViewTest, TheTableIsReplacedOrKeptBelowTheNewRowsAndCopiedAsText)
  {
    Click(ClassBox(Panel("First Order")));
    Press("buttonExecute");
    const FeatureRows firstOrder = Rows();
    ASSERT_FALSE(firstOrder.empty());
    Press("buttonExecute");
    EXPECT_EQ(Rows(), firstOrder) << "a second Execute replaces the rows";

    // Execute and Append: the new rows first, the earlier ones below them.
    Reset();
    Click(ClassBox(Panel("Run Length")));
    Press("buttonExecuteAndAppend");
    const FeatureRows appended = Rows();
    const FeatureRows runLength = DriverRows({"--run-length"});
    ASSERT_EQ(appended.size(), runLength.size() + firstOrder.size());
    ExpectSameRows(FeatureRows(appended.begin(), appended.begin() + runLength.size()), runLength);
    EXPECT_EQ(FeatureRows(appended.begin() + runLength.size(), appended.end()), firstOrder);

    // After a message the table stays as it was.
    QvexoDataStorageComboBox *masks = Selector("m_InputImageGroup", 1);
    masks->setCurrentIndex(-1);
    {
      vexotest::MessageBoxCatcher catcher;
      Press("buttonExecuteAndAppend");
      EXPECT_EQ(catcher.Texts(), QStringList{QString::fromLatin1(MissingImages)});
    }
    EXPECT_EQ(Rows(), appended);

    // No panel checked, an option row of an unchecked class ticked: the table empties.
    masks->setCurrentIndex(0);
    Reset();
    TickOption(Panel("First Order"), "fo::bins");
    Press("buttonExecute");
    EXPECT_EQ(table->rowCount(), 0);
    QApplication::clipboard()->setText(QStringLiteral("earlier"));
    Press("buttonTableToClipboard");
    EXPECT_EQ(QApplication::clipboard()->text(), QString());

    // One row of four texts: the cells joined by ";", a line feed after the row.
    table->setRowCount(1);
    for (int column = 0; column < 4; ++column)
      table->setItem(0, column, new QTableWidgetItem(QString(QLatin1Char(char('a' + column)))));
    Press("buttonTableToClipboard");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("a;b;c;d\n"));
  }

  TEST_F(StatisticViewTest, MissingInputsAndFailingClassesShowAMessageAndLeaveTheTable)
  {
    Click(ClassBox(Panel("First Order")));
    Press("buttonExecute");
    const FeatureRows before = Rows();
    ASSERT_FALSE(before.empty());

    // A segmentation of 3 x 3 x 2 on the 4 x 4 x 2 image: the class's own message.
    const auto small = MakeSegmentation(MakeImage<unsigned short>({{3, 3, 2}}, [](const itk::Index<3> &) { return 1.0; }), 1, "small");
    AddNode(storage, "Small", small, image);
    const struct Case
    {
      const char *what;
      std::function<void()> prepare;
      std::string message;
    } cases[] = {
      {"no mask selected", [] { Selector("m_InputImageGroup", 1)->setCurrentIndex(-1); }, MissingImages},
      {"a mask node without data", [&] { Selector("m_InputImageGroup", 1)->setCurrentIndex(0); mask->SetData(nullptr); }, MissingImages},
      {"an image node holding no image", [&] { mask->SetData(MakeSegmentation(vexo::IOUtil::Load<vexo::Image>(MaskPath()), 1, "tumour"));
                                               image->SetData(vexo::PointSet::New()); }, NoImage},
      {"a mask of another size", [&] {
         image->SetData(vexo::IOUtil::Load<vexo::Image>(ImagePath()));
         Selector("m_InputImageGroup", 1)->setCurrentIndex(1);
       }, std::string(vexo::QuantifierMaskSizeMessage) + "3x3x2, image size 4x4x2"},
    };
    for (const Case &c : cases)
    {
      SCOPED_TRACE(c.what);
      c.prepare();
      for (const char *button : {"buttonExecute", "buttonExecuteAndAppend"})
      {
        vexotest::MessageBoxCatcher catcher;
        Press(button);
        EXPECT_EQ(catcher.Texts(), QStringList{QString::fromStdString(c.message)}) << button;
        EXPECT_EQ(Rows(), before) << button;
      }
    }
  }

  /** How a column's width comes about after Execute. */
  enum class Fit
  {
    Header,  // its entries are narrower than its header: the header's own width
    Longest, // the width of its longest entry
    Quarter, // an entry wider than a quarter of the viewport: the quarter
    Rest     // an entry wider than what the other columns leave: that rest
  };

  TEST_F(StatisticViewTest, TheTableTakesTheHeightAndItsColumnsFitTheViewsWidth)
  {
    // The window as VexoWorkbench opens it, the view docked on the right beside the data manager.
    veltra::WorkbenchWindow &window = workbench->GetWindow();
    ASSERT_EQ(window.size(), vexo::WorkbenchWindowSize);
    QDockWidget *dock = window.GetViewDock(StatisticViewId);
    const int defaultDockWidth = dock->width();
    const QString longImage = QStringLiteral("KmeansTest_T1UCharRaw resampled to 1 mm and bias field corrected");
    // Of the three classes' features, the longest name.
    const QString longFeature = QStringLiteral("Co-occurenced Based Features::Std.Dev. Second Measure of Information Correlation");

    const struct Case
    {
      const char *what;
      std::vector<const char *> classes;
      QString imageName, maskName;
      int dockWidth; // 0: as the workbench opens it
      std::array<Fit, 4> fits;
    } cases[] = {
      {"three classes at the workbench's size", {"Volumetric Features", "First Order", "Co-occurenced Based Features"},
       longImage, QStringLiteral("GTV"), 0, {Fit::Quarter, Fit::Header, Fit::Rest, Fit::Header}},
      // Short feature names in a view dragged wider, a mask name between its header and a quarter.
      {"a wider view", {"Diagnostic"}, QStringLiteral("CT"), QStringLiteral("GTV, 5 mm margin"), 1100,
       {Fit::Header, Fit::Longest, Fit::Longest, Fit::Header}},
    };
    for (const Case &c : cases)
    {
      SCOPED_TRACE(c.what);
      Reset();
      window.resizeDocks({dock}, {c.dockWidth > 0 ? c.dockWidth : defaultDockWidth}, Qt::Horizontal);
      QApplication::processEvents();
      image->SetName(c.imageName.toStdString());
      mask->SetName(c.maskName.toStdString());
      for (const char *className : c.classes)
        Click(ClassBox(Panel(className)));
      Press("buttonExecute");
      QApplication::processEvents();
      // More rows than the table shows: the vertical scroll bar takes its part of the width.
      ASSERT_GT(table->rowCount(), 8);

      // Only the table grew: the spacers keep their 20 pixels, every other row its size hint.
      const QLayout *grid = dock->findChild<QGridLayout *>(QStringLiteral("gridLayout_4"));
      int spacers = 0;
      for (int i = 0; i < grid->count(); ++i)
      {
        QLayoutItem *item = grid->itemAt(i);
        if (item->spacerItem() != nullptr)
        {
          ++spacers;
          EXPECT_EQ(item->geometry().height(), 20) << "spacer " << spacers;
        }
        if (item->widget() != table)
          EXPECT_LE(item->geometry().height(), item->sizeHint().height()) << "item " << i;
      }
      EXPECT_EQ(spacers, 2);
      // Rows of the style's default height, at least eight of them in sight.
      const QHeaderView *rows = table->verticalHeader();
      const int rowHeight = std::max(rows->minimumSectionSize(), rows->style()->pixelMetric(QStyle::PM_HeaderDefaultSectionSizeVertical, nullptr, rows));
      for (int row = 0; row < table->rowCount(); ++row)
        ASSERT_EQ(rows->sectionSize(row), rowHeight) << "row " << row;
      EXPECT_GE(table->viewport()->height() / rowHeight, 8);

      // Each column's width, against what its cells need as the table measures them (and the grid line).
      QHeaderView *header = table->horizontalHeader();
      const int viewport = table->viewport()->width();
      std::array<int, 4> needed{}, widths{};
      for (int column = 0; column < 4; ++column)
      {
        for (int row = 0; row < table->rowCount(); ++row)
          needed[column] = std::max(needed[column], table->sizeHintForIndex(table->model()->index(row, column)).width() + 1);
        widths[column] = header->sectionSize(column);
        EXPECT_GE(widths[column], header->sectionSizeHint(column)) << "the header of column " << column << " is clipped";
      }
      const int rest = viewport - widths[0] - widths[1] - widths[3];
      for (int column = 0; column < 4; ++column)
      {
        SCOPED_TRACE("column " + std::to_string(column));
        const int headerWidth = header->sectionSizeHint(column);
        switch (c.fits[column])
        {
        case Fit::Header:
          EXPECT_LE(needed[column], headerWidth);
          EXPECT_EQ(widths[column], headerWidth);
          break;
        case Fit::Longest:
          EXPECT_GT(needed[column], headerWidth);
          EXPECT_LT(needed[column], column == 2 ? rest : viewport / 4);
          EXPECT_EQ(widths[column], needed[column]);
          break;
        case Fit::Quarter:
          EXPECT_GT(needed[column], viewport / 4);
          EXPECT_EQ(widths[column], viewport / 4);
          break;
        case Fit::Rest:
          EXPECT_GT(needed[column], rest);
          EXPECT_EQ(widths[column], rest);
          break;
        }
      }
      EXPECT_LE(widths[0] + widths[1] + widths[2] + widths[3], viewport);
      EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0);
      EXPECT_FALSE(table->horizontalScrollBar()->isVisible());

      // An image or mask name wider than its column is elided in the middle (Qt elides a wrapped
      // text at its first word's end instead), a feature name as the test of the workbench's
      // layout below shows; the item, its tooltip and the copy keep the whole name.
      EXPECT_EQ(table->textElideMode(), Qt::ElideMiddle);
      EXPECT_FALSE(table->wordWrap());
      Press("buttonTableToClipboard");
      const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
      ASSERT_EQ(lines.size(), table->rowCount() + 1);
      for (int row = 0; row < table->rowCount(); ++row)
      {
        const QStringList cells = lines[row].split(QLatin1Char(';'));
        ASSERT_EQ(cells.size(), 4) << lines[row].toStdString();
        EXPECT_EQ(cells[0], c.imageName);
        EXPECT_EQ(cells[1], c.maskName);
        for (int column = 0; column < 3; ++column)
        {
          EXPECT_EQ(table->item(row, column)->text(), cells[column]);
          EXPECT_EQ(table->item(row, column)->toolTip(), cells[column]);
        }
      }
      if (c.fits[2] == Fit::Rest)
        EXPECT_EQ(lines.filter(QLatin1Char(';') + longFeature + QLatin1Char(';')).size(), 1) << "the longest feature name is copied whole";

      // Dragging the border between the feature names and the values widens the names.
      QWidget *headerArea = header->viewport();
      const auto mouse = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        const QPoint at(x, header->height() / 2);
        QMouseEvent event(type, at, headerArea->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(headerArea, &event);
      };
      const int border = header->sectionViewportPosition(2) + widths[2] - 1;
      mouse(QEvent::MouseButtonPress, border, Qt::LeftButton);
      mouse(QEvent::MouseMove, border + 30, Qt::LeftButton);
      mouse(QEvent::MouseButtonRelease, border + 30, Qt::NoButton);
      EXPECT_EQ(header->sectionSize(2), widths[2] + 30);
      EXPECT_EQ(header->sectionSize(3), widths[3]);

      if (c.dockWidth == 0)
      {
        header->resizeSection(2, widths[2]);
        QApplication::processEvents();
        const fs::path shot = m_Folder.Path() / "radiomicsstatistic-table.png";
        ASSERT_TRUE(dock->grab().save(QString::fromStdString(shot.string()), "PNG"));
        EXPECT_EQ(vexotest::PngSize(shot.string()), dock->size());
      }
    }

    // Execute and Append fits the columns to the old rows and the new: a long mask name now.
    const int before = table->rowCount();
    mask->SetName(longImage.toStdString());
    Press("buttonExecuteAndAppend");
    QApplication::processEvents();
    ASSERT_EQ(table->rowCount(), 2 * before);
    // The mask names get their quarter, the short feature names their width, and the mask names
    // what is left of the cells' width beyond their quarter.
    QHeaderView *header = table->horizontalHeader();
    const int viewport = table->viewport()->width();
    EXPECT_EQ(header->sectionSize(0), header->sectionSizeHint(0));
    EXPECT_GT(header->sectionSize(1), viewport / 4);
    EXPECT_EQ(header->sectionSize(1), viewport - header->sectionSize(0) - header->sectionSize(2) - header->sectionSize(3));
    for (int row = 0; row < table->rowCount(); ++row)
      ASSERT_LE(table->sizeHintForIndex(table->model()->index(row, 2)).width() + 1, header->sectionSize(2)) << "row " << row;
  }

  TEST_F(StatisticViewTest, ScreenshotAfterExecute)
  {
    QWidget *firstOrder = Panel("First Order");
    Click(ClassBox(firstOrder));
    Click(OptionsButton(firstOrder));
    Press("buttonExecute");
    ASSERT_GT(table->rowCount(), 0);
    Reveal(ClassBox(firstOrder));
    QDockWidget *dock = workbench->GetWindow().GetViewDock(StatisticViewId);
    ASSERT_NE(dock, nullptr);
    const std::string shot = vexotest::SaveScreenshot(dock, "radiomicsstatistic-after-execute");
    ASSERT_FALSE(shot.empty());
    const QSize size = vexotest::PngSize(shot);
    EXPECT_EQ(size, dock->grab().size());
    // The float boxes of the open options take the width the panels have, instead of the width of
    // DBL_MAX's digits, which would push the panels sideways under a scroll bar.
    auto *features = Widget<QScrollArea>("m_FeaturesGroup1");
    EXPECT_EQ(features->horizontalScrollBar()->maximum(), 0);
  }

  /** What the table shows in `column`, row by row, as it paints it: scrolled page by page, each
   *  row read where it shows whole. The scroll position is restored. */
  QStringList ShownColumn(QTableWidget *table, int column)
  {
    QScrollBar *scroll = table->verticalScrollBar();
    const int kept = scroll->value();
    QWidget *cells = table->viewport();
    QStringList shown;
    while (shown.size() < table->rowCount())
    {
      const int first = shown.size();
      table->scrollTo(table->model()->index(first, column), QAbstractItemView::PositionAtTop);
      const std::vector<vexotest::PaintedText> painted = vexotest::PaintedTexts(cells);
      for (int row = first; row < table->rowCount(); ++row)
      {
        const QRect cell = table->visualRect(table->model()->index(row, column));
        if (cell.top() < 0 || cell.bottom() >= cells->height())
          break;
        shown.append(ShownText(painted, cell));
      }
      if (shown.size() == first)
      {
        ADD_FAILURE() << "row " << first << " does not show whole";
        break;
      }
    }
    scroll->setValue(kept);
    return shown;
  }

  const QStringList SampleClasses = {QStringLiteral("Volumetric Features"), QStringLiteral("First Order"),
                                     QStringLiteral("Co-occurenced Based Features")};

  TEST_F(StatisticViewTest, AtTheWorkbenchsLayoutTheNamesShowWholeAndEveryFeatureApart)
  {
    // Before any result the headers show whole.
    QHeaderView *header = table->horizontalHeader();
    for (int column = 0; column < 4; ++column)
      EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << "column " << column;

    // The README's sample and a ball mask, named as VexoWorkbench names them.
    const QString imageName = QStringLiteral("KmeansTest_T1UCharRaw"), maskName = QStringLiteral("ball");
    image->SetName(imageName.toStdString());
    mask->SetName(maskName.toStdString());
    storage->Modified();
    for (const QString &className : SampleClasses)
      Click(ClassBox(Panel(className.toLatin1().constData())));
    Press("buttonExecute");
    QApplication::processEvents();
    const int rows = table->rowCount();
    ASSERT_GT(rows, 100);
    QSet<QString> names;
    for (int row = 0; row < rows; ++row)
      names.insert(table->item(row, 2)->text());
    ASSERT_EQ(names.size(), rows) << "the features have names of their own";

    const QStringList images = ShownColumn(table, 0), masks = ShownColumn(table, 1), features = ShownColumn(table, 2),
                      values = ShownColumn(table, 3);
    ASSERT_EQ(features.size(), rows);
    int shortened = 0;
    for (int row = 0; row < rows; ++row)
    {
      SCOPED_TRACE("row " + std::to_string(row));
      EXPECT_EQ(images[row], imageName);
      EXPECT_EQ(masks[row], maskName);
      EXPECT_EQ(values[row], table->item(row, 3)->text());
      // Shortened, a name keeps the start of its prefix and, after an ellipsis, its own name
      // whole; where that does not fit either, the prefix is an ellipsis and the own name keeps
      // its start and end around a second one.
      const QString name = table->item(row, 2)->text(), shown = features[row];
      if (shown == name)
        continue;
      ++shortened;
      const QString own = name.mid(name.lastIndexOf(QLatin1String("::")));
      const QString ellipsis(QChar(0x2026));
      if (shown.endsWith(ellipsis + own))
      {
        EXPECT_TRUE(name.startsWith(shown.left(shown.size() - own.size() - 1))) << shown.toStdString() << " for " << name.toStdString();
        EXPECT_EQ(shown.count(ellipsis), 1) << shown.toStdString();
        continue;
      }
      ASSERT_TRUE(shown.startsWith(ellipsis + QStringLiteral("::"))) << shown.toStdString() << " for " << name.toStdString();
      const QStringList ends = shown.mid(3).split(ellipsis);
      ASSERT_EQ(ends.size(), 2) << shown.toStdString();
      EXPECT_TRUE(own.mid(2).startsWith(ends[0]) && own.endsWith(ends[1]) && !ends[0].isEmpty() && !ends[1].isEmpty())
        << shown.toStdString() << " for " << name.toStdString();
    }
    // Rows 8 to 10, "Volume", "Surface" and "Surface to volume ratio" (mesh based), once read alike.
    EXPECT_EQ(QSet<QString>(features.begin(), features.end()).size(), rows) << "two rows show the same feature name";
    EXPECT_GT(shortened, 0) << "the longest names do not fit: the case the shortening is for";
    EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0);

    // As Execute leaves it, and at the longest co-occurrence names.
    QDockWidget *dock = workbench->GetWindow().GetViewDock(StatisticViewId);
    EXPECT_FALSE(vexotest::SaveScreenshot(dock, "radiomicsstatistic-workbench-layout").empty());
    table->scrollTo(table->model()->index(105, 2), QAbstractItemView::PositionAtTop);
    EXPECT_FALSE(vexotest::SaveScreenshot(dock, "radiomicsstatistic-workbench-layout-cooccurrence").empty());
  }

  TEST_F(StatisticViewTest, TheColumnsFollowTheViewsWidthAndANewResultShowsItsFirstRow)
  {
    for (const QString &className : SampleClasses)
      Click(ClassBox(Panel(className.toLatin1().constData())));
    Press("buttonExecute");
    QApplication::processEvents();
    QHeaderView *header = table->horizontalHeader();
    const auto widths = [&] {
      return std::array<int, 4>{header->sectionSize(0), header->sectionSize(1), header->sectionSize(2), header->sectionSize(3)};
    };
    const std::array<int, 4> opened = widths();
    veltra::WorkbenchWindow &window = workbench->GetWindow();
    QDockWidget *dock = window.GetViewDock(StatisticViewId);
    const int openedWidth = dock->width();

    // Narrowed, then widened again: the widths an Execute at that width gives, without pressing it.
    for (const int width : {openedWidth - 300, openedWidth})
    {
      SCOPED_TRACE("a view of " + std::to_string(width) + " pixels");
      const int cells = table->viewport()->width();
      window.resizeDocks({dock}, {width}, Qt::Horizontal);
      QApplication::processEvents();
      ASSERT_NE(table->viewport()->width(), cells);
      const std::array<int, 4> followed = widths();
      EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0);
      Press("buttonExecute");
      QApplication::processEvents();
      EXPECT_EQ(followed, widths());
      if (width < openedWidth)
        EXPECT_NE(followed, opened) << "narrower cells, narrower columns";
    }

    // A new result opens at its first row, wherever the old one was scrolled to.
    QScrollBar *scroll = table->verticalScrollBar();
    for (const char *button : {"buttonExecute", "buttonExecuteAndAppend"})
    {
      table->scrollToItem(table->item(table->rowCount() - 1, 0));
      QApplication::processEvents();
      ASSERT_GT(scroll->value(), 0);
      Press(button);
      QApplication::processEvents();
      EXPECT_EQ(scroll->value(), 0) << button;
      EXPECT_EQ(table->rowAt(0), 0) << button;
    }
  }
} // namespace
