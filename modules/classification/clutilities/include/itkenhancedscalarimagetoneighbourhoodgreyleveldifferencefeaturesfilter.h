#ifndef itkenhancedscalarimagetoneighbourhoodgreyleveldifferencefeaturesfilter_h
#define itkenhancedscalarimagetoneighbourhoodgreyleveldifferencefeaturesfilter_h

#include <itkDataObjectDecorator.h>
#include <itkProcessObject.h>
#include <itkVectorContainer.h>

#include <vector>

#include "itkenhancedhistogramtoneighbourhoodgreyleveldifferencefeaturesfilter.h"
#include "itkenhancedscalarimagetoneighbourhoodgreyleveldifferencematrixfilter.h"

namespace itk
{
  namespace Statistics
  {
    /**
     * Neighbourhood grey-level difference features of an image inside a mask. Owns one matrix
     * filter, to which it forwards image, mask, grey-level range and bin count. A run hands every
     * offset, each joined by its opposite, to the matrix filter at once (the default half
     * neighbourhood thus becomes the full 8 or 26 neighbours), computes one matrix and from it one
     * value per requested code (0 Coarseness, 1 Contrast, 2 Busyness, 3 Complexity, 4 Strength, any
     * other code 0.0) into `FeatureMeans`; `FeatureStandardDeviations` stays empty. With
     * `FastCalculations` on only the first offset is used, without its opposite, and every
     * deviation is 0.0. An update without offsets or requested codes throws.
     */
    template <typename TImageType, typename THistogramFrequencyContainer = DenseFrequencyContainer2>
    class EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceFeaturesFilter : public ProcessObject
    {
    public:
      ITK_DISALLOW_COPY_AND_ASSIGN(EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceFeaturesFilter);

      using Self = EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceFeaturesFilter;
      using Superclass = ProcessObject;
      using Pointer = SmartPointer<Self>;
      using ConstPointer = SmartPointer<const Self>;

      itkTypeMacro(EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceFeaturesFilter, ProcessObject);
      itkNewMacro(Self);

      using ImageType = TImageType;
      using PixelType = typename ImageType::PixelType;
      using OffsetType = typename ImageType::OffsetType;
      using MatrixFilterType =
        EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceMatrixFilter<ImageType, THistogramFrequencyContainer>;
      using HistogramType = typename MatrixFilterType::HistogramType;
      using HistogramFeaturesFilterType = EnhancedHistogramToNeighbourhoodGreyLevelDifferenceFeaturesFilter<HistogramType>;
      using OffsetVector = VectorContainer<unsigned char, OffsetType>;
      using OffsetVectorPointer = typename OffsetVector::Pointer;
      using FeatureNameVector = VectorContainer<unsigned char, short>;
      using FeatureNameVectorPointer = typename FeatureNameVector::Pointer;
      using FeatureValueVector = VectorContainer<unsigned char, double>;
      using FeatureValueVectorPointer = typename FeatureValueVector::Pointer;
      using FeatureValueVectorDataObjectType = DataObjectDecorator<FeatureValueVector>;

      static constexpr unsigned int ImageDimension = TImageType::ImageDimension;

      /** The image, input 0 of this filter and of the matrix filter. */
      void SetInput(const ImageType *image);
      /** The mask, input 1 of this filter and of the matrix filter. */
      void SetMaskImage(const ImageType *mask);

      /** Forwarded to the matrix filter; this filter is marked modified in any case. */
      void SetNumberOfBinsPerAxis(unsigned int bins);
      void SetPixelValueMinMax(PixelType min, PixelType max);
      void SetDistanceValueMinMax(double min, double max);

      /** The containers are shared with the caller, not copied. */
      void SetRequestedFeatures(FeatureNameVector *features);
      itkGetModifiableObjectMacro(RequestedFeatures, FeatureNameVector);
      void SetOffsets(OffsetVector *offsets);
      itkGetModifiableObjectMacro(Offsets, OffsetVector);

      itkGetConstMacro(FastCalculations, bool);
      itkSetMacro(FastCalculations, bool);
      itkBooleanMacro(FastCalculations);

      /** One value per requested code, in the requested order; the same containers for the filter's
       *  whole life, refilled by every run. */
      itkGetModifiableObjectMacro(FeatureMeans, FeatureValueVector);
      itkGetModifiableObjectMacro(FeatureStandardDeviations, FeatureValueVector);

      /** The matrix filter this filter drives. */
      MatrixFilterType *GetMatrixGenerator() { return m_MatrixGenerator; }

    protected:
      EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceFeaturesFilter();
      ~EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceFeaturesFilter() override = default;
      void PrintSelf(std::ostream &os, Indent indent) const override;

      using DataObjectPointerArraySizeType = ProcessObject::DataObjectPointerArraySizeType;
      using Superclass::MakeOutput;
      DataObjectPointer MakeOutput(DataObjectPointerArraySizeType) override;
      void GenerateData() override;

    private:
      void FullCompute();
      void FastCompute();
      /** Runs the matrix filter and returns the value of each requested code. */
      std::vector<double> ComputeRequestedFeatures();
      void SetOutputs();

      typename MatrixFilterType::Pointer m_MatrixGenerator;
      FeatureValueVectorPointer m_FeatureMeans;
      FeatureValueVectorPointer m_FeatureStandardDeviations;
      FeatureNameVectorPointer m_RequestedFeatures;
      OffsetVectorPointer m_Offsets;
      bool m_FastCalculations = false;
    };
  } // namespace Statistics
} // namespace itk

#ifndef ITK_MANUAL_INSTANTIATION
#  include "itkenhancedscalarimagetoneighbourhoodgreyleveldifferencefeaturesfilter.hxx"
#endif

#endif
