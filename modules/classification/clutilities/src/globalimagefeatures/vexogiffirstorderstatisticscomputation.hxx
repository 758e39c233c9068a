#ifndef VEXOGIFFIRSTORDERSTATISTICSCOMPUTATION_HXX
#define VEXOGIFFIRSTORDERSTATISTICSCOMPUTATION_HXX

#include "vexogiffirstorderstatisticscomputation.h"

#include <itkLabelStatisticsImageFilter.h>
#include <itkMinimumMaximumImageCalculator.h>

#include <cmath>
#include <cstdint>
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
      if constexpr (std::is_integral_v<TPixel>)
        return static_cast<double>(static_cast<std::int64_t>(maximum) - static_cast<std::int64_t>(minimum));
      else
        return static_cast<double>(static_cast<TPixel>(maximum - minimum));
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

    if (image == nullptr)
      vexoThrow() << FirstOrderNoImageText;
    if (mask.IsNull())
      vexoThrow() << FirstOrderNoMaskText;
    if (settings.bins < 1)
      vexoThrow() << FirstOrderBinsText << settings.bins;
    CheckMaskSize(FirstOrderMaskSizeText, mask.GetPointer(), image->GetLargestPossibleRegion().GetSize());

    typename MaskType::Pointer itkMask;
    CastToItkImage(static_cast<const Image *>(mask.GetPointer()), itkMask);

    double voxelSize = 1.0;
    for (unsigned int i = 0; i < VDimension; ++i)
      voxelSize *= image->GetSpacing()[i];

    auto minMax = itk::MinimumMaximumImageCalculator<ImageType>::New();
    minMax->SetImage(image);
    minMax->Compute();
    const double imageRange = firstorder::IntensityRange<TPixel>(minMax->GetMinimum(), minMax->GetMaximum());

    auto labelStatistics = itk::LabelStatisticsImageFilter<ImageType, MaskType>::New();
    labelStatistics->SetInput(image);
    labelStatistics->SetLabelInput(itkMask);
    labelStatistics->UseHistogramsOn();
    labelStatistics->SetHistogramParameters(settings.bins, settings.minimumIntensity, settings.maximumIntensity);
    labelStatistics->Update();
    // The label statistics already walked the mask: no voxel of label 1 shows as a missing label.
    if (!labelStatistics->HasLabel(1))
      vexoThrow() << FirstOrderEmptyMaskText;

    const double maximum = labelStatistics->GetMaximum(1);
    const double minimum = labelStatistics->GetMinimum(1);
    const double count = static_cast<double>(labelStatistics->GetCount(1));
    const double mean = labelStatistics->GetMean(1);
    const double median = labelStatistics->GetMedian(1);
    auto histogram = labelStatistics->GetHistogram(1);

    static constexpr std::array<double, 19> fractions = {
      0.05, 0.10, 0.15, 0.20, 0.25, 0.30, 0.35, 0.40, 0.45, 0.50,
      0.55, 0.60, 0.65, 0.70, 0.75, 0.80, 0.85, 0.90, 0.95};
    std::array<double, 19> percentiles;
    for (std::size_t k = 0; k < fractions.size(); ++k)
      percentiles[k] = histogram->Quantile(0, fractions[k]);
    const double q10 = percentiles[1], q25 = percentiles[4], q75 = percentiles[14], q90 = percentiles[17];

    // All sums run over the occupied bins, each bin represented by its centre.
    const unsigned int binCount = histogram->GetSize(0);
    const double binWidth = histogram->GetBinMax(0, 0) - histogram->GetBinMin(0, 0);
    const double log2 = std::log(2.0);
    double bestFrequency = 0, mode = 0, energy = 0, meanAbsoluteDeviation = 0, medianAbsoluteDeviation = 0;
    double m2 = 0, m3 = 0, m4 = 0, uniformity = 0, entropySum = 0;
    for (unsigned int i = 0; i < binCount; ++i)
    {
      const double frequency = histogram->GetFrequency(i, 0);
      if (frequency < 1e-8)
        continue;
      const double centre = histogram->GetBinMin(0, i) + 0.5 * binWidth;
      if (frequency > bestFrequency)
      {
        bestFrequency = frequency;
        mode = centre;
      }
      energy += frequency * centre * centre;
      const double p = frequency / count;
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
    const double sigma = std::sqrt(m2);
    const double kurtosis = m4 / (m2 * m2);

    // Robust values: drop the bins wholly outside the 10th to 90th percentile; a straddling bin stays.
    for (unsigned int i = 0; i < binCount; ++i)
      if (q10 > histogram->GetBinMax(0, i) || histogram->GetBinMin(0, i) > q90)
        histogram->SetFrequency(i, 0);
    const double trimmedTotal = histogram->GetTotalFrequency();
    double robustSum = 0;
    for (unsigned int i = 0; i < binCount; ++i)
      robustSum += (histogram->GetBinMin(0, i) + histogram->GetBinMax(0, i)) * (histogram->GetFrequency(i, 0) * 0.5);
    const double robustMean = robustSum / trimmedTotal;
    double robustDeviationSum = 0;
    for (unsigned int i = 0; i < binCount; ++i)
      robustDeviationSum += std::abs(((histogram->GetBinMin(0, i) + histogram->GetBinMax(0, i)) * 0.5 - robustMean) *
                                     histogram->GetFrequency(i, 0));
    const double robustMeanAbsoluteDeviation = robustDeviationSum / trimmedTotal;

    std::array<double, NumberOfFirstOrderStatistics> values = {
      mean,
      labelStatistics->GetVariance(1),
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
      labelStatistics->GetSum(1),
      mode,
      bestFrequency,
      labelStatistics->GetSigma(1),
      sigma,
      count};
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
