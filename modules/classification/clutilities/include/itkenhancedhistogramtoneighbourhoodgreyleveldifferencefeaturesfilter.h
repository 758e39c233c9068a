#ifndef itkenhancedhistogramtoneighbourhoodgreyleveldifferencefeaturesfilter_h
#define itkenhancedhistogramtoneighbourhoodgreyleveldifferencefeaturesfilter_h

#include <itkProcessObject.h>
#include <itkSimpleDataObjectDecorator.h>

#include <cstdint>
#include <vector>

namespace itk
{
  namespace Statistics
  {
    /**
     * Coarseness, Contrast, Busyness, Complexity and Strength (outputs 0 to 4) of a neighbourhood
     * grey-level difference histogram: one axis of grey-level bins, whose frequencies n are the
     * counted voxels and whose measurements x the bin centres, and per bin the sum s of the absolute
     * differences between those voxels and the mean of their neighbours (`DifferenceSums`, borrowed
     * from the matrix filter, never freed here). With N the counted voxels, G the non-empty bins,
     * S the sum of s and P = sum(s n) / N, over every ordered pair of bins (j, k):
     *   Coarseness = 1 / P (1000000 when P is 0);
     *   Contrast   = C / (G (G - 1)) / N / N * (S / N / N), C = sum n_j n_k (x_j - x_k)^2;
     *   Busyness   = P / B / N, B = sum |x_j n_j - x_k n_k|;
     *   Complexity = X / N / N, X = sum over non-empty pairs |x_j - x_k| (s_j n_j + s_k n_k) / (n_j + n_k);
     *   Strength   = T / N / S, T = sum (n_j + n_k) (x_j - x_k)^2.
     * Empty bins take part in B and T. A zero denominator gives 0 (Coarseness 1000000). Each run
     * writes the bin count and N to standard output.
     */
    template <typename THistogram>
    class EnhancedHistogramToNeighbourhoodGreyLevelDifferenceFeaturesFilter : public ProcessObject
    {
    public:
      ITK_DISALLOW_COPY_AND_ASSIGN(EnhancedHistogramToNeighbourhoodGreyLevelDifferenceFeaturesFilter);

      using Self = EnhancedHistogramToNeighbourhoodGreyLevelDifferenceFeaturesFilter;
      using Superclass = ProcessObject;
      using Pointer = SmartPointer<Self>;
      using ConstPointer = SmartPointer<const Self>;

      itkTypeMacro(EnhancedHistogramToNeighbourhoodGreyLevelDifferenceFeaturesFilter, ProcessObject);
      itkNewMacro(Self);

      using HistogramType = THistogram;
      using MeasurementType = double;
      using MeasurementObjectType = SimpleDataObjectDecorator<MeasurementType>;

      /** Output numbers, which are also the feature codes of the features filter. */
      enum FeatureCode : short
      {
        Coarseness = 0,
        Contrast = 1,
        Busyness = 2,
        Complexity = 3,
        Strength = 4
      };
      static constexpr unsigned int NumberOfFeatures = 5;

      using Superclass::SetInput;
      void SetInput(const HistogramType *histogram);
      const HistogramType *GetInput() const;

      /** The per-bin difference sums, one entry per bin at least; borrowed, not copied. Must stay
       *  alive and unchanged while the filter runs. */
      void SetDifferenceSums(const std::vector<double> *sums) { m_DifferenceSums = sums; }
      const std::vector<double> *GetDifferenceSums() const { return m_DifferenceSums; }

      /** The histogram's total frequency at the last run. */
      itkGetConstMacro(TotalNumberOfValidVoxels, std::uint64_t);

      /** The value of output `code` (0 to 4) after the last run. */
      MeasurementType GetFeature(short code) const;

    protected:
      EnhancedHistogramToNeighbourhoodGreyLevelDifferenceFeaturesFilter();
      ~EnhancedHistogramToNeighbourhoodGreyLevelDifferenceFeaturesFilter() override = default;
      void PrintSelf(std::ostream &os, Indent indent) const override;

      using DataObjectPointerArraySizeType = ProcessObject::DataObjectPointerArraySizeType;
      using Superclass::MakeOutput;
      DataObjectPointer MakeOutput(DataObjectPointerArraySizeType) override;
      void GenerateData() override;

    private:
      const std::vector<double> *m_DifferenceSums = nullptr;
      std::uint64_t m_TotalNumberOfValidVoxels = 0;
    };
  } // namespace Statistics
} // namespace itk

#ifndef ITK_MANUAL_INSTANTIATION
#  include "itkenhancedhistogramtoneighbourhoodgreyleveldifferencefeaturesfilter.hxx"
#endif

#endif
