/*
 * Derives 28 scalars from a square co-occurrence histogram. GenerateData first turns counts into
 * relative frequencies and collects the marginals and the distributions of index sums and
 * differences; later passes build on these, so their order matters. Results gather in a local
 * array indexed by feature code and go to the outputs at the end, where GetFeature finds them
 * under the same code. A histogram of the wrong shape throws before an output is touched, and one
 * without bins sets them all to 0.
 */
#ifndef ITKENHANCEDHISTOGRAMTOTEXTUREFEATURESFILTER_HXX
#define ITKENHANCEDHISTOGRAMTOTEXTUREFEATURESFILTER_HXX

#include "itkenhancedhistogramtotexturefeaturesfilter.h"

#include <itkMath.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "vexotextureoffsets.h"

namespace itk
{
  namespace Statistics
  {
    namespace texturefeatures
    {
      // The argument must be positive; the callers here pass values above EntropyThreshold.
      inline double Log2(double x) { return std::log(x) / std::log(2.0); }

      /** Probabilities at or below this add nothing to an entropy. */
      constexpr double EntropyThreshold = 0.0001;

      // The threshold also keeps log(0) out. A probability of 0.25 gives 0.5, one of exactly
      // 0.0001 gives 0.
      inline double EntropyTerm(double p) { return p > EntropyThreshold ? -p * Log2(p) : 0.0; }
    } // namespace texturefeatures

    template <typename THistogram>
    EnhancedHistogramToTextureFeaturesFilter<THistogram>::EnhancedHistogramToTextureFeaturesFilter()
    {
      // Makes the pipeline refuse an update without a histogram, which GenerateData does not test
      // for.
      this->SetNumberOfRequiredInputs(1);
      // Creates one output per feature code up front, because the accessors dereference them
      // unchecked.
      for (unsigned int i = 0; i < NumberOfTextureFeatures; ++i)
        this->ProcessObject::SetNthOutput(i, this->MakeOutput(i));
    }

    template <typename THistogram>
    void EnhancedHistogramToTextureFeaturesFilter<THistogram>::SetInput(const HistogramType *histogram)
    {
      // ITK keeps inputs as non-const objects; the histogram is read back as const.
      this->ProcessObject::SetNthInput(0, const_cast<HistogramType *>(histogram));
    }

    template <typename THistogram>
    auto EnhancedHistogramToTextureFeaturesFilter<THistogram>::GetInput() const -> const HistogramType *
    {
      return itkDynamicCastInDebugMode<const HistogramType *>(this->GetPrimaryInput());
    }

    template <typename THistogram>
    DataObject::Pointer EnhancedHistogramToTextureFeaturesFilter<THistogram>::MakeOutput(DataObjectPointerArraySizeType)
    {
      auto output = MeasurementObjectType::New();
      output->Set(0.0);
      return output.GetPointer();
    }

    template <typename THistogram>
    double EnhancedHistogramToTextureFeaturesFilter<THistogram>::GetFeature(unsigned int code) const
    {
      // The code is unsigned, so a negative argument wraps to a large number and also ends here.
      if (code >= NumberOfTextureFeatures)
        return 0.0;
      return static_cast<const MeasurementObjectType *>(this->ProcessObject::GetOutput(code))->Get();
    }

    template <typename THistogram>
    void EnhancedHistogramToTextureFeaturesFilter<THistogram>::SetOutputValue(unsigned int code, double value)
    {
      static_cast<MeasurementObjectType *>(this->ProcessObject::GetOutput(code))->Set(value);
    }

    template <typename THistogram>
    void EnhancedHistogramToTextureFeaturesFilter<THistogram>::GenerateData()
    {
      using texturefeatures::EntropyTerm;
      using texturefeatures::Log2;

      const HistogramType *input = this->GetInput();
      // The bin arithmetic below indexes a square 2-D table; anything else would be read out of bounds.
      if (input->GetMeasurementVectorSize() != 2 || input->GetSize(0) != input->GetSize(1))
        itkExceptionMacro(<< "The co-occurrence histogram must be 2-D with as many bins on both axes");

      const std::size_t levels = input->GetSize(0);
      if (levels == 0)
      {
        // Written explicitly so that values of an earlier run do not remain.
        for (unsigned int code = 0; code < NumberOfTextureFeatures; ++code)
          SetOutputValue(code, 0.0);
        return;
      }

      const double total = static_cast<double>(input->GetTotalFrequency());
      const std::size_t bins = levels * levels;
      // Relative frequencies, first axis fastest, with their marginals along both axes, the sum and
      // difference distributions and the mean bin number along axis 0 (mu).
      std::vector<double> frequencies(bins);
      std::vector<double> px(levels, 0.0), py(levels, 0.0);
      // The largest index sum is 2 * levels - 2, so the last entry stays 0. Index differences run
      // from 0 to levels - 1.
      std::vector<double> sumProbabilities(2 * levels, 0.0);
      std::vector<double> differenceProbabilities(levels, 0.0);
      double pixelMean = 0.0;
      // Splits the flat bin number back into its two indices. With 4 levels, bin 6 is i = 2, j = 1
      // and feeds sum entry 3 and difference entry 1.
      for (std::size_t id = 0; id < bins; ++id)
      {
        const double count = static_cast<double>(input->GetFrequency(static_cast<typename HistogramType::InstanceIdentifier>(id)));
        // A histogram without counts yields zero frequencies here, not NaN.
        const double f = total > 0 ? count / total : 0.0;
        frequencies[id] = f;
        const std::size_t i = id % levels, j = id / levels;
        px[i] += f;
        py[j] += f;
        pixelMean += static_cast<double>(i) * f;
        sumProbabilities[i + j] += f;
        // The indices are unsigned, so the smaller one is subtracted from the larger to avoid
        // wrapping.
        differenceProbabilities[i > j ? i - j : j - i] += f;
      }

      // Mean and population variance of the axis-0 marginal sums (M, D); variance of the bin numbers (V).
      vexo::RunningMeanAndDeviation marginal;
      // Levels without counts are added as 0 and so take part in the mean and variance used for
      // HaralickCorrelation.
      for (const double m : px)
        marginal.Add(m);
      const double marginalMean = marginal.GetMean();
      const double marginalVariance = marginal.GetVariance();
      double pixelVariance = 0.0;
      // Needs the final pixelMean, hence a pass separate from the one that sums it.
      for (std::size_t id = 0; id < bins; ++id)
      {
        const double d = static_cast<double>(id % levels) - pixelMean;
        pixelVariance += d * d * frequencies[id];
      }
      double pixelVarianceSquared = pixelVariance * pixelVariance;
      // When all counts share one axis-0 bin, the variance is 0 and so is the numerator of
      // Correlation; dividing by 1 then gives 0 where 0 / 0 would give NaN. The small bound also
      // catches rounding residue.
      if (pixelVarianceSquared <= 2 * std::numeric_limits<double>::epsilon())
        pixelVarianceSquared = 1.0;

      // Starts at zero because most entries are running sums.
      double value[NumberOfTextureFeatures] = {};
      for (std::size_t id = 0; id < bins; ++id)
      {
        const double f = frequencies[id];
        if (f == 0.0)
          continue;
        const std::size_t ui = id % levels, uj = id / levels;
        const double i = static_cast<double>(ui), j = static_cast<double>(uj);
        // Both indices become signed before the subtraction, since ui may be smaller than uj.
        const long long difference = static_cast<long long>(ui) - static_cast<long long>(uj);
        const double squaredDifference = static_cast<double>(difference * difference);
        const double absDifference = static_cast<double>(std::llabs(difference));
        // Equals i + j - 2 * pixelMean: the axis-0 mean serves both axes. Its second, third and
        // fourth powers give ClusterTendency, ClusterShade and ClusterProminence.
        const double clusterTerm = (j - pixelMean) + (i - pixelMean);

        // A cell with i = 3, j = 1 and f = 0.5 has a squared difference of 4 and an absolute one
        // of 2. It adds 0.1 to value[3], 2 to value[4], 1 to value[10] and 0.125 to value[12].
        value[0] += f * f;
        value[1] += EntropyTerm(f);
        value[2] += (j - pixelMean) * (i - pixelMean) * f / pixelVarianceSquared;
        value[3] += f / (squaredDifference + 1.0);
        value[4] += squaredDifference * f;
        value[5] += std::pow(clusterTerm, 3) * f;
        value[6] += std::pow(clusterTerm, 4) * f;
        value[8] += i * j * f;
        value[10] += absDifference * f;
        value[11] = std::max(value[11], f);
        // Cells on the diagonal have a difference of 0 and would divide by zero.
        if (ui != uj)
          value[12] += f / squaredDifference;
        value[13] += f / (absDifference + 1.0);
        value[14] += clusterTerm * clusterTerm * f;
        value[15] += (i - pixelMean) * (i - pixelMean) * f;
        // Normalised by the total count, as the historical values of this class are.
        value[22] += f / (squaredDifference / total / total + 1.0);
        value[23] += f / (absDifference / total + 1.0);
        value[25] += i * f;
      }

      for (std::size_t k = 0; k < sumProbabilities.size(); ++k)
      {
        value[16] += static_cast<double>(k) * sumProbabilities[k];
        value[17] += EntropyTerm(sumProbabilities[k]);
      }
      // SumVariance is taken around value[16], which is complete only after the loop above.
      for (std::size_t k = 0; k < sumProbabilities.size(); ++k)
        value[18] += (static_cast<double>(k) - value[16]) * (static_cast<double>(k) - value[16]) * sumProbabilities[k];
      for (std::size_t k = 0; k < differenceProbabilities.size(); ++k)
      {
        value[19] += static_cast<double>(k) * differenceProbabilities[k];
        value[20] += EntropyTerm(differenceProbabilities[k]);
      }
      // In the same way, DifferenceVariance needs the finished average in value[19].
      for (std::size_t k = 0; k < differenceProbabilities.size(); ++k)
        value[21] +=
          (static_cast<double>(k) - value[19]) * (static_cast<double>(k) - value[19]) * differenceProbabilities[k];

      // Contrast repeats Inertia and InverseDifference repeats Homogeneity1; value[8] is the sum of i j f.
      value[9] = value[4];
      value[24] = value[13];
      // The marginal variance is 0 when all levels are equally frequent; the result is then set to
      // 0.
      value[7] = marginalVariance > 0 ? (value[8] - marginalMean * marginalMean) / marginalVariance : 0.0;

      // hx is the entropy of the axis-0 marginal. hxy1 weights the logarithm of the marginal
      // product by the joint frequency, hxy2 by the product itself.
      double hx = 0.0, hxy1 = 0.0, hxy2 = 0.0;
      for (std::size_t i = 0; i < levels; ++i)
        hx += EntropyTerm(px[i]);
      for (std::size_t j = 0; j < levels; ++j)
        for (std::size_t i = 0; i < levels; ++i)
        {
          const double product = px[i] * py[j];
          // Tests the product because it goes into the logarithm; the joint frequency may be 0 and
          // then adds nothing to hxy1.
          if (product > texturefeatures::EntropyThreshold)
          {
            hxy1 -= frequencies[i + j * levels] * Log2(product);
            hxy2 -= product * Log2(product);
          }
        }
      const double hxy = value[1];
      value[26] = (hxy - hxy1) / hx;
      // If hxy exceeded hxy2, the root would be taken of a negative number, so 0 is returned. A
      // gap hxy2 - hxy of 1 gives sqrt(1 - exp(-2)), about 0.93.
      value[27] = hxy > hxy2 ? 0.0 : std::sqrt(1.0 - std::exp(-2.0 * (hxy2 - hxy)));

      for (unsigned int code = 0; code < NumberOfTextureFeatures; ++code)
        SetOutputValue(code, value[code]);
    }
  } // namespace Statistics
} // namespace itk

#endif
