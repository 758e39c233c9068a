#ifndef QVEXOGIFCONFIGURATIONPANEL_H
#define QVEXOGIFCONFIGURATIONPANEL_H

#include <QWidget>

#include "vexoabstractglobalimagefeature.h"

class QCheckBox;
class QGroupBox;
class QPushButton;

namespace vexoUI
{
  /**
   * The panel of one feature class in the statistic view: a check box that switches the class on,
   * and, behind a "+" button, one row per option that the class registers on a command-line parser
   * (a check box with the option's name and a value widget of its type). Everything it shows comes
   * from the class itself, so a new feature class gets a working panel unchanged.
   */
  class GIFConfigurationPanel : public QWidget
  {
    Q_OBJECT

  public:
    GIFConfigurationPanel(QWidget *parent, vexo::AbstractGlobalImageFeature::Pointer calculator);
    ~GIFConfigurationPanel() override;

    /** Appends the class's features of `feature` inside `mask` to `featureList` when the class is
     *  checked, with the ticked options added to `parameter`; nothing otherwise. Each run works on a
     *  fresh clone of the class. Exceptions of the class pass through. */
    void CalculateFeaturesUsingParameters(const vexo::Image::Pointer &feature,
                                          const vexo::Image::Pointer &mask,
                                          ParameterMap parameter,
                                          vexo::FeatureValueList &featureList);

  public slots:
    /** Shows the options ("-") while the button is checked, hides them ("+") otherwise. */
    void OnSButtonShowAdditionalConfigurationPressed(bool);

  private:
    vexo::AbstractGlobalImageFeature::Pointer m_FeatureCalculator;
    QCheckBox *m_CheckCalculateFeature = nullptr;
    QPushButton *m_ButtonShowAdditionalConfiguration = nullptr;
    QGroupBox *m_GroupAdditionalConfiguration = nullptr;
  };
} // namespace vexoUI

#endif
