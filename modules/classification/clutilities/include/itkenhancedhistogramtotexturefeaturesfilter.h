#ifndef ITKENHANCEDHISTOGRAMTOTEXTUREFEATURESFILTER_H
#define ITKENHANCEDHISTOGRAMTOTEXTUREFEATURESFILTER_H

#include <itkHistogram.h>
#include <itkProcessObject.h>
#include <itkSimpleDataObjectDecorator.h>

namespace itk
{
  namespace Statistics
  {
    /** The 28 texture features, by their code; output number k of the filter holds code k. */
    enum class TextureFeatureCode : short
    {
      Energy = 0,
      Entropy,
      Correlation,
      InverseDifferenceMoment,
      Inertia,
      ClusterShade,
      ClusterProminence,
      HaralickCorrelation,
      Autocorrelation,
      Contrast,
      Dissimilarity,
      MaximumProbability,
      InverseVariance,
      Homogeneity1,
      ClusterTendency,
      Variance,
      SumAverage,
      SumEntropy,
      SumVariance,
      DifferenceAverage,
      DifferenceEntropy,
      DifferenceVariance,
      InverseDifferenceMomentNormalized,
      InverseDifferenceNormalized,
      InverseDifference,
      JointAverage,
      FirstMeasureOfInformationCorrelation,
      SecondMeasureOfInformationCorrelation
    };

    constexpr unsigned int NumberOfTextureFeatures = 28;

    /**
     * The 28 texture features of one square 2-D co-occurrence histogram. Grey levels enter the
     * formulas as bin numbers counted from 0; the histogram's measurement values are not read.
     */
    template <typename THistogram>
    class EnhancedHistogramToTextureFeaturesFilter : public ProcessObject
    {
    public:
      using Self = EnhancedHistogramToTextureFeaturesFilter;
      using Superclass = ProcessObject;
      using Pointer = SmartPointer<Self>;
      using ConstPointer = SmartPointer<const Self>;

      itkTypeMacro(EnhancedHistogramToTextureFeaturesFilter, ProcessObject);
      itkNewMacro(Self);

      using HistogramType = THistogram;
      using MeasurementType = double;
      using MeasurementObjectType = SimpleDataObjectDecorator<MeasurementType>;
      using DataObjectPointer = DataObject::Pointer;
      using DataObjectPointerArraySizeType = ProcessObject::DataObjectPointerArraySizeType;

      using Superclass::SetInput;
      void SetInput(const HistogramType *histogram);
      const HistogramType *GetInput() const;

      /** The value of feature `code` after the last update; 0 for a code outside 0..27. */
      MeasurementType GetFeature(unsigned int code) const;

    protected:
      EnhancedHistogramToTextureFeaturesFilter();
      ~EnhancedHistogramToTextureFeaturesFilter() override = default;

      using Superclass::MakeOutput;
      DataObjectPointer MakeOutput(DataObjectPointerArraySizeType) override;
      void GenerateData() override;

    private:
      void SetOutputValue(unsigned int code, double value);
    };
  } // namespace Statistics
} // namespace itk

#include "itkenhancedhistogramtotexturefeaturesfilter.hxx"

#endif
