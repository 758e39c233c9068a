/*
 * Maps intensities to equally wide bins and bin indices back to intensities. The Initialize
 * methods take the range from their arguments, from a scan of the image or from a scan of its
 * masked voxels, then fix the binning in one of two ways: a given bin count yields the bin size,
 * or a given bin size yields the count and may raise the maximum. The results are the shared
 * minimum, maximum, bin count and bin size, which the index conversions read without checking that
 * they were set, so an Initialize call must come first.
 */
#include "vexointensityquantifier.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <itkImageRegionConstIterator.h>

#include "vexoclasshierarchy.h"
#include "vexoexception.h"
#include "vexoimageaccessbyitk.h"
#include "vexoimagebridgeinstances.h"
#include "vexoimagecast.h"
#include "vexomasksize.h"

namespace vexo
{
  IntensityQuantifier::Pointer IntensityQuantifier::New()
  {
    // An ITK object is born with a reference count of one and the smart pointer adds another;
    // UnRegister drops the first, leaving the pointer as sole owner.
    Pointer quantifier = new IntensityQuantifier;
    quantifier->UnRegister();
    return quantifier;
  }

  itk::LightObject::Pointer IntensityQuantifier::CreateAnother() const
  {
    return New().GetPointer();
  }

  IntensityQuantifier::Pointer IntensityQuantifier::Clone() const
  {
    // This pointer keeps the clone alive until the returned one has taken its own reference.
    itk::LightObject::Pointer clone = this->InternalClone();
    return dynamic_cast<Self *>(clone.GetPointer());
  }

  IntensityQuantifier::IntensityQuantifier(const IntensityQuantifier &other) = default;

  // Moving copies: the cast to a const reference selects the copy constructor, so the source keeps
  // its binning.
  IntensityQuantifier::IntensityQuantifier(IntensityQuantifier &&other) : IntensityQuantifier(static_cast<const IntensityQuantifier &>(other)) {}

  // The region hooks from here on keep no state: requests are ignored and the queries answer
  // constants.
  void IntensityQuantifier::SetRequestedRegionToLargestPossibleRegion() {}

  bool IntensityQuantifier::RequestedRegionIsOutsideOfTheBufferedRegion()
  {
    return true;
  }

  bool IntensityQuantifier::VerifyRequestedRegion()
  {
    return false;
  }

  void IntensityQuantifier::SetRequestedRegion(const itk::DataObject *) {}

  std::vector<std::string> IntensityQuantifier::GetClassHierarchy() const
  {
    return BuildClassHierarchy<Self>();
  }

  bool IntensityQuantifier::IsEmpty() const
  {
    if (!this->IsInitialized())
      return true;
    return this->GetUpdatedTimeGeometry() == nullptr;
  }

  // Divides the range evenly: 0 to 100 in 10 bins gives a bin size of 10. Both checks run before
  // the first assignment, so a rejected call leaves the earlier binning intact.
  void IntensityQuantifier::SetByCountRule(double minimum, double maximum, unsigned int bins)
  {
    if (bins < 1)
      vexoThrow() << QuantifierBinsMessage;
    if (minimum > maximum)
      vexoThrow() << QuantifierRangeMessage << minimum << " > " << maximum;
    m_Minimum = minimum;
    m_Maximum = maximum;
    m_Bins = bins;
    // Equal ends are accepted and give a bin size of 0. IntensityToIndex then divides by zero,
    // which its bounds absorb: the value itself and anything below land in bin 0, anything above
    // in the last bin.
    m_Binsize = (maximum - minimum) / static_cast<double>(bins);
    m_Initialized = true;
  }

  // Lays bins of a fixed size from the minimum until they cover the upper end. From 0 to 10 with
  // size 3, ceil(3.33) gives 4 bins and the stored maximum becomes 12, not 10.
  void IntensityQuantifier::SetBySizeRule(double minimum, double upperEnd, double binsize)
  {
    if (!std::isfinite(binsize) || binsize <= 0.0)
      vexoThrow() << QuantifierBinsizeMessage << binsize;
    if (minimum > upperEnd)
      vexoThrow() << QuantifierRangeMessage << minimum << " > " << upperEnd;
    const double count = std::ceil((upperEnd - minimum) / binsize);
    // Negated so that a NaN count, as from two infinite ends, is rejected as well. The limit also
    // keeps the cast to unsigned int below defined.
    if (!(count <= static_cast<double>(std::numeric_limits<std::uint32_t>::max())))
      vexoThrow() << QuantifierTooManyBinsMessage << "(" << upperEnd << " - " << minimum << ") / " << binsize;
    m_Minimum = minimum;
    // A constant range still gets one bin: callers size their histograms by the bin count and
    // IntensityToIndex always answers a bin below it.
    m_Bins = count < 1.0 ? 1u : static_cast<unsigned int>(count);
    m_Binsize = binsize;
    m_Maximum = minimum + static_cast<double>(m_Bins) * binsize;
    m_Initialized = true;
  }

  namespace
  {
    void ImageRange(const vexo::Image::Pointer &image, double &minimum, double &maximum)
    {
      if (image.IsNull())
        vexoThrow() << QuantifierNoImageMessage;
      const Image *constImage = image.GetPointer();
      // The dispatch hands over the image in its real pixel type, which selects the matching
      // template instance; the results come back through the captured references.
      AccessByItk(constImage, [&](auto *itkImage) { CalculateImageMinimumMaximum(itkImage, minimum, maximum); });
    }

    void MaskedRange(const vexo::Image::Pointer &image, const vexo::Image::Pointer &mask, double &minimum, double &maximum)
    {
      if (image.IsNull())
        vexoThrow() << QuantifierNoImageMessage;
      const Image *constImage = image.GetPointer();
      // The mask is passed on unchecked; the calculation itself rejects a null mask or one of
      // another size.
      AccessByItk(constImage, [&](auto *itkImage) { CalculateMaskedMinimumMaximum(itkImage, mask, minimum, maximum); });
    }
  } // namespace

  void IntensityQuantifier::InitializeByMinimumMaximum(double minimum, double maximum, unsigned int bins)
  {
    SetByCountRule(minimum, maximum, bins);
  }

  // Count and size are both given, so only the maximum is derived: from 0, 4 bins of 2.5 end at
  // 10. Neither shared rule is used.
  void IntensityQuantifier::InitializeByBinsizeAndBins(double minimum, unsigned int bins, double binsize)
  {
    if (bins < 1)
      vexoThrow() << QuantifierBinsMessage;
    if (!std::isfinite(binsize) || binsize <= 0.0)
      vexoThrow() << QuantifierBinsizeMessage << binsize;
    m_Minimum = minimum;
    m_Bins = bins;
    m_Binsize = binsize;
    m_Maximum = minimum + static_cast<double>(bins) * binsize;
    m_Initialized = true;
  }

  void IntensityQuantifier::InitializeByBinsizeAndMaximum(double minimum, double maximum, double binsize)
  {
    SetBySizeRule(minimum, maximum, binsize);
  }

  void IntensityQuantifier::InitializeByImage(vexo::Image::Pointer image, unsigned int bins)
  {
    double minimum, maximum;
    ImageRange(image, minimum, maximum);
    SetByCountRule(minimum, maximum, bins);
  }

  // Only the image's maximum is used. A given minimum above it is rejected by the count rule, and
  // voxels below the minimum later fall into bin 0.
  void IntensityQuantifier::InitializeByImageAndMinimum(vexo::Image::Pointer image, double minimum, unsigned int bins)
  {
    double imageMinimum, maximum;
    ImageRange(image, imageMinimum, maximum);
    SetByCountRule(minimum, maximum, bins);
  }

  // Voxels above the given maximum later fall into the last bin.
  void IntensityQuantifier::InitializeByImageAndMaximum(vexo::Image::Pointer image, double maximum, unsigned int bins)
  {
    double minimum, imageMaximum;
    ImageRange(image, minimum, imageMaximum);
    SetByCountRule(minimum, maximum, bins);
  }

  void IntensityQuantifier::InitializeByImageAndBinsize(vexo::Image::Pointer image, double binsize)
  {
    double minimum, maximum;
    ImageRange(image, minimum, maximum);
    SetBySizeRule(minimum, maximum, binsize);
  }

  void IntensityQuantifier::InitializeByImageAndBinsizeAndMinimum(vexo::Image::Pointer image, double minimum, double binsize)
  {
    double imageMinimum, maximum;
    ImageRange(image, imageMinimum, maximum);
    SetBySizeRule(minimum, maximum, binsize);
  }

  // The given maximum is only the upper end to cover: with an image minimum of 3, a maximum of 10
  // and size 2, ceil(3.5) gives 4 bins, which end at 11.
  void IntensityQuantifier::InitializeByImageAndBinsizeAndMaximum(vexo::Image::Pointer image, double maximum, double binsize)
  {
    double minimum, imageMaximum;
    ImageRange(image, minimum, imageMaximum);
    SetBySizeRule(minimum, maximum, binsize);
  }

  // Here and in the other region variants, only voxels where the mask is above 0 shape the range.
  void IntensityQuantifier::InitializeByImageRegion(vexo::Image::Pointer image, vexo::Image::Pointer mask, unsigned int bins)
  {
    double minimum, maximum;
    MaskedRange(image, mask, minimum, maximum);
    SetByCountRule(minimum, maximum, bins);
  }

  void IntensityQuantifier::InitializeByImageRegionAndMinimum(vexo::Image::Pointer image, vexo::Image::Pointer mask, double minimum, unsigned int bins)
  {
    double maskedMinimum, maximum;
    MaskedRange(image, mask, maskedMinimum, maximum);
    SetByCountRule(minimum, maximum, bins);
  }

  void IntensityQuantifier::InitializeByImageRegionAndMaximum(vexo::Image::Pointer image, vexo::Image::Pointer mask, double maximum, unsigned int bins)
  {
    double minimum, maskedMaximum;
    MaskedRange(image, mask, minimum, maskedMaximum);
    SetByCountRule(minimum, maximum, bins);
  }

  void IntensityQuantifier::InitializeByImageRegionAndBinsize(vexo::Image::Pointer image, vexo::Image::Pointer mask, double binsize)
  {
    double minimum, maximum;
    MaskedRange(image, mask, minimum, maximum);
    SetBySizeRule(minimum, maximum, binsize);
  }

  void IntensityQuantifier::InitializeByImageRegionAndBinsizeAndMinimum(vexo::Image::Pointer image, vexo::Image::Pointer mask, double minimum, double binsize)
  {
    double maskedMinimum, maximum;
    MaskedRange(image, mask, maskedMinimum, maximum);
    SetBySizeRule(minimum, maximum, binsize);
  }

  // The size rule may raise the given maximum to a whole number of bins above the masked minimum.
  void IntensityQuantifier::InitializeByImageRegionAndBinsizeAndMaximum(vexo::Image::Pointer image, vexo::Image::Pointer mask, double maximum, double binsize)
  {
    double minimum, maskedMaximum;
    MaskedRange(image, mask, minimum, maskedMaximum);
    SetBySizeRule(minimum, maximum, binsize);
  }

  // Always answers a valid bin once initialised. With minimum 0 and 10 bins of size 10, 37 gives
  // 3, 100 gives 10 and is pulled back to 9, and -5 gives -1 and is raised to 0.
  unsigned int IntensityQuantifier::IntensityToIndex(double intensity) const
  {
    const double bin = std::floor((intensity - m_Minimum) / m_Binsize);
    const double last = static_cast<double>(m_Bins) - 1.0;
    // Bounded while still a double, because casting a negative or too large double to unsigned int
    // is undefined.
    const double bounded = bin > last ? last : bin;
    // The comparison is false for NaN, which therefore lands in bin 0.
    const double index = bounded > 0.0 ? bounded : 0.0;
    return static_cast<unsigned int>(index);
  }

  // The index is not bounded here or in the next two methods; one past the last bin simply
  // continues the same spacing.
  double IntensityQuantifier::IndexToMinimumIntensity(unsigned int index) const
  {
    return index * m_Binsize + m_Minimum;
  }

  double IntensityQuantifier::IndexToMeanIntensity(unsigned int index) const
  {
    return (index + 0.5) * m_Binsize + m_Minimum;
  }

  // Equals the next bin's minimum. An intensity exactly there belongs to the next bin, except in
  // the last one, which keeps its upper edge.
  double IntensityQuantifier::IndexToMaximumIntensity(unsigned int index) const
  {
    return (index + 1) * m_Binsize + m_Minimum;
  }

  template <typename TPixel, unsigned int VDimension>
  void CalculateImageMinimumMaximum(const itk::Image<TPixel, VDimension> *itkImage, double &minimum, double &maximum)
  {
    // The limits start reversed so that the first ordinary voxel replaces both. If none does, as
    // in an image of NaN only, the minimum stays above the maximum and the rules reject the range.
    TPixel low = std::numeric_limits<TPixel>::max();
    TPixel high = std::numeric_limits<TPixel>::lowest();
    itk::ImageRegionConstIterator<itk::Image<TPixel, VDimension>> it(itkImage, itkImage->GetLargestPossibleRegion());
    for (; !it.IsAtEnd(); ++it)
    {
      const TPixel value = it.Get();
      // Strict comparisons: a NaN voxel changes nothing.
      if (value < low)
        low = value;
      if (value > high)
        high = value;
    }
    minimum = static_cast<double>(low);
    maximum = static_cast<double>(high);
  }

  template <typename TPixel, unsigned int VDimension>
  void CalculateMaskedMinimumMaximum(const itk::Image<TPixel, VDimension> *itkImage, vexo::Image::Pointer mask, double &minimum, double &maximum)
  {
    using MaskImageType = itk::Image<int, VDimension>;
    const auto imageSize = itkImage->GetLargestPossibleRegion().GetSize();
    if (mask.IsNull())
      vexoThrow() << "IntensityQuantifier: no mask given";
    // Must come before the loop: both iterators advance together and only the image's end is
    // tested, so a smaller mask would be read past its end.
    CheckMaskSize(QuantifierMaskSizeMessage, mask.GetPointer(), imageSize);

    typename MaskImageType::Pointer itkMask;
    // The mask is compared as int, whatever its own pixel type.
    CastToItkImage(mask.GetPointer(), itkMask);

    TPixel low = std::numeric_limits<TPixel>::max();
    TPixel high = std::numeric_limits<TPixel>::lowest();
    // Tells an empty mask apart from one that covers only NaN voxels; the latter passes here with
    // reversed limits.
    bool counted = false;
    itk::ImageRegionConstIterator<itk::Image<TPixel, VDimension>> it(itkImage, itkImage->GetLargestPossibleRegion());
    itk::ImageRegionConstIterator<MaskImageType> maskIt(itkMask, itkMask->GetLargestPossibleRegion());
    for (; !it.IsAtEnd(); ++it, ++maskIt)
    {
      if (maskIt.Get() <= 0)
        continue;
      counted = true;
      const TPixel value = it.Get();
      if (value < low)
        low = value;
      if (value > high)
        high = value;
    }
    if (!counted)
      vexoThrow() << QuantifierEmptyMaskMessage;
    minimum = static_cast<double>(low);
    maximum = static_cast<double>(high);
  }

// The template bodies live in this source file, so other translation units can link only against
// the pixel types and dimensions instantiated here.
#define VEXO_QUANTIFIER_RANGE_INSTANCES(T)                                                                                   \
  template void CalculateImageMinimumMaximum<T, 2>(const itk::Image<T, 2> *, double &, double &);                           \
  template void CalculateImageMinimumMaximum<T, 3>(const itk::Image<T, 3> *, double &, double &);                           \
  template void CalculateMaskedMinimumMaximum<T, 2>(const itk::Image<T, 2> *, vexo::Image::Pointer, double &, double &); \
  template void CalculateMaskedMinimumMaximum<T, 3>(const itk::Image<T, 3> *, vexo::Image::Pointer, double &, double &);

  VEXO_QUANTIFIER_RANGE_INSTANCES(char)
  VEXO_QUANTIFIER_RANGE_INSTANCES(unsigned char)
  VEXO_QUANTIFIER_RANGE_INSTANCES(short)
  VEXO_QUANTIFIER_RANGE_INSTANCES(unsigned short)
  VEXO_QUANTIFIER_RANGE_INSTANCES(int)
  VEXO_QUANTIFIER_RANGE_INSTANCES(unsigned int)
  VEXO_QUANTIFIER_RANGE_INSTANCES(float)
  VEXO_QUANTIFIER_RANGE_INSTANCES(double)
#undef VEXO_QUANTIFIER_RANGE_INSTANCES
} // namespace vexo
