/*
 * Normalizes an image with the centre and the sigma of one masked region. The pipeline first
 * describes the output from the input, then the settings and the mask are checked, and the image
 * is dispatched to code typed by pixel type and dimension. There the region yields its statistics,
 * these yield an offset and a scale, and every voxel is rewritten as (x - offset) / scale. With
 * outliers ignored, the region's quantiles bound both the histogram and the voxels written.
 */
#include "vexomrnormlinearstatisticbasedfilter.h"

#include <cmath>

#include "vexoclasshierarchy.h"
#include "vexoimageaccessbyitk.h"
#include "vexoimagebridgeinstances.h"
#include "vexomrnormsteps.h"

namespace vexo
{
  namespace
  {
    constexpr const char *MaskSlot = "mask (input 1)";

    // Carries the options through the type dispatch. Its pointers are borrowed and serve a single
    // GenerateData call.
    struct LinearSettings
    {
      const char *className;
      const Image *mask;
      std::int32_t centerMode;
      bool ignoreOutlier;
      double targetValue;
      double targetWidth;
      Image *output;
    };

    template <typename T, unsigned int D>
    void NormalizeLinearly(const itk::Image<T, D> *image, const LinearSettings &settings)
    {
      // Declared outside the block because they are still needed after the region is released.
      mrnorm::ValueRange bounds;
      mrnorm::RegionStatistics statistics;
      {
        // The region is released before the output's memory is taken.
        const auto region =
          mrnorm::LabelOneRegion<D>(settings.mask, image->GetLargestPossibleRegion().GetSize(), settings.className, MaskSlot);
        // Comes before any histogram, since it throws for a constant image and supplies the
        // histogram bounds.
        bounds = mrnorm::ComputeImageRange(image, settings.className);
        // The quantiles replace the full range: with an image of 0 to 1000 and quantiles 50 and
        // 900, the next histogram spans 50 to 900. That affects median and mode; mean and sigma
        // still cover all label-1 voxels.
        if (settings.ignoreOutlier)
          bounds = mrnorm::ComputeRegionQuantiles(image, region.GetPointer(), bounds);
        statistics = mrnorm::ComputeRegionStatistics(image, region.GetPointer(), bounds);
      }
      const double centre = mrnorm::SelectStatistic(statistics, settings.centerMode);
      // Centre 100, target value 20, sigma 10 and target width 2 give offset 120 and scale 20, so
      // a voxel of 160 becomes 2.
      const double offset = centre + settings.targetValue;
      const double scale = statistics.sigma * settings.targetWidth;
      mrnorm::CheckNormalization(settings.className,
                                 "the centre " + mrnorm::NumberText(centre) + ", " + MRNormTargetValueText +
                                   mrnorm::NumberText(settings.targetValue) + ", sigma " + mrnorm::NumberText(statistics.sigma) +
                                   " and " + MRNormTargetWidthText + mrnorm::NumberText(settings.targetWidth),
                                 offset,
                                 scale);
      // A null pointer turns clamping off. Otherwise voxels outside the mask are clamped to the
      // region's bounds too.
      mrnorm::WriteNormalized(image, settings.output, offset, scale, settings.ignoreOutlier ? &bounds : nullptr);
    }
  } // namespace

  MRNormLinearStatisticBasedFilter::Pointer MRNormLinearStatisticBasedFilter::New()
  {
    Pointer filter = new Self;
    // The new object already counts one reference and the smart pointer adds another; dropping the
    // first leaves the pointer as sole owner.
    filter->UnRegister();
    return filter;
  }

  itk::LightObject::Pointer MRNormLinearStatisticBasedFilter::CreateAnother() const { return Self::New().GetPointer(); }

  MRNormLinearStatisticBasedFilter::Pointer MRNormLinearStatisticBasedFilter::Clone() const
  {
    return dynamic_cast<Self *>(this->InternalClone().GetPointer());
  }

  std::vector<std::string> MRNormLinearStatisticBasedFilter::GetClassHierarchy() const { return BuildClassHierarchy<Self>(); }

  MRNormLinearStatisticBasedFilter::MRNormLinearStatisticBasedFilter()
  {
    // The mask has a slot but is not required, so a missing one is reported by RequireMask with
    // the slot's name.
    this->SetNumberOfIndexedInputs(2);
    this->SetNumberOfRequiredInputs(1);
  }

  MRNormLinearStatisticBasedFilter::~MRNormLinearStatisticBasedFilter() = default;

  void MRNormLinearStatisticBasedFilter::SetMask(const Image *mask) { this->SetNthInput(1, const_cast<Image *>(mask)); }

  const Image *MRNormLinearStatisticBasedFilter::GetMask() const { return this->GetInput(1); }

  void MRNormLinearStatisticBasedFilter::GenerateInputRequestedRegion()
  {
    Superclass::GenerateInputRequestedRegion();
    // The range and the statistics need the whole image, whatever part of the output is requested.
    // The qualified call returns a non-const object, which setting the region needs.
    if (itk::DataObject *input = this->itk::ProcessObject::GetInput(0))
      input->SetRequestedRegionToLargestPossibleRegion();
  }

  void MRNormLinearStatisticBasedFilter::GenerateOutputInformation()
  {
    mrnorm::InitializeOutputFromInput(this->GetInput(0), this->GetOutput());
  }

  void MRNormLinearStatisticBasedFilter::GenerateData()
  {
    // Initialized by position: the order must match the struct, where swapping the two doubles
    // would still compile.
    const LinearSettings settings{GetStaticNameOfClass(), this->GetMask(), m_CenterMode, m_IgnoreOutlier,
                                  m_TargetValue,          m_TargetWidth,   this->GetOutput()};
    // Option values that can give no scale are refused before anything is computed.
    if (!(m_TargetWidth > 0.0) || !std::isfinite(m_TargetWidth))
      vexoThrow() << settings.className << ": " << MRNormTargetWidthText << mrnorm::NumberText(m_TargetWidth) << MRNormNotPositiveText;
    if (!std::isfinite(m_TargetValue))
      vexoThrow() << settings.className << ": " << MRNormTargetValueText << mrnorm::NumberText(m_TargetValue) << MRNormNotFiniteText;
    mrnorm::RequireMask(settings.mask, settings.className, MaskSlot);
    // The input is only read: its view holds read access, so its voxels count as unchanged.
    AccessByItk(this->GetInput(0), [&](auto *image) { NormalizeLinearly(image, settings); });
  }
} // namespace vexo
