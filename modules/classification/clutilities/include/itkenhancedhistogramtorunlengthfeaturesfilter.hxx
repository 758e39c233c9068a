/*
 * Reduces a two-axis histogram of runs to seventeen scalars. GenerateData walks the bins twice,
 * first for the two means and then for the variances around them, the entropy, the weighted sums
 * and the totals per row and column; division by the number of runs comes last. Results are
 * written by output number, which differs from the feature code, so GetFeature translates the code
 * through OutputOfCode. The voxel count has to be set before the update, since the run percentage
 * is computed during it.
 */
#ifndef itkenhancedhistogramtorunlengthfeaturesfilter_hxx
#define itkenhancedhistogramtorunlengthfeaturesfilter_hxx

#include "itkenhancedhistogramtorunlengthfeaturesfilter.h"

#include <cmath>
#include <vector>

namespace itk
{
  namespace Statistics
  {
    template <typename THistogram>
    EnhancedHistogramToRunLengthFeaturesFilter<THistogram>::EnhancedHistogramToRunLengthFeaturesFilter()
    {
      // An update without a histogram fails in the pipeline, before GenerateData dereferences it.
      this->SetNumberOfRequiredInputs(1);
      // The outputs are created here once and later runs merely replace their values.
      for (unsigned int i = 0; i < NumberOfRunLengthFeatures; ++i)
        this->ProcessObject::SetNthOutput(i, this->MakeOutput(i));
    }

    template <typename THistogram>
    void EnhancedHistogramToRunLengthFeaturesFilter<THistogram>::SetInput(const HistogramType *histogram)
    {
      // The cast serves ITK's non-const input storage; this class reads the histogram through a
      // const pointer.
      this->ProcessObject::SetNthInput(0, const_cast<HistogramType *>(histogram));
    }

    template <typename THistogram>
    auto EnhancedHistogramToRunLengthFeaturesFilter<THistogram>::GetInput() const -> const HistogramType *
    {
      return itkDynamicCastInDebugMode<const HistogramType *>(this->GetPrimaryInput());
    }

    template <typename THistogram>
    DataObject::Pointer
    EnhancedHistogramToRunLengthFeaturesFilter<THistogram>::MakeOutput(DataObjectPointerArraySizeType)
    {
      auto output = MeasurementObjectType::New();
      // A feature read before the first run is therefore 0.0.
      output->Set(0.0);
      return output.GetPointer();
    }

    template <typename THistogram>
    int EnhancedHistogramToRunLengthFeaturesFilter<THistogram>::OutputOfCode(int code)
    {
      // The normalized non-uniformities came last to the outputs, so codes and outputs differ.
      static constexpr int outputs[NumberOfRunLengthFeatures] = {0, 1, 2, 15, 3, 16, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
      // The table must stay in step with the order of the values array in GenerateData. Code 3
      // gives output 15, the normalized grey-level non-uniformity, and code 16 gives output 14,
      // the entropy.
      return code >= 0 && code < NumberOfRunLengthFeatures ? outputs[code] : -1;
    }

    template <typename THistogram>
    double EnhancedHistogramToRunLengthFeaturesFilter<THistogram>::GetFeature(int code) const
    {
      const int output = OutputOfCode(code);
      if (output < 0)
        return 0.0;
      return static_cast<const MeasurementObjectType *>(this->ProcessObject::GetOutput(output))->Get();
    }

    template <typename THistogram>
    void EnhancedHistogramToRunLengthFeaturesFilter<THistogram>::SetOutputValue(unsigned int output, double value)
    {
      // Expects an output number, not a feature code, and does not check its range.
      static_cast<MeasurementObjectType *>(this->ProcessObject::GetOutput(output))->Set(value);
    }

    template <typename THistogram>
    void EnhancedHistogramToRunLengthFeaturesFilter<THistogram>::GenerateData()
    {
      const HistogramType *histogram = this->GetInput();
      m_TotalNumberOfRuns = static_cast<std::uint32_t>(histogram->GetTotalFrequency());
      const double totalRuns = static_cast<double>(m_TotalNumberOfRuns);

      // One total per grey level and one per run length, sized from the axes so that the bin
      // indices below fit.
      std::vector<double> rowSum(histogram->GetSize(0), 0.0);
      std::vector<double> columnSum(histogram->GetSize(1), 0.0);

      double meanGreyLevel = 0.0;
      double meanRunLength = 0.0;
      // The means need a pass of their own because the variances use their final values. Skipping
      // empty bins also avoids 0 / 0 when the histogram holds no run.
      for (auto it = histogram->Begin(); it != histogram->End(); ++it)
      {
        const double frequency = static_cast<double>(it.GetFrequency());
        if (frequency == 0)
          continue;
        const auto index = histogram->GetIndex(it.GetInstanceIdentifier());
        const double p = frequency / totalRuns;
        // Counting from 1 keeps the divisors i2 and j2 of the second pass above zero.
        meanGreyLevel += p * static_cast<double>(index[0] + 1);
        meanRunLength += p * static_cast<double>(index[1] + 1);
      }

      double greyLevelVariance = 0.0, runLengthVariance = 0.0, entropy = 0.0;
      double sre = 0.0, lre = 0.0, lgre = 0.0, hgre = 0.0, srlge = 0.0, srhge = 0.0, lrlge = 0.0, lrhge = 0.0;
      for (auto it = histogram->Begin(); it != histogram->End(); ++it)
      {
        const double frequency = static_cast<double>(it.GetFrequency());
        if (frequency == 0)
          continue;
        const auto index = histogram->GetIndex(it.GetInstanceIdentifier());
        const double i = static_cast<double>(index[0] + 1);
        const double j = static_cast<double>(index[1] + 1);
        const double i2 = i * i;
        const double j2 = j * j;
        const double p = frequency / totalRuns;

        greyLevelVariance += (i - meanGreyLevel) * (i - meanGreyLevel) * p;
        runLengthVariance += (j - meanRunLength) * (j - meanRunLength) * p;
        // Very rare cells are left out of the entropy.
        if (p > 0.0001)
          entropy -= p * std::log(p) / std::log(2.0);
        // Short-run and low-grey-level sums divide by the squared bin number, long-run and
        // high-grey-level sums multiply by it. Two runs at index (1, 2) have i = 2 and j = 3, and
        // add 2/9 to sre, 18 to lre, 1/2 to lgre, 8 to hgre and 72 to lrhge.
        sre += frequency / j2;
        lre += frequency * j2;
        rowSum[index[0]] += frequency;
        columnSum[index[1]] += frequency;
        lgre += frequency / i2;
        hgre += frequency * i2;
        srlge += frequency / (i2 * j2);
        srhge += frequency * i2 / j2;
        lrlge += frequency * j2 / i2;
        lrhge += frequency * i2 * j2;
      }

      // Squaring the totals makes uneven distributions score higher: row totals 3 and 1 give 10,
      // while 2 and 2 give 8. With 4 runs, 10 becomes 2.5 below, and 0.625 when normalized.
      double gln = 0.0, rln = 0.0;
      for (double r : rowSum)
        gln += r * r;
      for (double c : columnSum)
        rln += c * c;

      double glnNormalized = 0.0, rlnNormalized = 0.0, runPercentage = 0.0, numberOfRuns = 0.0;
      if (m_TotalNumberOfRuns == 0)
      {
        // No run: every value is 0, the variances and the entropy already are.
        gln = rln = sre = lre = lgre = hgre = srlge = srhge = lrlge = lrhge = 0.0;
      }
      else
      {
        // Both normalized values must be taken before the loop below, which divides gln and rln in
        // place.
        glnNormalized = gln / totalRuns / totalRuns;
        rlnNormalized = rln / totalRuns / totalRuns;
        // The list holds addresses so that the division changes the variables themselves.
        for (double *value : {&gln, &rln, &sre, &lre, &lgre, &hgre, &srlge, &srhge, &lrlge, &lrhge})
          *value /= totalRuns;
        // 50 runs in 200 voxels give 0.25; with the initial divisor of 1 the result equals the
        // number of runs.
        runPercentage = totalRuns / static_cast<double>(m_NumberOfVoxels);
        numberOfRuns = totalRuns;
      }

      // Listed by output number, the order that OutputOfCode maps to.
      const double values[NumberOfRunLengthFeatures] = {sre, lre, gln, rln, lgre, hgre, srlge, srhge, lrlge,
                                                        lrhge, runPercentage, numberOfRuns, greyLevelVariance,
                                                        runLengthVariance, entropy, glnNormalized, rlnNormalized};
      for (unsigned int output = 0; output < NumberOfRunLengthFeatures; ++output)
        SetOutputValue(output, values[output]);
    }
  } // namespace Statistics
} // namespace itk

#endif
