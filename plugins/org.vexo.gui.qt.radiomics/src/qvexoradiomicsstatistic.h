#ifndef QVEXORADIOMICSSTATISTIC_H
#define QVEXORADIOMICSSTATISTIC_H

#include "qvexoabstractview.h"
#include "vexocommandlineparser.h"

namespace Ui
{
  class QvexoRadiomicsStatisticViewControls;
}

/** The view "Radiomics Statistic": the global image features of an image inside a mask, with one
 *  configuration panel per feature class and general binning options, listed in a table that can
 *  be copied to the clipboard. */
class QvexoRadiomicsStatistic : public QvexoAbstractView
{
  Q_OBJECT

public:
  QvexoRadiomicsStatistic();
  ~QvexoRadiomicsStatistic() override;

  void SetFocus() override;

protected:
  void CreateQtPartControl(QWidget *parent) override;
  /** The view works on its own selectors, not on the application's selection. */
  void OnSelectionChanged(veltra::IWorkbenchPart::Pointer source, const QList<vexo::DataNode::Pointer> &nodes) override;
  virtual void CreateConnections();

protected slots:
  void executeButtonPressed();
  void executeAndAppendButtonPressed();
  void copyToClipboardButtonPressed();

private:
  /** The general options of the configuration tab: a key for each ticked row. */
  ParameterMap GenerateParameters();
  /** Computes the checked classes and fills the table; false, with the table unchanged, after a
   *  message. Exceptions of the classes pass through, before the table is touched. */
  bool Execute();

  Ui::QvexoRadiomicsStatisticViewControls *m_Controls = nullptr;
};

#endif
