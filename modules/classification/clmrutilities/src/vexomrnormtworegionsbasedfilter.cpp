/*
 * Rescales an image so that the lower of two region values becomes 0 and the higher becomes 1.
 * Once both masks are known to be set, the image is dispatched to typed code that extracts both
 * regions, computes their statistics over one common intensity range and picks one value from
 * each. The two values are ordered and their distance checked before the output gets its memory. A
 * failed check therefore ends the run with no voxel written.
 */
#include "vexomrnormtworegionsbasedfilter.h"

#include "vexoclasshierarchy.h"
#include "vexoimageaccessbyitk.h"
#include "vexoimagebridgeinstances.h"
#include "vexomrnormsteps.h"

namespace vexo
{
  namespace
  {
    constexpr const char *Mask1Slot = "mask 1 (input 1)";
    constexpr const char *Mask2Slot = "mask 2 (input 2)";

    // Each area belongs to the mask of the same number. The pointers are borrowed for one
    // GenerateData call.
    struct TwoRegionsSettings
    {
      const char *className;
      const Image *mask1;
      const Image *mask2;
      std::int32_t area1;
      std::int32_t area2;
      Image *output;
    };

    template <typename T, unsigned int D>
    void NormalizeByTwoRegions(const itk::Image<T, D> *image, const TwoRegionsSettings &settings)
    {
      const auto size = image->GetLargestPossibleRegion().GetSize();
      mrnorm::ValueRange range;
      mrnorm::RegionStatistics statistics1, statistics2;
      {
        // Both regions are checked before any statistics run; they are released before the
        // output's memory is taken.
        const auto region1 = mrnorm::LabelOneRegion<D>(settings.mask1, size, settings.className, Mask1Slot);
        const auto region2 = mrnorm::LabelOneRegion<D>(settings.mask2, size, settings.className, Mask2Slot);
        // Both regions share this range, so their histograms have equal bins: a range of 0 to 512
        // gives 256 bins of width 2, and a median or mode is exact only to its bin.
        range = mrnorm::ComputeImageRange(image, settings.className);
        statistics1 = mrnorm::ComputeRegionStatistics(image, region1.GetPointer(), range);
        statistics2 = mrnorm::ComputeRegionStatistics(image, region2.GetPointer(), range);
      }
      const double value1 = mrnorm::SelectStatistic(statistics1, settings.area1);
      const double value2 = mrnorm::SelectStatistic(statistics2, settings.area2);
      // Ordering the values makes the result independent of which mask is the darker one. Values
      // 80 and 30 give low 30 and high 80, so a voxel of 55 becomes 0.5, or 0 in an integer image.
      const double low = std::min(value1, value2);
      const double high = std::max(value1, value2);
      // The ordered difference cannot be negative, so for finite values this refuses regions that
      // are equal or too close to divide by.
      mrnorm::CheckNormalization(settings.className,
                                 "the region values " + mrnorm::NumberText(value1) + " (" + Mask1Slot + ") and " +
                                   mrnorm::NumberText(value2) + " (" + Mask2Slot + ")",
                                 low,
                                 high - low);
      // Without clamp bounds, voxels beyond the two values leave the interval 0 to 1: with 30 and
      // 80, a voxel of 130 becomes 2.
      mrnorm::WriteNormalized(image, settings.output, low, high - low, nullptr);
    }
  } // namespace

  MRNormTwoRegionsBasedFilter::Pointer MRNormTwoRegionsBasedFilter::New()
  {
    Pointer filter = new Self;
    filter->UnRegister();
    return filter;
  }

  // The returned base pointer takes its own reference before the temporary from New() gives up its
  // one.
  itk::LightObject::Pointer MRNormTwoRegionsBasedFilter::CreateAnother() const { return Self::New().GetPointer(); }

  MRNormTwoRegionsBasedFilter::Pointer MRNormTwoRegionsBasedFilter::Clone() const
  {
    // The clone arrives as a base-class pointer, and the cast restores the filter type; a clone of
    // another type would give null.
    return dynamic_cast<Self *>(this->InternalClone().GetPointer());
  }

  std::vector<std::string> MRNormTwoRegionsBasedFilter::GetClassHierarchy() const { return BuildClassHierarchy<Self>(); }

  MRNormTwoRegionsBasedFilter::MRNormTwoRegionsBasedFilter()
  {
    // Only the image is required by the pipeline; the two mask slots may stay empty until
    // GenerateData checks them.
    this->SetNumberOfIndexedInputs(3);
    this->SetNumberOfRequiredInputs(1);
  }

  MRNormTwoRegionsBasedFilter::~MRNormTwoRegionsBasedFilter() = default;

  // The cast only satisfies the pipeline's non-const input slot; the normalization code reads the
  // mask through const pointers.
  void MRNormTwoRegionsBasedFilter::SetMask1(const Image *mask) { this->SetNthInput(1, const_cast<Image *>(mask)); }

  void MRNormTwoRegionsBasedFilter::SetMask2(const Image *mask) { this->SetNthInput(2, const_cast<Image *>(mask)); }

  const Image *MRNormTwoRegionsBasedFilter::GetMask1() const { return this->GetInput(1); }

  const Image *MRNormTwoRegionsBasedFilter::GetMask2() const { return this->GetInput(2); }

  void MRNormTwoRegionsBasedFilter::GenerateInputRequestedRegion()
  {
    Superclass::GenerateInputRequestedRegion();
    // The lookup can yield null when no image is connected, hence the test. The full region is
    // requested because the intensity range covers the whole image.
    if (itk::DataObject *input = this->itk::ProcessObject::GetInput(0))
      input->SetRequestedRegionToLargestPossibleRegion();
  }

  void MRNormTwoRegionsBasedFilter::GenerateOutputInformation()
  {
    mrnorm::InitializeOutputFromInput(this->GetInput(0), this->GetOutput());
  }

  void MRNormTwoRegionsBasedFilter::GenerateData()
  {
    const TwoRegionsSettings settings{
      GetStaticNameOfClass(), this->GetMask1(), this->GetMask2(), m_Area1, m_Area2, this->GetOutput()};
    // Checked before the dispatch because the typed code passes both masks on without a test of
    // its own. If both are unset, the error names mask 1.
    mrnorm::RequireMask(settings.mask1, settings.className, Mask1Slot);
    mrnorm::RequireMask(settings.mask2, settings.className, Mask2Slot);
    // The input is only read: its view holds read access, so its voxels count as unchanged.
    AccessByItk(this->GetInput(0), [&](auto *image) { NormalizeByTwoRegions(image, settings); });
  }
} // namespace vexo
