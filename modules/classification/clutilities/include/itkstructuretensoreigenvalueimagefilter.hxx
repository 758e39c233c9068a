/*
 * Validates the two scales and the input, then has the shared slice-wise helpers run vigra's
 * structure tensor on the planes and fill three outputs. Since it works on whole planes in one
 * GenerateData call, both region methods turn any partial request into one for the full image
 * before that call.
 */
#ifndef itkstructuretensoreigenvalueimagefilter_hxx
#define itkstructuretensoreigenvalueimagefilter_hxx

#include "itkstructuretensoreigenvalueimagefilter.h"

// The plane-wise work is the Hessian filter's.
#include "itkhessianmatrixeigenvalueimagefilter.hxx"

namespace itk
{
  // NaN marks a scale as unset: it fails the isfinite tests in GenerateData, so an update without
  // both scales throws instead of using a default.
  template <class TInputImage, class TOutputImage, class TMaskImage>
  StructureTensorEigenvalueImageFilter<TInputImage, TOutputImage, TMaskImage>::StructureTensorEigenvalueImageFilter()
    : m_InnerScale(std::numeric_limits<double>::quiet_NaN()), m_OuterScale(std::numeric_limits<double>::quiet_NaN())
  {
    this->SetNumberOfRequiredInputs(1);
    this->SetNumberOfRequiredOutputs(3);
    for (unsigned int k = 0; k < 3; ++k)
      this->SetNthOutput(k, this->MakeOutput(k));
  }

  template <class TInputImage, class TOutputImage, class TMaskImage>
  void StructureTensorEigenvalueImageFilter<TInputImage, TOutputImage, TMaskImage>::GenerateInputRequestedRegion()
  {
    Superclass::GenerateInputRequestedRegion();
    if (auto *input = const_cast<TInputImage *>(this->GetInput()))
      input->SetRequestedRegionToLargestPossibleRegion();
  }

  // GenerateData allocates and fills the outputs whole, so a request for a part must be raised to
  // the full extent to match what is produced.
  template <class TInputImage, class TOutputImage, class TMaskImage>
  void StructureTensorEigenvalueImageFilter<TInputImage, TOutputImage, TMaskImage>::EnlargeOutputRequestedRegion(DataObject *output)
  {
    Superclass::EnlargeOutputRequestedRegion(output);
    output->SetRequestedRegionToLargestPossibleRegion();
  }

  template <class TInputImage, class TOutputImage, class TMaskImage>
  void StructureTensorEigenvalueImageFilter<TInputImage, TOutputImage, TMaskImage>::GenerateData()
  {
    const TInputImage *input = this->GetInput();
    const Size<3> size = input->GetLargestPossibleRegion().GetSize();
    // The tests are written as negated conditions so that NaN is rejected along with infinities
    // and values out of range.
    if (!(std::isfinite(m_InnerScale) && m_InnerScale > 0.0))
      itkExceptionMacro(<< InvalidInnerScaleText << m_InnerScale);
    if (!(std::isfinite(m_OuterScale) && m_OuterScale >= 0.0))
      itkExceptionMacro(<< InvalidOuterScaleText << m_OuterScale);
    slicewise::CheckWholeBuffer(this, input, "input");
    // The gradient (order 1 at the inner scale) and the smoothing of its products (order 0 at the outer).
    slicewise::CheckPlaneLength(
      this, size, std::max(slicewise::GaussianKernelRadius(m_InnerScale, 1), slicewise::GaussianKernelRadius(m_OuterScale, 0)));

    // The pointers are unset until AllocateWholeOutputs has run, so it must come before
    // PlaneEigenvalues, and after the checks so that bad settings throw before any allocation.
    TOutputImage *outputs[3];
    slicewise::AllocateWholeOutputs(this, outputs);
    const double inner = m_InnerScale, outer = m_OuterScale;
    // A null mask is passed whatever SetImageMask received, so a changed mask causes a new run but
    // does not alter the values.
    slicewise::PlaneEigenvalues(input, static_cast<const TMaskImage *>(nullptr), outputs, [inner, outer](const auto &plane, auto &tensor) {
      vigra::structureTensor(plane, tensor, inner, outer);
    });
  }
} // namespace itk

#endif
