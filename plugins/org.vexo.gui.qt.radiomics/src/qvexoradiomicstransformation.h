#ifndef QVEXORADIOMICSTRANSFORMATION_H
#define QVEXORADIOMICSTRANSFORMATION_H

#include "qvexoabstractview.h"

namespace Ui
{
  class QvexoRadiomicsTransformationViewControls;
}

/** The view "Radiomics Transformation": a multi-resolution pyramid, resampling of images and masks,
 *  a forward wavelet transform and a Laplacian of Gaussian of an image, each result stored below
 *  the image under a name that records the transformation. */
class QvexoRadiomicsTransformation : public QvexoAbstractView
{
  Q_OBJECT

public:
  QvexoRadiomicsTransformation();
  ~QvexoRadiomicsTransformation() override;

  void SetFocus() override;

protected:
  void CreateQtPartControl(QWidget *parent) override;
  /** The view works on its own selector, not on the application's selection. */
  void OnSelectionChanged(veltra::IWorkbenchPart::Pointer source, const QList<vexo::DataNode::Pointer> &nodes) override;
  virtual void CreateConnections();

protected slots:
  void executeButtonMultiResolutionPressed();
  void executeButtonResamplingPressed();
  void executeButtonWaveletPressed();
  void executeButtonLoGPressed();

private:
  /** Runs `transform` on the selected image after the input check; each image it returns is
   *  stored with the suffix it names, in order. */
  template <class Transform>
  void Run(Transform &&transform);

  Ui::QvexoRadiomicsTransformationViewControls *m_Controls = nullptr;
};

#endif
