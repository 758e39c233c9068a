#ifndef itkenhancedhistogramtorunlengthfeaturesfilter_h
#define itkenhancedhistogramtorunlengthfeaturesfilter_h

#include <itkHistogram.h>
#include <itkProcessObject.h>
#include <itkSimpleDataObjectDecorator.h>

#include <cstdint>

namespace itk
{
  namespace Statistics
  {
    /** The run-length feature codes, as held (16-bit) in requested-feature lists. */
    enum RunLengthFeatureCode : short
    {
      ShortRunEmphasis = 0,
      LongRunEmphasis = 1,
      GreyLevelNonuniformity = 2,
      GreyLevelNonuniformityNormalized = 3,
      RunLengthNonuniformity = 4,
      RunLengthNonuniformityNormalized = 5,
      LowGreyLevelRunEmphasis = 6,
      HighGreyLevelRunEmphasis = 7,
      ShortRunLowGreyLevelEmphasis = 8,
      ShortRunHighGreyLevelEmphasis = 9,
      LongRunLowGreyLevelEmphasis = 10,
      LongRunHighGreyLevelEmphasis = 11,
      RunPercentage = 12,
      NumberOfRuns = 13,
      GreyLevelVariance = 14,
      RunLengthVariance = 15,
      RunEntropy = 16
    };
    constexpr int NumberOfRunLengthFeatures = 17;

    /**
     * The 17 run-length features of one grey-level run-length matrix. Axis 0 of the input histogram
     * is the grey level, axis 1 the run length; the formulas use the 1-based bin numbers
     * i = a + 1 and j = b + 1, never the bins' bounds.
     */
    template <typename THistogram>
    class EnhancedHistogramToRunLengthFeaturesFilter : public ProcessObject
    {
    public:
      ITK_DISALLOW_COPY_AND_ASSIGN(EnhancedHistogramToRunLengthFeaturesFilter);

      using Self = EnhancedHistogramToRunLengthFeaturesFilter;
      using Superclass = ProcessObject;
      using Pointer = SmartPointer<Self>;
      using ConstPointer = SmartPointer<const Self>;

      itkTypeMacro(EnhancedHistogramToRunLengthFeaturesFilter, ProcessObject);
      itkNewMacro(Self);

      using HistogramType = THistogram;
      using MeasurementObjectType = SimpleDataObjectDecorator<double>;
      using DataObjectPointerArraySizeType = ProcessObject::DataObjectPointerArraySizeType;

      void SetInput(const HistogramType *histogram);
      const HistogramType *GetInput() const;

      /** Divisor of the run percentage; 1 until set. */
      itkGetConstMacro(NumberOfVoxels, std::uint32_t);
      itkSetMacro(NumberOfVoxels, std::uint32_t);

      /** Total frequency of the histogram of the last run. */
      itkGetConstMacro(TotalNumberOfRuns, std::uint32_t);

      /** The value of the feature `code` of the last run; 0.0 for a code outside 0 to 16. */
      double GetFeature(int code) const;

    protected:
      EnhancedHistogramToRunLengthFeaturesFilter();
      ~EnhancedHistogramToRunLengthFeaturesFilter() override = default;

      using Superclass::MakeOutput;
      DataObject::Pointer MakeOutput(DataObjectPointerArraySizeType) override;
      void GenerateData() override;

    private:
      /** Output index that holds the feature `code`; -1 for an unknown code. */
      static int OutputOfCode(int code);
      void SetOutputValue(unsigned int output, double value);

      std::uint32_t m_TotalNumberOfRuns = 0;
      std::uint32_t m_NumberOfVoxels = 1;
    };
  } // namespace Statistics
} // namespace itk

#ifndef ITK_MANUAL_INSTANTIATION
#  include "itkenhancedhistogramtorunlengthfeaturesfilter.hxx"
#endif

#endif
