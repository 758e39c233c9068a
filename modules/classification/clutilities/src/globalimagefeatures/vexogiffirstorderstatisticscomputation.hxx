/*
 * Calculates intensity statistics over the voxels whose mask value is 1 and appends them as named
 * values. One pass over the voxels gathers exact count, extremes, sum and sum of squares and fills
 * a histogram; a second stage derives moments, entropy, mode and percentiles from that histogram.
 * The two sources can differ slightly, since a bin stands for its centre and values outside the
 * histogram bounds are missing from it. The robust values come last because they erase bins of the
 * shared histogram, so whatever needs the full histogram has to be read earlier.
 */
#ifndef VEXOGIFFIRSTORDERSTATISTICSCOMPUTATION_HXX
#define VEXOGIFFIRSTORDERSTATISTICSCOMPUTATION_HXX

#include "vexogiffirstorderstatisticscomputation.h"

#include <itkHistogram.h>
#include <itkImageRegionConstIterator.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <type_traits>

#include "vexoexception.h"
#include "vexomasksize.h"
#include "vexoimagebridgeinstances.h"

namespace vexo
{
  namespace firstorder
  {
    /** Largest minus smallest value, in a width where integer types cannot overflow; float keeps
     *  single precision. */
    template <typename TPixel>
    double IntensityRange(TPixel minimum, TPixel maximum)
    {
      // For int, 2147483647 minus -2147483648 is 4294967295, which int cannot hold but the 64-bit
      // difference can.
      if constexpr (std::is_integral_v<TPixel>)
        return static_cast<double>(static_cast<std::int64_t>(maximum) - static_cast<std::int64_t>(minimum));
      else
        return static_cast<double>(static_cast<TPixel>(maximum - minimum));
    }

    using Histogram = itk::Statistics::Histogram<double>;

    /** What ITK's label statistics (with histograms) reports for one label, gathered in one pass
     *  over the voxels of that label alone, in raster order. */
    struct LabelStatistics
    {
      std::uint64_t count = 0;
      // The extremes start at the opposite ends of the double range, so the first voxel replaces
      // both.
      double minimum = std::numeric_limits<double>::max();
      double maximum = std::numeric_limits<double>::lowest();
      double sum = 0.0;
      double sumOfSquares = 0.0;
      // This is a shared pointer: a caller that changes bins through a copy of it also changes
      // what Median returns.
      Histogram::Pointer histogram;

      // Needs at least one voxel; CalculateFirstOrderStatistics rejects a count of 0 before
      // calling it.
      double Mean() const { return sum / static_cast<double>(count); }
      /** Unbiased, 0 for a single voxel. */
      double Variance() const
      {
        if (count <= 1)
          return 0.0;
        const double n = static_cast<double>(count);
        // For the values 1, 2 and 3 the sum is 6 and the sum of squares 14, so this gives (14 - 36
        // / 3) / 2 = 1.
        return (sumOfSquares - sum * sum / n) / (n - 1.0);
      }
      double Sigma() const
      {
        const double variance = Variance();
        // Rounding in the subtraction can leave a tiny negative variance for nearly constant
        // voxels, and the square root of that would be NaN.
        return variance >= 0.0 ? std::sqrt(variance) : 0.0;
      }
      /** The centre of the bin at which the count from the lowest bin first exceeds half the voxels. */
      double Median() const
      {
        // The half is an integer division: 5 voxels give 2, so frequencies 1, 1, 3 add up to 1, 2,
        // 5 and the third bin is chosen. The loop steps one past the chosen bin, hence the
        // decrement after it. If too many values lie outside the bounds for the total to pass
        // half, the last bin is used. At least one bin is required, or the decrement would wrap
        // around.
        const unsigned int bins = histogram->GetSize(0);
        unsigned int bin = 0;
        double total = 0.0;
        while (total <= static_cast<double>(count / 2) && bin < bins)
          total += histogram->GetFrequency(bin++, 0);
        --bin;
        const double low = histogram->GetBinMin(0, bin);
        const double high = histogram->GetBinMax(0, bin);
        return low + (high - low) / 2;
      }
    };

    template <typename TPixel, unsigned int VDimension>
    LabelStatistics StatisticsOfLabelOne(const itk::Image<TPixel, VDimension> *image,
                                         const itk::Image<unsigned short, VDimension> *mask,
                                         int bins, double lowerBound, double upperBound)
    {
      LabelStatistics statistics;
      statistics.histogram = Histogram::New();
      // This histogram type gets its dimension at run time, so it must be set before Initialize.
      statistics.histogram->SetMeasurementVectorSize(1);
      Histogram::SizeType size(1);
      Histogram::MeasurementVectorType lower(1), upper(1);
      size[0] = bins;
      lower[0] = lowerBound;
      upper[0] = upperBound;
      statistics.histogram->Initialize(size, lower, upper);

      Histogram::MeasurementVectorType measurement(1);
      Histogram::IndexType index(1);
      itk::ImageRegionConstIterator<itk::Image<TPixel, VDimension>> it(image, image->GetLargestPossibleRegion());
      itk::ImageRegionConstIterator<itk::Image<unsigned short, VDimension>> mt(mask, mask->GetLargestPossibleRegion());
      // Only the image iterator is tested for the end, so the mask must have the same size; the
      // caller checks that beforehand.
      for (; !it.IsAtEnd(); ++it, ++mt)
      {
        // Other labels, such as 2, are skipped just like the background.
        if (mt.Get() != 1)
          continue;
        const double value = static_cast<double>(it.Get());
        if (value < statistics.minimum)
          statistics.minimum = value;
        if (value > statistics.maximum)
          statistics.maximum = value;
        // Sum, squares and count include values outside the histogram bounds, so count can be
        // larger than the histogram's total frequency.
        statistics.sum += value;
        statistics.sumOfSquares += value * value;
        ++statistics.count;
        // A value outside the bounds gets the index past the last bin, which counts nowhere.
        measurement[0] = value;
        statistics.histogram->GetIndex(measurement, index);
        statistics.histogram->IncreaseFrequencyOfIndex(index, 1);
      }
      return statistics;
    }
  } // namespace firstorder

  template <typename TPixel, unsigned int VDimension>
  void CalculateFirstOrderStatistics(const itk::Image<TPixel, VDimension> *image,
                                     Image::Pointer mask,
                                     FeatureValueList &features,
                                     FirstOrderStatisticsSettings settings)
  {
    using ImageType = itk::Image<TPixel, VDimension>;
    using MaskType = itk::Image<unsigned short, VDimension>;

    // The checks come before the first use of the pointers they guard, and nothing has been
    // appended to features when one of them throws.
    if (image == nullptr)
      vexoThrow() << FirstOrderNoImageText;
    if (mask.IsNull())
      vexoThrow() << FirstOrderNoMaskText;
    if (settings.bins < 1)
      vexoThrow() << FirstOrderBinsText << settings.bins;
    CheckMaskSize(FirstOrderMaskSizeText, mask.GetPointer(), image->GetLargestPossibleRegion().GetSize());

    typename MaskType::Pointer itkMask;
    // The mask is brought to one fixed pixel type, so the label pass is templated on the image's
    // type alone.
    CastToItkImage(static_cast<const Image *>(mask.GetPointer()), itkMask);

    // The volume of one voxel: a spacing of 0.5, 0.5 and 2 gives 0.5. In 2-D it is an area.
    double voxelSize = 1.0;
    for (unsigned int i = 0; i < VDimension; ++i)
      voxelSize *= image->GetSpacing()[i];

    // The image's range describes the whole image; the image here may be the mask's region only.
    const ImageIntensityRange wholeRange =
      settings.wholeImageRange ? *settings.wholeImageRange
                               : IntensityRangeOfVoxels(image->GetBufferPointer(), image->GetBufferedRegion().GetNumberOfPixels());
    const double imageRange = firstorder::IntensityRange<TPixel>(static_cast<TPixel>(wholeRange.PixelTypeMinimum()),
                                                                static_cast<TPixel>(wholeRange.PixelTypeMaximum()));

    const firstorder::LabelStatistics labelOne = firstorder::StatisticsOfLabelOne(
      image, itkMask.GetPointer(), settings.bins, settings.minimumIntensity, settings.maximumIntensity);
    // Stops here because the mean and the bin shares below divide by the count.
    if (labelOne.count == 0)
      vexoThrow() << FirstOrderEmptyMaskText;

    const double maximum = labelOne.maximum;
    const double minimum = labelOne.minimum;
    const double count = static_cast<double>(labelOne.count);
    const double mean = labelOne.Mean();
    // Must be taken before the robust step further down sets bins to 0.
    const double median = labelOne.Median();
    const firstorder::Histogram::Pointer histogram = labelOne.histogram;

    static constexpr std::array<double, 19> fractions = {
      0.05, 0.10, 0.15, 0.20, 0.25, 0.30, 0.35, 0.40, 0.45, 0.50,
      0.55, 0.60, 0.65, 0.70, 0.75, 0.80, 0.85, 0.90, 0.95};
    std::array<double, 19> percentiles;
    // The quantiles describe the untrimmed histogram, and the robust step needs two of them as its
    // limits.
    for (std::size_t k = 0; k < fractions.size(); ++k)
      percentiles[k] = histogram->Quantile(0, fractions[k]);
    // Index k holds the fraction 0.05 * (k + 1), so 1, 4, 14 and 17 are the 10th, 25th, 75th and
    // 90th percentiles.
    const double q10 = percentiles[1], q25 = percentiles[4], q75 = percentiles[14], q90 = percentiles[17];

    // All sums run over the occupied bins, each bin represented by its centre.
    const unsigned int binCount = histogram->GetSize(0);
    // The width of the first bin serves for all, as the histogram was initialized with evenly
    // spaced bins between two bounds.
    const double binWidth = histogram->GetBinMax(0, 0) - histogram->GetBinMin(0, 0);
    const double log2 = std::log(2.0);
    double bestFrequency = 0, mode = 0, energy = 0, meanAbsoluteDeviation = 0, medianAbsoluteDeviation = 0;
    double m2 = 0, m3 = 0, m4 = 0, uniformity = 0, entropySum = 0;
    for (unsigned int i = 0; i < binCount; ++i)
    {
      const double frequency = histogram->GetFrequency(i, 0);
      // Frequencies are whole counts, so this skips just the empty bins and keeps the logarithm
      // below away from 0.
      if (frequency < 1e-8)
        continue;
      const double centre = histogram->GetBinMin(0, i) + 0.5 * binWidth;
      // The comparison is strict, so on a tie the lowest bin wins: frequencies 3, 5, 5 give the
      // centre of the second bin.
      if (frequency > bestFrequency)
      {
        bestFrequency = frequency;
        mode = centre;
      }
      energy += frequency * centre * centre;
      // The share is taken of all mask voxels, not of the binned ones, so the shares add up to
      // less than 1 when values fall outside the bounds.
      const double p = frequency / count;
      // Deviations are measured from the exact voxel mean, although the bin centre stands in for
      // the values.
      const double d = centre - mean;
      meanAbsoluteDeviation += p * std::abs(d);
      medianAbsoluteDeviation += p * std::abs(centre - median);
      m2 += p * d * d;
      m3 += p * d * d * d;
      m4 += p * d * d * d * d;
      uniformity += p * p;
      if (p > 0)
        entropySum += p * std::log(p) / log2;
    }
    // This is the deviation of the binned values, divided by the full count; labelOne.Sigma() is
    // the unbiased one from the voxels. Both are reported.
    const double sigma = std::sqrt(m2);
    const double kurtosis = m4 / (m2 * m2);

    // Robust values: drop the bins wholly outside the 10th to 90th percentile; a straddling bin stays.
    for (unsigned int i = 0; i < binCount; ++i)
      if (q10 > histogram->GetBinMax(0, i) || histogram->GetBinMin(0, i) > q90)
        histogram->SetFrequency(i, 0);
    // Read after the trimming, so the robust values are averages over the remaining voxels and not
    // over count.
    const double trimmedTotal = histogram->GetTotalFrequency();
    // Lower plus upper edge times half the frequency is centre times frequency: a bin from 10 to
    // 12 with 4 voxels adds 22 * 2 = 44. The deviation needs its own loop, since the robust mean
    // must be complete first.
    double robustSum = 0;
    for (unsigned int i = 0; i < binCount; ++i)
      robustSum += (histogram->GetBinMin(0, i) + histogram->GetBinMax(0, i)) * (histogram->GetFrequency(i, 0) * 0.5);
    const double robustMean = robustSum / trimmedTotal;
    double robustDeviationSum = 0;
    for (unsigned int i = 0; i < binCount; ++i)
      robustDeviationSum += std::abs(((histogram->GetBinMin(0, i) + histogram->GetBinMax(0, i)) * 0.5 - robustMean) *
                                     histogram->GetFrequency(i, 0));
    const double robustMeanAbsoluteDeviation = robustDeviationSum / trimmedTotal;

    // The position decides the name: entry k is paired with FirstOrderStatisticsNames[k] at the
    // end, so an entry may only be moved or inserted together with its name and the fixed indices
    // below.
    std::array<double, NumberOfFirstOrderStatistics> values = {
      mean,
      labelOne.Variance(),
      m2,
      m3 / (sigma * m2),
      kurtosis,
      median,
      minimum,
      maximum,
      maximum - minimum,
      meanAbsoluteDeviation,
      robustMeanAbsoluteDeviation,
      medianAbsoluteDeviation,
      mean == 0 ? 0.0 : sigma / mean,
      (q75 - q25) / (q75 + q25),
      energy,
      std::sqrt(energy / count),
      robustMean,
      uniformity,
      -entropySum,
      kurtosis - 3,
      (maximum - minimum) / imageRange,
      labelOne.sum,
      mode,
      bestFrequency,
      labelOne.Sigma(),
      sigma,
      count};
    // The list above fills slots 0 to 26, the 19 percentiles take 27 to 45, and the last four are
    // set by index.
    std::copy(percentiles.begin(), percentiles.end(), values.begin() + 27);
    values[46] = q75 - q25;
    values[47] = VDimension;
    values[48] = voxelSize;
    values[49] = voxelSize;

    for (std::size_t k = 0; k < values.size(); ++k)
      features.emplace_back(settings.prefix + FirstOrderStatisticsNames[k], values[k]);
  }
} // namespace vexo

#endif
