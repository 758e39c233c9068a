/*
 * Builds a panel for one feature class, with a check box that turns the class on and a foldable
 * form of its options, and runs the calculation with what the user ticked. The constructor asks
 * the calculator for its options and makes one form row for each qualified name. The calculation
 * later walks the same rows, so the form itself is the only store of the user's choices. Ticked
 * values are laid over the caller's parameters and handed to a clone of the calculator, which
 * appends to the caller's feature list.
 */
#include "qvexogifconfigurationpanel.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

#include <quolog.h>

#include "qvexoradiomicsviewcommon.h"
#include "usany.h"
#include "vexocommandlineparser.h"
#include "vexoexception.h"

namespace vexoUI
{
  namespace
  {
    constexpr const char *CalculateFunction = "vexoUI::GIFConfigurationPanel::CalculateFeaturesUsingParameters";
    constexpr const char *UnknownTypeText = "unkonw type";
    /** The statistic view's keys that the panel reads itself. */
    constexpr const char *SliceWiseKey = "slice-wise";
    constexpr const char *EncodeParameterKey = "encode-parameter-in-name";
    /** Enough for the bin sizes and ranges of CT and MR intensities. */
    constexpr int FloatOptionDecimals = 6;

    /** The value widget of an option of the parser's type `type`. */
    QWidget *ValueWidget(int type)
    {
      // The widget class chosen here is the only record of the option's type: ValueOf later tells
      // the types apart by casting the widget, so a new case here needs a matching branch there.
      switch (type)
      {
        case vexoCommandLineParser::String:
          return new QLineEdit;
        case vexoCommandLineParser::Bool:
          return new QCheckBox;
        case vexoCommandLineParser::Int:
        {
          // A fresh QSpinBox accepts only 0 to 99; without the full range a negative or larger
          // value could not be entered.
          auto *box = new QSpinBox;
          box->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
          box->setValue(0);
          return box;
        }
        case vexoCommandLineParser::Float:
        {
          auto *box = new QDoubleSpinBox;
          box->setDecimals(FloatOptionDecimals);
          box->setRange(-std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
          box->setValue(0.0);
          // Sized for the digits of the largest double the box would push the panels sideways
          // under a scroll bar: it takes the width the panel gives it instead.
          box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
          // With the Ignored policy the size hint no longer counts, so this minimum keeps the
          // number readable: a sign, seven digits, the point and six decimals in the current font.
          box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("-0000000.000000")));
          return box;
        }
        // An option of another type still gets a row, but its label yields an empty value in
        // ValueOf, so ticking it passes nothing.
        default:
          return new QLabel(QString::fromLatin1(UnknownTypeText));
      }
    }

    /** The value of an option row's field widget; empty for a widget that passes nothing. */
    us::Any ValueOf(QWidget *field)
    {
      if (auto *check = qobject_cast<QCheckBox *>(field))
        return us::Any(check->isChecked());
      // An empty line edit gives an Any holding an empty string, which is not an empty Any: a
      // ticked text option is passed even when nothing was typed.
      if (auto *line = qobject_cast<QLineEdit *>(field))
        return us::Any(line->text().toStdString());
      if (auto *spin = qobject_cast<QSpinBox *>(field))
        return us::Any(spin->value());
      if (auto *spin = qobject_cast<QDoubleSpinBox *>(field))
        return us::Any(vexo::radiomics::NarrowToFloat(spin->value()));
      return us::Any();
    }

    // The stored type must be exactly T. A missing key is read as an empty Any, whose cast throws,
    // so callers check optional keys first.
    template <class T>
    T Read(const ParameterMap &map, const char *key)
    {
      const auto entry = map.find(key);
      return us::any_cast<T>(entry != map.end() ? entry->second : us::Any());
    }
  } // namespace

  // The calculator must not be null, since it is dereferenced at once. Widgets are created without
  // a parent and get one when their layout is installed, after which Qt deletes them with the
  // panel.
  GIFConfigurationPanel::GIFConfigurationPanel(QWidget *parent, vexo::AbstractGlobalImageFeature::Pointer calculator)
    : QWidget(parent), m_FeatureCalculator(calculator)
  {
    auto *panelLayout = new QVBoxLayout;
    auto *header = new QHBoxLayout;
    m_CheckCalculateFeature = new QCheckBox(QString::fromStdString(calculator->GetFeatureClassName()));
    m_ButtonShowAdditionalConfiguration = new QPushButton(QStringLiteral("+"));
    m_ButtonShowAdditionalConfiguration->setMaximumWidth(30);
    m_ButtonShowAdditionalConfiguration->setCheckable(true);
    header->addWidget(m_CheckCalculateFeature);
    header->addWidget(m_ButtonShowAdditionalConfiguration);
    panelLayout->addLayout(header);

    auto *options = new QFormLayout;
    options->addRow(new QLabel(QStringLiteral("Use Argument")), new QLabel(QStringLiteral("Argument Value")));
    {
      // A parser of the panel's own collects the class's options.
      vexoCommandLineParser parser;
      calculator->AddArguments(parser);
      const std::vector<ParameterMap> arguments = parser.getArgumentList();
      for (const ParameterMap &argument : arguments)
      {
        // Only names containing "::" become rows: "a::b" is offered, while a plain "a", such as a
        // class's own switch, is skipped.
        const std::string longName = argument.count("longarg") ? argument.at("longarg").ToString() : std::string();
        if (longName.find("::") == std::string::npos)
          continue;
        const int type = Read<int>(argument, "valuetype");
        // The check box text doubles as the parameter key when the calculation reads the row back,
        // so it must stay the unaltered long name.
        options->addRow(new QCheckBox(QString::fromStdString(longName)), ValueWidget(type));
      }
      // This counts all collected options, not just the rows added; with none or one the form
      // cannot be unfolded.
      if (arguments.size() < 2)
        m_ButtonShowAdditionalConfiguration->hide();
    }
    m_GroupAdditionalConfiguration = new QGroupBox(QString());
    m_GroupAdditionalConfiguration->setLayout(options);
    m_GroupAdditionalConfiguration->hide();
    panelLayout->addWidget(m_GroupAdditionalConfiguration);
    this->setLayout(panelLayout);

    connect(m_ButtonShowAdditionalConfiguration, &QPushButton::clicked, this,
            &GIFConfigurationPanel::OnSButtonShowAdditionalConfigurationPressed);
  }

  GIFConfigurationPanel::~GIFConfigurationPanel() = default;

  void GIFConfigurationPanel::OnSButtonShowAdditionalConfigurationPressed(bool)
  {
    // A checkable button has already toggled when clicked is emitted, so this is the new state.
    const bool open = m_ButtonShowAdditionalConfiguration->isChecked();
    m_ButtonShowAdditionalConfiguration->setText(open ? QStringLiteral("-") : QStringLiteral("+"));
    m_GroupAdditionalConfiguration->setVisible(open);
  }

  void GIFConfigurationPanel::CalculateFeaturesUsingParameters(const vexo::Image::Pointer &feature,
                                                               const vexo::Image::Pointer &mask,
                                                               ParameterMap parameter,
                                                               vexo::FeatureValueList &featureList)
  {
    // The classes compute only when their own switch is in the map.
    parameter[m_FeatureCalculator->GetLongName()] = us::Any(true);
    // The map was taken by value, so the caller's copy stays unchanged; an unticked class leaves
    // the feature list untouched.
    if (!m_CheckCalculateFeature->isChecked())
      return;

    // The cast relies on the constructor having installed a QFormLayout on this group.
    auto *options = static_cast<QFormLayout *>(m_GroupAdditionalConfiguration->layout());
    for (int row = 0; row < options->rowCount(); ++row)
    {
      QLayoutItem *labelItem = options->itemAt(row, QFormLayout::LabelRole);
      QLayoutItem *fieldItem = options->itemAt(row, QFormLayout::FieldRole);
      // The heading row holds a QLabel here, so the cast gives null and the row is skipped.
      auto *use = labelItem != nullptr ? qobject_cast<QCheckBox *>(labelItem->widget()) : nullptr;
      if (use == nullptr || !use->isChecked() || fieldItem == nullptr)
        continue;
      const us::Any value = ValueOf(fieldItem->widget());
      if (value.Empty())
        continue;
      const std::string key = use->text().toStdString();
      // A ticked row replaces the caller's value for the same key; an unticked one leaves it in
      // force.
      parameter[key] = value;
      quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, CalculateFunction) << key << " : " << value.ToString();
    }

    // Parameters go to a clone, so one run's settings do not stay in the panel's calculator.
    const itk::LightObject::Pointer copy = m_FeatureCalculator->Clone();
    const vexo::AbstractGlobalImageFeature::Pointer calculator = dynamic_cast<vexo::AbstractGlobalImageFeature *>(copy.GetPointer());
    if (calculator.IsNull())
      vexoThrow() << "The feature class \"" << m_FeatureCalculator->GetFeatureClassName() << "\" cannot be copied";
    for (const auto &entry : parameter)
      quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, CalculateFunction) << entry.first << " : " << entry.second.ToString();
    calculator->SetParameter(parameter);

    // The key's presence selects slice-wise mode and its int value is the direction: an entry of 0
    // still means slice-wise, along direction 0.
    const bool sliceWise = parameter.count(SliceWiseKey) > 0;
    const int sliceDirection = sliceWise ? Read<int>(parameter, SliceWiseKey) : 0;
    if (parameter.count(EncodeParameterKey))
      calculator->SetEncodeParameters(Read<bool>(parameter, EncodeParameterKey));
    if (sliceWise)
      calculator->CalculateFeaturesSliceWiseUsingParameters(feature, mask, sliceDirection, featureList);
    else
      calculator->CalculateFeaturesUsingParameters(feature, mask, mask, featureList);
  }
} // namespace vexoUI

// The meta-object code in this file, not in a translation unit of its own.
#include "moc_qvexogifconfigurationpanel.cpp"
