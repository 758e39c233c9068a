#ifndef QVEXORADIOMICSMASKPROCESSING_H
#define QVEXORADIOMICSMASKPROCESSING_H

#include "qvexoabstractview.h"

namespace Ui
{
  class QvexoRadiomicsMaskProcessingViewControls;
}

/** The view "Radiomics Mask Processing": a segmentation cleaned against an image's intensities,
 *  by an interval or by outliers, stored as a new segmentation below the image with the mask's
 *  labels. */
class QvexoRadiomicsMaskProcessing : public QvexoAbstractView
{
  Q_OBJECT

public:
  QvexoRadiomicsMaskProcessing();
  ~QvexoRadiomicsMaskProcessing() override;

  void SetFocus() override;

protected:
  void CreateQtPartControl(QWidget *parent) override;
  /** The view works on its own selectors, not on the application's selection. */
  void OnSelectionChanged(veltra::IWorkbenchPart::Pointer source, const QList<vexo::DataNode::Pointer> &nodes) override;
  virtual void CreateConnections();

protected slots:
  void executeButtonIntervalBasedMaskClearning();
  void executeButtonMaskOutlierRemoval();

private:
  /** Both buttons: the input check, the cleaning, the labels and the result node. */
  void CleanMask(bool byInterval);

  Ui::QvexoRadiomicsMaskProcessingViewControls *m_Controls = nullptr;
};

#endif
