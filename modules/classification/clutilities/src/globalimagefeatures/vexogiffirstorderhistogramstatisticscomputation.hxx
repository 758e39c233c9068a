/*
 * Computes the histogram features of the voxels labelled 1, for one pixel type and dimension. A
 * single pass over the voxels collects the count, the exact extremes and the bin counts;
 * everything after that works on the bins, with their centres standing for the intensities. The
 * order matters: bin counts feed the median and the quantiles, these fix the bin range of the
 * robust statistics, and the means of the first bin pass are needed for the moments and deviations
 * of the second. The results are finally appended in the order of FirstOrderHistogramNames.
 */
#ifndef VEXOGIFFIRSTORDERHISTOGRAMSTATISTICSCOMPUTATION_HXX
#define VEXOGIFFIRSTORDERHISTOGRAMSTATISTICSCOMPUTATION_HXX

#include "vexogiffirstorderhistogramstatistics.h"

#include <itkDenseFrequencyContainer2.h>
#include <itkHistogram.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "vexoexception.h"
#include "vexoimagebridgeinstances.h"
#include "vexomasksize.h"

namespace vexo
{
  // Throws for a missing mask, fewer than one bin, an image not fully in memory or a mask without
  // label 1; CheckMaskSize compares the mask with the image. Entries are appended to featureList
  // only at the very end, so a throw from one of these checks leaves it as it was.
  template <typename TPixel, unsigned int VDimension>
  void CalculateFirstOrderHistogramFeatures(const itk::Image<TPixel, VDimension> *image,
                                            Image::Pointer mask,
                                            FeatureValueList &featureList,
                                            FirstOrderHistogramSettings settings)
  {
    using MaskType = itk::Image<unsigned short, VDimension>;
    using HistogramType = itk::Statistics::Histogram<double, itk::Statistics::DenseFrequencyContainer2>;
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

    // Tested first because the size check and the cast below both use the mask.
    if (mask.IsNull())
      vexoThrow() << FirstOrderHistogramNoMaskText;
    // At least one bin is needed: the count becomes unsigned below, bin 0 supplies the width, and
    // the median loop steps back from the bin after the last one added.
    if (settings.bins < 1)
      vexoThrow() << FirstOrderHistogramBinsText << settings.bins;
    const auto region = image->GetLargestPossibleRegion();
    CheckMaskSize(FirstOrderHistogramMaskSizeText, mask.GetPointer(), region.GetSize());
    // The pass below indexes the raw buffer from 0 to the number of pixels in the largest region,
    // which is valid only when the buffer covers that whole region.
    if (image->GetBufferedRegion() != region)
      vexoThrow() << "First-order histogram: the image holds only part of its voxels in memory";

    typename MaskType::Pointer itkMask;
    // itkMask has to stay in scope during the voxel pass, as the label pointer refers to its
    // buffer.
    CastToItkImage(static_cast<const Image *>(mask.GetPointer()), itkMask);

    // The bins of ITK's histogram: equal widths formed in single precision, the last bin closing at
    // the maximum, a value above it by no more than the equality tolerance still in the last bin.
    auto histogram = HistogramType::New();
    histogram->SetMeasurementVectorSize(1);
    typename HistogramType::SizeType histogramSize(1);
    typename HistogramType::MeasurementVectorType lower(1), upper(1);
    histogramSize[0] = static_cast<typename HistogramType::SizeValueType>(settings.bins);
    lower[0] = settings.minimum;
    upper[0] = settings.maximum;
    histogram->Initialize(histogramSize, lower, upper);
    // Doubles as the bin count and as the marker for "no bin", since valid positions run from 0 to
    // n - 1.
    const unsigned int n = static_cast<unsigned int>(settings.bins);

    // The bin position of a value; n for a value in no bin (outside the range or NaN: the
    // histogram's own lookup would put NaN into the middle bin).
    typename HistogramType::MeasurementVectorType measurement(1);
    typename HistogramType::IndexType binIndex(1);
    // Used both for counting voxels and for turning the median, the extremes and the quantiles
    // into positions, so both follow the same bin edges. It writes to the shared measurement and
    // binIndex, so it must not be called from several threads at once.
    auto positionOf = [&](double value) -> unsigned int {
      if (std::isnan(value))
        return n;
      measurement[0] = value;
      return histogram->GetIndex(measurement, binIndex) ? static_cast<unsigned int>(binIndex[0]) : n;
    };

    // One pass over the voxels of label 1: their count N, exact extremes and bin counts.
    const TPixel *voxel = image->GetBufferPointer();
    const unsigned short *label = itkMask->GetBufferPointer();
    const std::uint64_t voxelCount = region.GetNumberOfPixels();
    std::uint64_t labelCount = 0;
    bool hasValue = false;
    TPixel lowestValue{}, highestValue{};
    std::vector<std::uint64_t> counts(n, 0);
    // Image and mask are read with the same offset k, which relies on both having the same size
    // and memory layout.
    for (std::uint64_t k = 0; k < voxelCount; ++k)
    {
      if (label[k] != 1)
        continue;
      // Counted before the NaN and range tests, so N also includes labelled voxels that land in no
      // bin. The probabilities then add up to less than 1.
      ++labelCount;
      const TPixel value = voxel[k];
      // False only for NaN; for integer pixel types the test never skips a voxel.
      if (!(value == value))
        continue;
      // The extremes are taken before the bin lookup and in the pixel's own type, so they are
      // exact and may lie outside the histogram's range.
      if (!hasValue || value < lowestValue)
        lowestValue = value;
      if (!hasValue || value > highestValue)
        highestValue = value;
      hasValue = true;
      const unsigned int bin = positionOf(static_cast<double>(value));
      if (bin < n)
        ++counts[bin];
    }
    if (labelCount == 0)
      vexoThrow() << FirstOrderHistogramEmptyMaskText;
    // The frequencies must be in place before Quantile is called, because it reads them from the
    // histogram.
    for (unsigned int i = 0; i < n; ++i)
      histogram->SetFrequency(i, counts[i]);

    const double N = static_cast<double>(labelCount);
    std::vector<double> h(n), p(n), c(n);
    // All bins are equally wide, so the first one gives the width for all. With 4 bins from 0 to
    // 8, w is 2 and the centres c are 1, 3, 5 and 7.
    const double w = histogram->GetBinMax(0, 0) - histogram->GetBinMin(0, 0);
    for (unsigned int i = 0; i < n; ++i)
    {
      h[i] = static_cast<double>(counts[i]);
      p[i] = h[i] / N;
      c[i] = histogram->GetBinMin(0, i) + w / 2;
    }

    // The median bin: the last bin added while the running count is at most N / 2 (integer half).
    double median = 0.0;
    {
      // With counts 2, 3, 5 the half is 5: the running count goes 0, 2, 5, and as 5 is still not
      // above the half the third bin is added too and becomes the median bin. The loop runs at
      // least once because 0 is never above the half, so the step back cannot go below bin 0. If
      // too many voxels lie in no bin, it ends at the last bin.
      const std::uint64_t half = labelCount / 2;
      double total = 0.0;
      unsigned int bin = 0;
      while (total <= static_cast<double>(half) && bin < n)
        total += h[bin++];
      --bin;
      const double low = histogram->GetBinMin(0, bin);
      median = low + (histogram->GetBinMax(0, bin) - low) / 2;
    }
    // Labelled voxels that are all NaN leave no extreme, and the NaN carries through to the
    // reported minimum, maximum and range.
    const double minimumValue = hasValue ? static_cast<double>(lowestValue) : NaN;
    const double maximumValue = hasValue ? static_cast<double>(highestValue) : NaN;
    // Quantile interpolates inside a bin and works from the histogram's own total, which leaves
    // out voxels in no bin, unlike N.
    const double p10 = histogram->Quantile(0, 0.1);
    const double p25 = histogram->Quantile(0, 0.25);
    const double p75 = histogram->Quantile(0, 0.75);
    const double p90 = histogram->Quantile(0, 0.9);
    // The positions are kept as doubles for the arithmetic below. A value in no bin gets position
    // n here.
    const double medianIdx = positionOf(median);
    const double minIdx = positionOf(minimumValue);
    const double p10Idx = positionOf(p10);
    const double p25Idx = positionOf(p25);
    const double p75Idx = positionOf(p75);
    const double p90Idx = positionOf(p90);
    const double maxIdx = positionOf(maximumValue);

    // First pass: means, and the robust means over the bins from the 10th to the 90th percentile's.
    double mu = 0, muI = 0, robustCount = 0, robustValueSum = 0, robustIndexSum = 0;
    // The robust sums weigh with raw counts because their total, robustCount, is known only after
    // the loop. If the range covers bins 1 and 2 with counts 3 and 1 and centres 3 and 5, muR is
    // (9 + 5) / 4 = 3.5 and muRI is (3 + 2) / 4 = 1.25.
    for (unsigned int i = 0; i < n; ++i)
    {
      mu += c[i] * p[i];
      muI += i * p[i];
      if (p10Idx <= i && i <= p90Idx)
      {
        robustCount += h[i];
        robustValueSum += c[i] * h[i];
        robustIndexSum += i * h[i];
      }
    }
    const double muR = robustValueSum / robustCount;
    const double muRI = robustIndexSum / robustCount;

    // Second pass: moments, deviations, entropy, uniformity, mode and gradients.
    double varV = 0, varI = 0, m3V = 0, m3I = 0, m4V = 0, m4I = 0, madV = 0, madI = 0;
    double rmadV = 0, rmadI = 0, medadV = 0, medadI = 0, entropy = 0, uniformity = 0;
    double modeCount = 0, modeValue = 0, modeIdx = 0;
    double maxGradient = 0, maxGradientIdx = 0, minGradient = 0, minGradientIdx = 0;
    const double log2 = std::log(2.0);
    auto count = [&](long i) { return i >= 0 && i < static_cast<long>(n) ? h[i] : 0.0; };
    // Each sum exists twice: once over the bin centres, for the value features, and once over the
    // bin positions, for the index features.
    for (unsigned int i = 0; i < n; ++i)
    {
      const double d = c[i] - mu;
      const double e = i - muI;
      varV += d * d * p[i];
      varI += e * e * p[i];
      m3V += d * d * d * p[i];
      m3I += e * e * e * p[i];
      m4V += d * d * d * d * p[i];
      m4I += e * e * e * e * p[i];
      madV += std::abs(d) * p[i];
      madI += std::abs(e) * p[i];
      // Must select the same bins as the first pass, or robustCount would be the wrong divisor
      // below.
      if (p10Idx <= i && i <= p90Idx)
      {
        rmadV += std::abs(c[i] - muR) * h[i];
        rmadI += std::abs(i - muRI) * h[i];
      }
      medadV += std::abs(c[i] - median) * p[i];
      medadI += std::abs(i - medianIdx) * p[i];
      // Keeps log(0) out, which would turn the sum into NaN. The result is in bits: probabilities
      // 0.5, 0.25 and 0.25 give 1.5, and a uniformity of 0.375.
      if (p[i] > 1e-7)
        entropy -= p[i] * (std::log(p[i]) / log2);
      uniformity += p[i] * p[i];
      // The strict comparison makes the lowest bin win a tie.
      if (h[i] > modeCount)
      {
        modeCount = h[i];
        modeValue = c[i];
        modeIdx = i;
      }
      // A bin past either end counts 0: one bin has the single gradient -h(0).
      const long j = static_cast<long>(i);
      // One-sided differences at both ends, central differences between them. Counts 2, 5, 1 give
      // 3, -0.5 and -4, so the maximum gradient is 3 at reported position 1 and the minimum is -4
      // at reported position 3.
      const double gradient = i == 0 ? count(1) - count(0)
                              : i == n - 1 ? count(j) - count(j - 1)
                                           : (count(j + 1) - count(j - 1)) / 2;
      // The first bin seeds both extremes; starting from 0 instead would hide a maximum below zero
      // or a minimum above it. On a tie the earlier bin stays.
      if (i == 0 || gradient > maxGradient)
      {
        maxGradient = gradient;
        maxGradientIdx = i;
      }
      if (i == 0 || gradient < minGradient)
      {
        minGradient = gradient;
        minGradientIdx = i;
      }
    }
    // Only these two need a division, as the other sums are already weighted with p.
    rmadV /= robustCount;
    rmadI /= robustCount;

    // The product of deviation and variance serves as the third power of the deviation in the
    // skewness. When the variance is 0, skewness and excess kurtosis become 0 / 0, which is NaN.
    const double sdV = std::sqrt(varV);
    const double sdI = std::sqrt(varI);
    // Bin positions are reported counted from 1; "Robust Mean Index" stays counted from 0.
    const double values[NumberOfFirstOrderHistogramValues] = {
      mu,
      varV,
      m3V / (sdV * varV),
      m4V / (varV * varV) - 3,
      median,
      minimumValue,
      p10,
      p90,
      maximumValue,
      modeValue,
      p75 - p25,
      maximumValue - minimumValue,
      madV,
      rmadV,
      medadV,
      sdV / mu,
      (p75 - p25) / (p75 + p25),
      entropy,
      uniformity,
      muR,
      muI + 1,
      varI,
      m3I / (sdI * varI),
      m4I / (varI * varI) - 3,
      medianIdx + 1,
      minIdx + 1,
      p10Idx + 1,
      p90Idx + 1,
      maxIdx + 1,
      modeIdx + 1,
      p75Idx - p25Idx,
      maxIdx - minIdx,
      madI,
      rmadI,
      medadI,
      sdI / (muI + 1),
      (p75Idx - p25Idx) / ((p75Idx + 1) + (p25Idx + 1)),
      entropy,
      uniformity,
      maxGradient,
      maxGradientIdx + 1,
      minGradient,
      minGradientIdx + 1,
      muRI,
      static_cast<double>(n),
      w,
    };
    // The array bound and this loop share one constant, but an initialiser left out of the array
    // would compile and silently become 0.
    for (std::size_t k = 0; k < NumberOfFirstOrderHistogramValues; ++k)
      featureList.emplace_back(settings.prefix + FirstOrderHistogramNames[k], values[k]);
  }
} // namespace vexo

#endif
