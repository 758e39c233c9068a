// The numeric first-order statistics: one pass for sums and histogram, one histogram walk, two
// passes for the central moments and the robust (10th to 90th percentile) statistics.
#include "vexogiffirstordernumericstatistics.h"

#include <itkImageRegionConstIterator.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "vexoexception.h"
#include "vexoimagebridgeinstances.h"
#include "vexomasksize.h"

namespace vexo
{
  // Counts every voxel whose mask value is not 0, whatever the label. Mean, extremes and moments
  // come from the voxel intensities, whereas the percentiles, median, mode, entropy and uniformity
  // come from the quantifier's bins. The stages depend on each other: the histogram walk needs the
  // voxel count, the central moments need mean and median, and the robust deviations need the
  // robust mean.
  template <typename TPixel, unsigned int VDimension>
  void CalculateFirstOrderNumericStatistics(const itk::Image<TPixel, VDimension> *image,
                                            Image::Pointer mask,
                                            FeatureValueList &features,
                                            FirstOrderNumericStatisticsSettings settings)
  {
    using ImageType = itk::Image<TPixel, VDimension>;
    using MaskType = itk::Image<unsigned short, VDimension>;

    // The cast refuses a missing mask; the passes then walk image and mask in step.
    typename MaskType::Pointer itkMask;
    CastToItkImage(static_cast<const Image *>(mask.GetPointer()), itkMask);
    // The loops below test only the image iterator for its end, so a smaller mask would be read
    // past its last voxel.
    CheckMaskSize(FirstOrderNumericMaskSizeText, mask.GetPointer(), image->GetLargestPossibleRegion().GetSize());

    // The product of the spacings, for instance 0.5 * 0.5 * 2 = 0.5 in 3-D. It is reported both as
    // "Voxel space" and as "Voxel volume".
    double voxelSize = 1.0;
    for (unsigned int i = 0; i < VDimension; ++i)
      voxelSize *= image->GetSpacing()[i];

    const IntensityQuantifier *quantifier = settings.quantifier.GetPointer();
    // Voxels are counted into the quantifier's bins; without a bin there is nowhere to count them.
    if (quantifier == nullptr || quantifier->GetBins() == 0)
      vexoThrow() << FirstOrderNumericQuantifierText;
    const unsigned int bins = quantifier->GetBins();
    std::vector<unsigned int> histogram(bins, 0u);

    unsigned int count = 0;
    double sum = 0.0, squaredSum = 0.0;
    const double largest = std::numeric_limits<double>::max();
    // Each minimum starts at the largest double and each maximum at its negative, so the first
    // ordinary value replaces both.
    double minimum = largest, maximum = -largest, imageMinimum = largest, imageMaximum = -largest;

    using ImageIterator = itk::ImageRegionConstIterator<ImageType>;
    using MaskIterator = itk::ImageRegionConstIterator<MaskType>;
    {
      MaskIterator mit(itkMask, itkMask->GetLargestPossibleRegion());
      for (ImageIterator it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it, ++mit)
      {
        const double x = static_cast<double>(it.Get());
        // Comes before the mask test so that voxels outside the mask count towards the image's
        // range. A NaN fails both comparisons and leaves the range alone.
        if (x < imageMinimum)
          imageMinimum = x;
        if (x > imageMaximum)
          imageMaximum = x;
        if (mit.Get() == 0)
          continue;
        // Two separate tests, not an else-if: the first voxel has to set both the minimum and the
        // maximum.
        if (x < minimum)
          minimum = x;
        if (x > maximum)
          maximum = x;
        sum += x;
        squaredSum += x * x;
        // The index is used directly, so IntensityToIndex has to return a value below the
        // quantifier's bin count.
        ++histogram[quantifier->IntensityToIndex(x)];
        ++count;
      }
    }

    // The image's range describes the whole image; the image here may be the mask's region only.
    if (settings.wholeImageRange)
    {
      // Replaces the extremes scanned above; they stand when no range was supplied.
      imageMinimum = settings.wholeImageRange->minimum;
      imageMaximum = settings.wholeImageRange->maximum;
    }

    // Held as a double so that the divisions and the percentile positions below keep their
    // fractions.
    const double n = static_cast<double>(count);
    std::array<double, 19> percentiles{};
    double median = 0.0;
    unsigned long long mode = 0;
    // Before the first non-empty bin there is nothing to interpolate with: a position then takes
    // the bin's own centre, so a percentile never leaves the data's bins.
    bool hasPrevious = false;
    double previousCentre = 0.0;
    unsigned int before = 0;
    double uniformity = 0.0, entropy = 0.0;
    auto position = [&](double t, unsigned int j, unsigned int after, double &value) {
      // The target t lies in the bin where the running count first reaches it. The interval is
      // open below and closed above, so one bin at most matches and an empty bin never does. With
      // counts 2, 0, 2 and centres 10, 20, 30, the median's t = 2 gives 10. The 65th percentile's
      // t = 2.6 rounds down to the 2 voxels before the third bin and gives (30 + 10) / 2 = 20,
      // while the 75th's t = 3 gives 30.
      if (static_cast<double>(before) < t && t <= static_cast<double>(after))
      {
        const double centre = quantifier->IndexToMeanIntensity(j);
        value = (hasPrevious && std::floor(t) == static_cast<double>(before)) ? (centre + previousCentre) * 0.5 : centre;
      }
    };
    for (unsigned int j = 0; j < bins; ++j)
    {
      const unsigned int after = before + histogram[j];
      // Every bin is offered all 19 targets, and position writes only those that fall into it.
      // Entry k - 1 holds the percentile 5 * k.
      for (unsigned int k = 1; k <= 19; ++k)
        position((k * n) / 20, j, after, percentiles[k - 1]);
      position(n * 0.5, j, after, median);
      // Strictly greater, so the lowest of several equally full bins is the mode.
      if (histogram[j] > histogram[mode])
        mode = j;
      // Empty bins are skipped because log(0) would spoil the entropy and because previousCentre
      // must name the last bin that holds voxels. The update follows the position calls, which
      // still need the bin before this one.
      if (histogram[j] != 0)
      {
        hasPrevious = true;
        previousCentre = quantifier->IndexToMeanIntensity(j);
        const double p = histogram[j] / n;
        uniformity += p * p;
        // Adds up negative terms; the sign is turned when the feature is stored.
        entropy += std::log(p) * p / std::log(2.0);
      }
      before = after;
    }
    // The index is the percentage divided by 5, minus 1: the 10th percentile is entry 1 and the
    // 90th is entry 17.
    const double p10 = percentiles[1], p25 = percentiles[4], p75 = percentiles[14], p90 = percentiles[17];

    const double mean = sum / n;
    double squaredDeviations = 0.0, absoluteDeviations = 0.0, medianDeviations = 0.0;
    double cubedDeviations = 0.0, fourthDeviations = 0.0, robustSum = 0.0;
    unsigned int robustCount = 0;
    {
      // Fresh iterators restart image and mask together; the mask test must match the first pass,
      // or n would not fit these sums.
      MaskIterator mit(itkMask, itkMask->GetLargestPossibleRegion());
      for (ImageIterator it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it, ++mit)
      {
        if (mit.Get() == 0)
          continue;
        const double x = static_cast<double>(it.Get());
        const double d = x - mean;
        squaredDeviations += d * d;
        absoluteDeviations += std::abs(d);
        medianDeviations += std::abs(x - median);
        cubedDeviations += d * d * d;
        fourthDeviations += d * d * d * d;
        // Both bounds are included. They are bin centres or midpoints between two centres, while x
        // is the unbinned intensity: with p90 = 30, a voxel of 31 is left out even if its bin is
        // centred on 30.
        if (p10 <= x && x <= p90)
        {
          robustSum += x;
          ++robustCount;
        }
      }
    }
    // The mean of squared deviations cannot go below zero the way the raw-moment form can.
    const double variance = squaredDeviations / n;
    const double deviation = std::sqrt(variance);
    const double r = static_cast<double>(robustCount);
    const double robustMean = robustSum / r;

    double robustAbsoluteDeviations = 0.0, robustSquaredDeviations = 0.0;
    {
      // A pass of its own because the robust mean is known only after the previous one. It repeats
      // the same interval test, so r is the right divisor.
      MaskIterator mit(itkMask, itkMask->GetLargestPossibleRegion());
      for (ImageIterator it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it, ++mit)
      {
        if (mit.Get() == 0)
          continue;
        const double x = static_cast<double>(it.Get());
        if (p10 <= x && x <= p90)
        {
          const double d = x - robustMean;
          robustAbsoluteDeviations += std::abs(d);
          robustSquaredDeviations += d * d;
        }
      }
    }
    const double robustVariance = robustSquaredDeviations / r;
    // Dividing twice by the variance equals dividing by its square without forming the square.
    // Intensities 1, 1, 3, 3 have variance 1 and fourth moment 1, hence kurtosis 1 and excess
    // kurtosis -2.
    const double kurtosis = ((fourthDeviations / n) / variance) / variance;

    const std::string &prefix = settings.prefix;
    // The list is extended in a fixed order, with the prefix in front of each name.
    features.push_back({prefix + "Mean", mean});
    features.push_back({prefix + "Variance", variance});
    features.push_back({prefix + "Skewness", ((cubedDeviations / n) / variance) / deviation});
    features.push_back({prefix + "Excess kurtosis", kurtosis - 3.0});
    features.push_back({prefix + "Median", median});
    features.push_back({prefix + "Minimum", minimum});
    // Must stay in step with the percentiles array, as the two are joined by index.
    static const char *const percentileNames[19] = {
      "05th Percentile", "10th Percentile", "15th Percentile", "20th Percentile", "25th Percentile",
      "30th Percentile", "35th Percentile", "40th Percentile", "45th Percentile", "50th Percentile",
      "55th Percentile", "60th Percentile", "65th Percentile", "70th Percentile", "75th Percentile",
      "80th Percentile", "85th Percentile", "90th Percentile", "95th Percentile"};
    for (unsigned int k = 0; k < 19; ++k)
      features.push_back({prefix + percentileNames[k], percentiles[k]});
    features.push_back({prefix + "Maximum", maximum});
    features.push_back({prefix + "Interquantile range", p75 - p25});
    features.push_back({prefix + "Range", maximum - minimum});
    features.push_back({prefix + "Mean absolute deviation", absoluteDeviations / n});
    features.push_back({prefix + "Robust mean absolute deviation", robustAbsoluteDeviations / r});
    features.push_back({prefix + "Median absolute deviation", medianDeviations / n});
    features.push_back({prefix + "Coefficient of variation", deviation / mean});
    features.push_back({prefix + "Quantile coefficient of dispersion", (p75 - p25) / (p75 + p25)});
    // The plain sum of squared intensities, not divided by the voxel count; the root mean square
    // below is the normalised form.
    features.push_back({prefix + "Energy", squaredSum});
    features.push_back({prefix + "Root mean square", std::sqrt(squaredSum / n)});
    features.push_back({prefix + "Standard Deviation", deviation});
    features.push_back({prefix + "Kurtosis", kurtosis});
    features.push_back({prefix + "Robust mean", robustMean});
    features.push_back({prefix + "Robust variance", robustVariance});
    // The share of the image's range that the masked voxels span: intensities from 20 to 60 in an
    // image from 0 to 200 give 40 / 200 = 0.2.
    features.push_back({prefix + "Covered image intensity range", (maximum - minimum) / (imageMaximum - imageMinimum)});
    // Counted from 0, unlike the "Mode Index" of the histogram features, which starts at 1.
    features.push_back({prefix + "Mode index", static_cast<double>(mode)});
    features.push_back({prefix + "Mode value", quantifier->IndexToMeanIntensity(static_cast<unsigned int>(mode))});
    features.push_back({prefix + "Mode probability", histogram[mode] / n});
    features.push_back({prefix + "Entropy", -entropy});
    features.push_back({prefix + "Uniformtiy", uniformity});
    features.push_back({prefix + "Number of voxels", n});
    features.push_back({prefix + "Sum of voxels", sum});
    features.push_back({prefix + "Voxel space", voxelSize});
    features.push_back({prefix + "Voxel volume", voxelSize});
    features.push_back({prefix + "Image Dimension", static_cast<double>(VDimension)});
  }
} // namespace vexo

// The template is defined in this .cpp, so other units can link only against the instances created
// here.
#define VEXO_FIRST_ORDER_NUMERIC_INSTANCE(T, D)                                                                   \
  template void vexo::CalculateFirstOrderNumericStatistics<T, D>(const itk::Image<T, D> *, vexo::Image::Pointer, \
                                                                vexo::FeatureValueList &,                        \
                                                                vexo::FirstOrderNumericStatisticsSettings);
// Covers 2-D and 3-D at once, so a new pixel type needs a single added line below.
#define VEXO_FIRST_ORDER_NUMERIC_INSTANCES(T) VEXO_FIRST_ORDER_NUMERIC_INSTANCE(T, 2) VEXO_FIRST_ORDER_NUMERIC_INSTANCE(T, 3)

VEXO_FIRST_ORDER_NUMERIC_INSTANCES(char)
VEXO_FIRST_ORDER_NUMERIC_INSTANCES(unsigned char)
VEXO_FIRST_ORDER_NUMERIC_INSTANCES(short)
VEXO_FIRST_ORDER_NUMERIC_INSTANCES(unsigned short)
VEXO_FIRST_ORDER_NUMERIC_INSTANCES(int)
VEXO_FIRST_ORDER_NUMERIC_INSTANCES(unsigned int)
VEXO_FIRST_ORDER_NUMERIC_INSTANCES(float)
VEXO_FIRST_ORDER_NUMERIC_INSTANCES(double)
