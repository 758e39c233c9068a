/*
 * Cleans a segmentation against the intensities of an image and stores the outcome as a new
 * segmentation, leaving the choice of method to two buttons. CreateQtPartControl must run first,
 * as it builds the controls, adds the selectors and connects the buttons. Both slots lead to
 * CleanMask, which checks the inputs, runs the chosen cleaning, restores the labels and adds the
 * result node.
 */
#include "qvexoradiomicsmaskprocessing.h"

#include "qvexoradiomicsviewcommon.h"
#include "ui_QvexoRadiomicsMaskProcessingViewControls.h"
#include "vexolabelsetimage.h"
#include "vexomaskcleaningoperation.h"
#include "vexonodepredicatedatatype.h"

namespace
{
  constexpr const char *IntervalSuffix = "::MaskRange";
  constexpr const char *OutlierSuffix = "::MaskOutlier";
} // namespace

QvexoRadiomicsMaskProcessing::QvexoRadiomicsMaskProcessing() = default;

// Frees only the struct of pointers; the widgets belong to the parent given to setupUi.
QvexoRadiomicsMaskProcessing::~QvexoRadiomicsMaskProcessing() { delete m_Controls; }

void QvexoRadiomicsMaskProcessing::SetFocus() {}

void QvexoRadiomicsMaskProcessing::OnSelectionChanged(veltra::IWorkbenchPart::Pointer, const QList<vexo::DataNode::Pointer> &) {}

void QvexoRadiomicsMaskProcessing::CreateQtPartControl(QWidget *parent)
{
  // Building twice would add the selectors again and double the connections.
  if (m_Controls != nullptr)
    return;
  m_Controls = new Ui::QvexoRadiomicsMaskProcessingViewControls;
  m_Controls->setupUi(parent);
  vexo::DataStorage *storage = this->GetDataStorage();
  // The order of the two inputs matters: CleanMask reads the image at index 0 and the mask at
  // index 1.
  vexo::radiomics::AddInput(m_Controls->m_InputImageGroup, QStringLiteral("Image: "), storage,
                            vexo::TNodePredicateDataType<vexo::Image>::New());
  vexo::radiomics::AddInput(m_Controls->m_InputImageGroup, QStringLiteral("Mask: "), storage,
                            vexo::TNodePredicateDataType<vexo::LabelSetImage>::New());
  this->CreateConnections();
}

void QvexoRadiomicsMaskProcessing::CreateConnections()
{
  if (m_Controls == nullptr)
    return;
  connect(m_Controls->maskBasedExecutionButton, &QAbstractButton::clicked, this,
          &QvexoRadiomicsMaskProcessing::executeButtonIntervalBasedMaskClearning);
  connect(m_Controls->outlierRemoveButton, &QAbstractButton::clicked, this, &QvexoRadiomicsMaskProcessing::executeButtonMaskOutlierRemoval);
}

void QvexoRadiomicsMaskProcessing::executeButtonIntervalBasedMaskClearning()
{
  vexo::radiomics::RunReported([this] { this->CleanMask(true); });
}

void QvexoRadiomicsMaskProcessing::executeButtonMaskOutlierRemoval()
{
  vexo::radiomics::RunReported([this] { this->CleanMask(false); });
}

void QvexoRadiomicsMaskProcessing::CleanMask(bool byInterval)
{
  std::vector<vexo::DataNode::Pointer> nodes;
  std::vector<vexo::Image::Pointer> images;
  // Both inputs have to pass before index 0 and 1 may be used below.
  if (!vexo::radiomics::SelectedImages(m_Controls->m_InputImageGroup, 2, nodes, images))
    return;
  // The selector lists segmentations only; data replaced behind it by a plain image have no labels.
  const vexo::LabelSetImage::Pointer labels = dynamic_cast<vexo::LabelSetImage *>(images[1].GetPointer());
  if (labels.IsNull())
  {
    vexo::radiomics::ShowMessage(QString::fromUtf8(vexo::radiomics::ProcessingErrorText));
    return;
  }
  const std::string maskName = nodes[1]->GetName();

  // The limits are passed along with their check box states, so each bound can be switched on by
  // itself. The outlier method reads none of these controls.
  const vexo::Image::Pointer cleaned =
    byInterval ? vexo::MaskCleaningOperation::RangeBasedMasking(images[0], images[1], m_Controls->lowerOn->isChecked(),
                                                               m_Controls->lowerLimitSpinbox->value(), m_Controls->upperOn->isChecked(),
                                                               m_Controls->spinboxUpperValue->value())
               : vexo::MaskCleaningOperation::MaskOutlierFiltering(images[0], images[1]);
  auto segmentation = vexo::LabelSetImage::New();
  // The cleaned image supplies only the voxel values. Initializing comes first, so that the active
  // layer exists when the mask's label set is added to it; that set is taken from the mask's layer
  // 0.
  segmentation->InitializeByLabeledImage(cleaned);
  segmentation->AddLabelSetToLayer(segmentation->GetActiveLayer(), labels->GetLabelSet(0));
  // The name comes from the mask but the parent is the image: a mask "Tumor" cleaned by interval
  // becomes "Tumor::MaskRange" below the image's node.
  vexo::radiomics::AddResultNode(this->GetDataStorage(), segmentation, maskName + (byInterval ? IntervalSuffix : OutlierSuffix), nodes[0]);
}

// The meta-object code in this file, not in a translation unit of its own.
#include "moc_qvexoradiomicsmaskprocessing.cpp"
