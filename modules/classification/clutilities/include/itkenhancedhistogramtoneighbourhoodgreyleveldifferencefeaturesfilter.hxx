/*
 * Turns a one-axis histogram and a borrowed vector of per-bin difference sums into five scalar
 * outputs. GenerateData checks that the two fit together, gathers totals in one pass over the
 * bins, adds up pairwise terms in a second pass, and stores five quotients in the output objects
 * that the constructor created. GetFeature just reads those objects and starts no update, so the
 * sums must be set and the filter updated first. The cost of a run grows with the square of the
 * bin count.
 */
#ifndef itkenhancedhistogramtoneighbourhoodgreyleveldifferencefeaturesfilter_hxx
#define itkenhancedhistogramtoneighbourhoodgreyleveldifferencefeaturesfilter_hxx

#include "itkenhancedhistogramtoneighbourhoodgreyleveldifferencefeaturesfilter.h"

#include <cmath>
#include <iostream>
#include <vector>

namespace itk
{
  namespace Statistics
  {
    template <typename THistogram>
    EnhancedHistogramToNeighbourhoodGreyLevelDifferenceFeaturesFilter<
      THistogram>::EnhancedHistogramToNeighbourhoodGreyLevelDifferenceFeaturesFilter()
    {
      // Lets the pipeline reject an update without a histogram, so GenerateData can use the
      // pointer untested. The difference sums are no pipeline input and are checked there instead.
      this->SetNumberOfRequiredInputs(1);
      // GetFeature and GenerateData dereference the outputs without a null test, so they must
      // exist from construction on.
      for (unsigned int i = 0; i < NumberOfFeatures; ++i)
        this->ProcessObject::SetNthOutput(i, this->MakeOutput(i));
    }

    template <typename THistogram>
    void EnhancedHistogramToNeighbourhoodGreyLevelDifferenceFeaturesFilter<THistogram>::SetInput(
      const HistogramType *histogram)
    {
      // ITK stores inputs as non-const objects, hence the cast; GetInput hands the histogram back
      // as const.
      this->ProcessObject::SetNthInput(0, const_cast<HistogramType *>(histogram));
    }

    template <typename THistogram>
    auto EnhancedHistogramToNeighbourhoodGreyLevelDifferenceFeaturesFilter<THistogram>::GetInput() const
      -> const HistogramType *
    {
      return itkDynamicCastInDebugMode<const HistogramType *>(this->GetPrimaryInput());
    }

    template <typename THistogram>
    DataObject::Pointer
    EnhancedHistogramToNeighbourhoodGreyLevelDifferenceFeaturesFilter<THistogram>::MakeOutput(
      DataObjectPointerArraySizeType)
    {
      auto output = MeasurementObjectType::New();
      // GetFeature thus returns 0.0 before the first run.
      output->Set(0.0);
      return output.GetPointer();
    }

    template <typename THistogram>
    double EnhancedHistogramToNeighbourhoodGreyLevelDifferenceFeaturesFilter<THistogram>::GetFeature(short code) const
    {
      // The code is signed, and a negative one would turn into a huge output index.
      if (code < 0 || code >= static_cast<short>(NumberOfFeatures))
        return 0.0;
      return static_cast<const MeasurementObjectType *>(this->ProcessObject::GetOutput(code))->Get();
    }

    template <typename THistogram>
    void EnhancedHistogramToNeighbourhoodGreyLevelDifferenceFeaturesFilter<THistogram>::GenerateData()
    {
      const HistogramType *histogram = this->GetInput();
      // An axis count of 0 is a histogram that was never initialised.
      if (histogram->GetSize().Size() != 1)
        itkExceptionMacro("The histogram must have one axis, it has " << histogram->GetSize().Size());
      const std::size_t bins = histogram->Size();
      // A longer vector is accepted; entries past the last bin are not read.
      if (m_DifferenceSums == nullptr || m_DifferenceSums->size() < bins)
        itkExceptionMacro("Difference sums for all " << bins << " bins are needed, "
                                                     << (m_DifferenceSums ? m_DifferenceSums->size() : 0)
                                                     << " are given");

      m_TotalNumberOfValidVoxels = static_cast<std::uint64_t>(histogram->GetTotalFrequency());
      std::cout << "No of bins: " << bins << "  total number of valid voxels: " << m_TotalNumberOfValidVoxels
                << std::endl;

      // Per bin: frequency n, centre x and difference sum s.
      std::vector<double> n(bins), x(bins), s(bins);
      std::uint64_t N = 0, G = 0;
      double S = 0.0, A = 0.0;
      for (std::size_t b = 0; b < bins; ++b)
      {
        const auto frequency = histogram->GetFrequency(b);
        n[b] = static_cast<double>(frequency);
        x[b] = histogram->GetMeasurementVector(b)[0];
        s[b] = (*m_DifferenceSums)[b];
        // The three vectors are filled before this skip because the pair loop reads empty bins
        // too. The difference sum of an empty bin stays out of S and A.
        if (frequency == 0)
          continue;
        ++G;
        N += static_cast<std::uint64_t>(frequency);
        S += s[b];
        A += s[b] * n[b];
      }
      const double Nd = static_cast<double>(N);
      // Without voxels A is 0 as well, so P becomes 0 and not NaN.
      const double P = A / (N == 0 ? 1.0 : Nd);

      // Every ordered pair of bins, the pair of a bin with itself included.
      double C = 0.0, B = 0.0, X = 0.0, T = 0.0;
      // Each unordered pair counts twice, and a bin paired with itself adds 0 to all four sums.
      // With x = {1, 2}, n = {3, 1}, s = {2, 4}: C = 6, B = 2, X = 5, T = 8.
      for (std::size_t j = 0; j < bins; ++j)
        for (std::size_t k = 0; k < bins; ++k)
        {
          const double d = x[j] - x[k];
          C += n[j] * n[k] * d * d;
          B += std::abs(x[j] * n[j] - x[k] * n[k]);
          if (n[j] != 0 && n[k] != 0)
            X += (s[k] * n[k] + s[j] * n[j]) * std::abs(d) / (n[k] + n[j]);
          T += (n[k] + n[j]) * d * d;
        }

      const double Gd = static_cast<double>(G);
      // The order must match FeatureCode. Busyness tests G separately because B can be positive
      // with one non-empty bin, through its pairs with empty ones. For the example above N = 4, S
      // = 6 and P = 2.5, giving 0.4, about 0.0703, 0.3125, 0.3125 and 1/3.
      const double values[NumberOfFeatures] = {
        P == 0 ? 1000000.0 : 1.0 / P,
        G <= 1 || N == 0 ? 0.0 : (1.0 / (Gd * (Gd - 1))) * C / Nd / Nd * (S / Nd / Nd),
        G <= 1 || B == 0 ? 0.0 : P / B / Nd,
        N == 0 ? 0.0 : X / Nd / Nd,
        S == 0 || N == 0 ? 0.0 : T / Nd / S,
      };
      for (unsigned int i = 0; i < NumberOfFeatures; ++i)
        static_cast<MeasurementObjectType *>(this->ProcessObject::GetOutput(i))->Set(values[i]);
    }

    template <typename THistogram>
    void EnhancedHistogramToNeighbourhoodGreyLevelDifferenceFeaturesFilter<THistogram>::PrintSelf(std::ostream &os,
                                                                                                  Indent indent) const
    {
      Superclass::PrintSelf(os, indent);
      // Prints the address of the vector, not its entries.
      os << indent << "DifferenceSums: " << m_DifferenceSums << std::endl;
      os << indent << "TotalNumberOfValidVoxels: " << m_TotalNumberOfValidVoxels << std::endl;
    }
  } // namespace Statistics
} // namespace itk

#endif
