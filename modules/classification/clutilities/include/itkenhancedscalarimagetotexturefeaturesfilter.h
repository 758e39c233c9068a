#ifndef ITKENHANCEDSCALARIMAGETOTEXTUREFEATURESFILTER_H
#define ITKENHANCEDSCALARIMAGETOTEXTUREFEATURESFILTER_H

#include <itkDataObjectDecorator.h>
#include <itkDenseFrequencyContainer2.h>
#include <itkProcessObject.h>
#include <itkScalarImageToCooccurrenceMatrixFilter.h>
#include <itkVectorContainer.h>

#include "itkenhancedhistogramtotexturefeaturesfilter.h"

namespace itk
{
  namespace Statistics
  {
    /**
     * Texture features of a scalar image inside an optional mask: one co-occurrence histogram per
     * offset, the requested features of each, and per feature their mean and population standard
     * deviation over the offsets. With fast calculations on, only the first offset is used.
     */
    template <typename TImage, typename THistogramFrequencyContainer = DenseFrequencyContainer2>
    class EnhancedScalarImageToTextureFeaturesFilter : public ProcessObject
    {
    public:
      using Self = EnhancedScalarImageToTextureFeaturesFilter;
      using Superclass = ProcessObject;
      using Pointer = SmartPointer<Self>;
      using ConstPointer = SmartPointer<const Self>;

      itkTypeMacro(EnhancedScalarImageToTextureFeaturesFilter, ProcessObject);
      itkNewMacro(Self);

      using ImageType = TImage;
      using PixelType = typename ImageType::PixelType;
      using OffsetType = typename ImageType::OffsetType;
      using OffsetVector = VectorContainer<unsigned char, OffsetType>;
      using OffsetVectorPointer = typename OffsetVector::Pointer;
      using OffsetVectorConstPointer = typename OffsetVector::ConstPointer;

      using CooccurrenceMatrixFilterType = ScalarImageToCooccurrenceMatrixFilter<ImageType, THistogramFrequencyContainer>;
      using HistogramType = typename CooccurrenceMatrixFilterType::HistogramType;
      using TextureFeaturesFilterType = EnhancedHistogramToTextureFeaturesFilter<HistogramType>;

      using FeatureNameVector = VectorContainer<unsigned char, short>;
      using FeatureNameVectorPointer = typename FeatureNameVector::Pointer;
      using FeatureNameVectorConstPointer = typename FeatureNameVector::ConstPointer;
      using FeatureValueVector = VectorContainer<unsigned char, double>;
      using FeatureValueVectorPointer = typename FeatureValueVector::Pointer;
      using FeatureValueVectorDataObjectType = DataObjectDecorator<FeatureValueVector>;

      using DataObjectPointer = DataObject::Pointer;
      using DataObjectPointerArraySizeType = ProcessObject::DataObjectPointerArraySizeType;

      using Superclass::SetInput;
      void SetInput(const ImageType *image);
      /** Only pairs whose two voxels carry the value 1 in the mask are counted. */
      void SetMaskImage(const ImageType *mask);
      /** Only pairs whose two values lie in [min, max] are counted; the histogram axes span min to max + 1.
       *  Throws itk::ExceptionObject for a max that is the largest int or unsigned int, whose max + 1
       *  the generator cannot form. */
      void SetPixelValueMinMax(PixelType min, PixelType max);

      virtual const FeatureValueVectorPointer &GetFeatureMeans() const { return m_FeatureMeans; }
      virtual const FeatureValueVectorPointer &GetFeatureStandardDeviations() const
      {
        return m_FeatureStandardDeviations;
      }

      itkSetConstObjectMacro(RequestedFeatures, FeatureNameVector);
      itkGetConstObjectMacro(RequestedFeatures, FeatureNameVector);
      itkSetConstObjectMacro(Offsets, OffsetVector);
      itkGetConstObjectMacro(Offsets, OffsetVector);
      itkGetConstMacro(FastCalculations, bool);
      itkSetMacro(FastCalculations, bool);
      itkBooleanMacro(FastCalculations);

    protected:
      EnhancedScalarImageToTextureFeaturesFilter();
      ~EnhancedScalarImageToTextureFeaturesFilter() override = default;
      void PrintSelf(std::ostream &os, Indent indent) const override;

      using Superclass::MakeOutput;
      DataObjectPointer MakeOutput(DataObjectPointerArraySizeType) override;
      void GenerateData() override;

    private:
      void FullCompute();
      void FastCompute();
      /** Builds the histogram of one offset and computes its features. */
      void ComputeForOffset(const OffsetType &offset);
      void SetOutputs();

      typename CooccurrenceMatrixFilterType::Pointer m_MatrixGenerator;
      typename TextureFeaturesFilterType::Pointer m_FeatureCalculator;
      FeatureValueVectorPointer m_FeatureMeans;
      FeatureValueVectorPointer m_FeatureStandardDeviations;
      FeatureNameVectorConstPointer m_RequestedFeatures;
      OffsetVectorConstPointer m_Offsets;
      bool m_FastCalculations = false;
    };
  } // namespace Statistics
} // namespace itk

#include "itkenhancedscalarimagetotexturefeaturesfilter.hxx"

#endif
