#ifndef QVEXORADIOMICSARITHMETRIC_H
#define QVEXORADIOMICSARITHMETRIC_H

#include "qvexoabstractview.h"
#include "vexocoreimage.h"

namespace Ui
{
  class QvexoRadiomicsArithmetricViewControls;
}

/** The view "Radiomics Arithmetric": voxel-wise functions of an image, an image with a number and
 *  two images, each result stored below the first image under its name and the operation's suffix. */
class QvexoRadiomicsArithmetric : public QvexoAbstractView
{
  Q_OBJECT

public:
  QvexoRadiomicsArithmetric();
  ~QvexoRadiomicsArithmetric() override;

  void SetFocus() override;

protected:
  void CreateQtPartControl(QWidget *parent) override;
  /** The view works on its own selectors, not on the application's selection. */
  void OnSelectionChanged(veltra::IWorkbenchPart::Pointer source, const QList<vexo::DataNode::Pointer> &nodes) override;
  virtual void CreateConnections();

protected slots:
  void SinButton();
  void ASinButton();
  void CosButton();
  void ACosButton();
  void TanButton();
  void ATanButton();
  void SquareButton();
  void SqrtButton();
  void AbsButton();
  void ExpButton();
  void ExpNegButton();
  void Log10Button();
  void AddLeftButton();
  void SubLeftButton();
  void SubRightButton();
  void MulLeftButton();
  void DivLeftButton();
  void DivRightButton();
  void AddButton();
  void SubButton();
  void MulButton();
  void DivButton();

private:
  using SingleOperation = vexo::Image::Pointer (*)(vexo::Image::Pointer &, bool);
  using ValueOperation = vexo::Image::Pointer (*)(vexo::Image::Pointer &, double, bool);
  using ValueFirstOperation = vexo::Image::Pointer (*)(double, vexo::Image::Pointer &, bool);
  using TwoImageOperation = vexo::Image::Pointer (*)(vexo::Image::Pointer &, vexo::Image::Pointer &, bool);

  /** The first image after the input check, or null after its message. */
  vexo::Image::Pointer GetFirstImage();
  /** The second image after the input check with its own message for a missing one, or null. */
  vexo::Image::Pointer GetSecondImage();
  /** Stores `image` below the first image's node, named after it with `suffix`. */
  void AddImageToNode(vexo::Image::Pointer image, std::string suffix);

  void RunSingle(SingleOperation operation, const char *suffix);
  void RunValue(ValueOperation operation, const char *suffix);
  void RunValueFirst(ValueFirstOperation operation, const char *suffix);
  void RunTwoImages(TwoImageOperation operation, const char *suffix);

  Ui::QvexoRadiomicsArithmetricViewControls *m_Controls = nullptr;
};

#endif
