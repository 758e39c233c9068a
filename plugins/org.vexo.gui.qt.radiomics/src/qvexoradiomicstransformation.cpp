/*
 * Each button handler reads its options from the form and passes Run a lambda that turns the
 * selected image into a list of images with name suffixes. Run checks the input, calls the lambda
 * and stores the list as nodes below the input once it is complete, so a transform that throws
 * ends in a message box and adds nothing. The handlers use m_Controls without a test: they are
 * reachable by click only after CreateQtPartControl has built the form and connected the buttons.
 * The wavelet handler also weighs its results against the machine's memory before it starts.
 */
#include "qvexoradiomicstransformation.h"

#include <cstdint>
#include <iomanip>
#include <locale>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "qvexoradiomicsviewcommon.h"
#include "ui_QvexoRadiomicsTransformationViewControls.h"
#include "vexoexception.h"
#include "vexolabelsetimage.h"
#include "vexonodepredicatedatatype.h"
#include "vexophysicalmemory.h"
#include "vexotransformationoperation.h"

namespace
{
  using NamedResults = std::vector<std::pair<vexo::Image::Pointer, std::string>>;

  /** Whole numbers in plain decimal; other values with six significant digits, as %g writes them. */
  template <class T>
  std::string NameText(T value)
  {
    // The classic locale keeps node names the same on each machine: a global locale could write
    // 1.5 as "1,5" or group the digits of 1000. A sigma of 2.0 becomes "2", one of 0.5 stays
    // "0.5".
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
  }

  // The comparison is exact and case-sensitive, so these literals must match the entries of the
  // form's list. Held is the answer for its own entry and for a text that matches none of the
  // others.
  vexo::WaveletType WaveletNamed(const QString &text)
  {
    if (text == QLatin1String("Shannon"))
      return vexo::Shannon;
    if (text == QLatin1String("Simoncelli"))
      return vexo::Simoncelli;
    if (text == QLatin1String("Vow"))
      return vexo::Vow;
    return vexo::Held;
  }

  // Works on the list's text as WaveletNamed does, with Constant as the result when neither
  // literal matches.
  vexo::BorderCondition BorderNamed(const QString &text)
  {
    if (text == QLatin1String("Periodic"))
      return vexo::Periodic;
    if (text == QLatin1String("Zero Flux Neumann"))
      return vexo::ZeroFluxNeumann;
    return vexo::Constant;
  }

  /** Each result of the transform is an allocation of its own: counts whose results cannot be held
   *  are refused before the first, instead of the system ending the application midway. */
  void CheckWaveletResultsFit(const vexo::Image &image, unsigned int levels, unsigned int bands)
  {
    // Compared as long double, so a need beyond the range of 64-bit integers still compares as
    // larger than the memory instead of wrapping to a small number.
    const long double bytes = vexo::WaveletForwardResultBytes(image, levels, bands);
    const std::uint64_t memory = vexo::PhysicalMemory();
    if (bytes <= static_cast<long double>(memory))
      return;
    // Three levels of 4 bands are reported as 3 * 4 + 1 = 13 images, the last one being the
    // low-pass image. The cast comes before the product, which could otherwise wrap in unsigned
    // int. Fixed notation without decimals writes the byte count as a whole number, not with an
    // exponent.
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << vexo::radiomics::WaveletMemoryText << levels << " levels of " << bands << " bands need at least " << std::fixed
         << std::setprecision(0) << bytes << " bytes for their " << static_cast<std::uint64_t>(levels) * bands + 1
         << " images, more than the " << memory << " bytes of memory of this machine";
    // The exception leaves the lambda given to Run, and RunReported shows its text to the user.
    vexoThrow() << text.str();
  }
} // namespace

QvexoRadiomicsTransformation::QvexoRadiomicsTransformation() = default;

// Frees only the structure of widget pointers; the widgets belong to the parent given to setupUi.
// If the form was never built the pointer is null and delete does nothing.
QvexoRadiomicsTransformation::~QvexoRadiomicsTransformation() { delete m_Controls; }

void QvexoRadiomicsTransformation::SetFocus() {}

void QvexoRadiomicsTransformation::OnSelectionChanged(veltra::IWorkbenchPart::Pointer, const QList<vexo::DataNode::Pointer> &) {}

void QvexoRadiomicsTransformation::CreateQtPartControl(QWidget *parent)
{
  // A second call would build another form and leak the first structure.
  if (m_Controls != nullptr)
    return;
  m_Controls = new Ui::QvexoRadiomicsTransformationViewControls;
  m_Controls->setupUi(parent);
  // This becomes input 0 of the group, the place where Run looks. SelectedNode counts layout items
  // from the start, so the group must hold nothing before it.
  vexo::radiomics::AddInput(m_Controls->m_InputImageGroup, QStringLiteral("Image: "), this->GetDataStorage(),
                            vexo::TNodePredicateDataType<vexo::Image>::New());
  this->CreateConnections();
}

void QvexoRadiomicsTransformation::CreateConnections()
{
  // Must run once per form: a repeated connect would start the same transform twice for one click.
  if (m_Controls == nullptr)
    return;
  connect(m_Controls->buttonExecuteMultiresolution, &QAbstractButton::clicked, this,
          &QvexoRadiomicsTransformation::executeButtonMultiResolutionPressed);
  connect(m_Controls->m_WaveletExecuteButton, &QAbstractButton::clicked, this, &QvexoRadiomicsTransformation::executeButtonWaveletPressed);
  connect(m_Controls->m_ExecuteLOG, &QAbstractButton::clicked, this, &QvexoRadiomicsTransformation::executeButtonLoGPressed);
  connect(m_Controls->buttonResampleImage, &QAbstractButton::clicked, this, &QvexoRadiomicsTransformation::executeButtonResamplingPressed);
}

template <class Transform>
void QvexoRadiomicsTransformation::Run(Transform &&transform)
{
  // A failed input check leaves the lambda by a plain return, because SelectedImages has already
  // shown its message. Storing the nodes is inside the guard too, so an exception from the storage
  // is also reported.
  vexo::radiomics::RunReported([&] {
    std::vector<vexo::DataNode::Pointer> nodes;
    std::vector<vexo::Image::Pointer> images;
    if (!vexo::radiomics::SelectedImages(m_Controls->m_InputImageGroup, 1, nodes, images))
      return;
    // Every result exists before the first node is added: a failure adds none.
    const NamedResults results = transform(images[0]);
    // The suffix is appended to the input's name: "Brain" with "::Resampled" gives
    // "Brain::Resampled".
    const std::string name = nodes[0]->GetName();
    for (const auto &result : results)
      vexo::radiomics::AddResultNode(this->GetDataStorage(), result.first, name + result.second, nodes[0]);
  });
}

void QvexoRadiomicsTransformation::executeButtonLoGPressed()
{
  // The options are read once, before the input check. The lambda may hold them by reference
  // because Run calls it before it returns.
  const double sigma = m_Controls->m_LoGSigma->value();
  const bool asDouble = m_Controls->m_LogResultAsDouble->isChecked();
  this->Run([&](vexo::Image::Pointer &image) {
    return NamedResults{{vexo::TransformationOperation::LaplacianOfGaussian(image, sigma, asDouble), "::LoG::Sigma-" + NameText(sigma)}};
  });
}

void QvexoRadiomicsTransformation::executeButtonMultiResolutionPressed()
{
  const auto levels = static_cast<unsigned int>(m_Controls->m_NumberOfLevels->value());
  const bool asDouble = m_Controls->m_resultAsDouble->isChecked();
  this->Run([&](vexo::Image::Pointer &image) {
    // Three images are named Level-2, Level-1 and Level-0 in this order. The count comes from the
    // returned list, not from the requested levels.
    const std::vector<vexo::Image::Pointer> pyramid = vexo::TransformationOperation::MultiResolution(image, levels, asDouble);
    NamedResults results;
    // The coarsest comes first; the names count down to level 0, the input's resolution.
    for (std::size_t k = 0; k < pyramid.size(); ++k)
      results.emplace_back(pyramid[k], "::MultiRes::Level-" + NameText(pyramid.size() - 1 - k));
    return results;
  });
}

void QvexoRadiomicsTransformation::executeButtonResamplingPressed()
{
  // Both lists below are read by index, not by text as in the wavelet handler, so reordering their
  // entries in the form changes which method runs.
  const Ui::QvexoRadiomicsTransformationViewControls &c = *m_Controls;
  // The lists' positions are the numbering of the resampling tools.
  const vexo::ImageMappingInterpolator::Type interpolator = vexo::InterpolatorByNumber(c.comboInterpolationMode->currentIndex());
  const vexo::GridInterpolationPositionType grid = vexo::GridPositionByNumber(c.comboAxisAlignment->currentIndex());
  const bool asDouble = c.checkResamplingOutputAsDouble->isChecked();
  const bool round = c.checkResamplingRoundOutput->isChecked();
  const bool asMask = c.checkResampleAsMask->isChecked();
  // A component that is not above 0 keeps the input's spacing on its axis.
  vexo::Vector3D spacing;
  // With only X ticked at 2.0 the vector is (2, -1, -1): X is resampled to 2, while Y and Z keep
  // their spacing.
  spacing.Fill(-1.0);
  if (c.checkResampleX->isChecked())
    spacing[0] = c.doubleSpinDimensionX->value();
  if (c.checkResampleY->isChecked())
    spacing[1] = c.doubleSpinDimensionY->value();
  if (c.checkResampleZ->isChecked())
    spacing[2] = c.doubleSpinDimensionZ->value();
  this->Run([&](vexo::Image::Pointer &image) {
    vexo::Image::Pointer result;
    if (asMask)
    {
      // The mask path takes neither the double option nor the rounding option; those two act on
      // ordinary images only.
      result = vexo::TransformationOperation::ResampleMask(image, spacing, interpolator, grid);
      if (const auto *labels = dynamic_cast<const vexo::LabelSetImage *>(image.GetPointer()))
      {
        // A segmentation as input gives a segmentation as output, carrying the label set of the
        // input's layer 0. The new object is initialised from the resampled voxels first, since
        // the label set is attached to its active layer. A mask that is a plain image skips this
        // and stays one.
        auto segmentation = vexo::LabelSetImage::New();
        segmentation->InitializeByLabeledImage(result);
        segmentation->AddLabelSetToLayer(segmentation->GetActiveLayer(), labels->GetLabelSet(0));
        result = segmentation.GetPointer();
      }
    }
    else
      result = vexo::TransformationOperation::ResampleImage(image, spacing, interpolator, grid, asDouble, round);
    return NamedResults{{result, "::Resampled"}};
  });
}

void QvexoRadiomicsTransformation::executeButtonWaveletPressed()
{
  const Ui::QvexoRadiomicsTransformationViewControls &c = *m_Controls;
  const auto levels = static_cast<unsigned int>(c.m_WaveletNumberOfLevels->value());
  const auto bands = static_cast<unsigned int>(c.m_WaveletNumberOfBands->value());
  // This text selects the wavelet and also appears in the result names, as does the border text.
  const QString waveletText = c.m_WaveletWavelet->currentText();
  const QString borderText = c.m_WaveletBorderCondition->currentText();
  this->Run([&](vexo::Image::Pointer &image) {
    // Checked inside the lambda because the need depends on the selected image, and before the
    // transform allocates its first result.
    CheckWaveletResultsFit(*image, levels, bands);
    const std::vector<vexo::Image::Pointer> outputs = vexo::TransformationOperation::WaveletForward(
      image, levels, bands, BorderNamed(borderText), WaveletNamed(waveletText));
    // The number is the place in the list: the low-pass image, last, carries levels x bands.
    const std::string prefix = "::Wavelet::" + waveletText.toStdString() + "-" + borderText.toStdString() + "::Level-";
    // Two levels of 3 bands give seven images, Level-0 to Level-6, with the low-pass image as
    // Level-6.
    NamedResults results;
    for (std::size_t i = 0; i < outputs.size(); ++i)
      results.emplace_back(outputs[i], prefix + NameText(i));
    return results;
  });
}

// The meta-object code in this file, not in a translation unit of its own.
#include "moc_qvexoradiomicstransformation.cpp"
