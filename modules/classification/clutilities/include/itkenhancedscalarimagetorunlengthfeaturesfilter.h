#ifndef itkenhancedscalarimagetorunlengthfeaturesfilter_h
#define itkenhancedscalarimagetorunlengthfeaturesfilter_h

#include <itkDataObjectDecorator.h>
#include <itkProcessObject.h>
#include <itkVectorContainer.h>

#include <cstdint>
#include <vector>

#include "itkenhancedhistogramtorunlengthfeaturesfilter.h"
#include "itkenhancedscalarimagetorunlengthmatrixfilter.h"

namespace itk
{
  namespace Statistics
  {
    /**
     * Run-length features of an image inside a mask: for each offset one run-length matrix and its
     * requested features, reduced to their mean and population deviation over the offsets. With
     * `CombinedFeatureCalculation` on, one matrix over all offsets gives the values (deviations 0);
     * with `FastCalculations` on, only the first offset is used and the run percentage is not
     * divided by the voxel count. Every run also yields the features of the sum of its matrices.
     */
    template <typename TImageType, typename THistogramFrequencyContainer = DenseFrequencyContainer2>
    class EnhancedScalarImageToRunLengthFeaturesFilter : public ProcessObject
    {
    public:
      ITK_DISALLOW_COPY_AND_ASSIGN(EnhancedScalarImageToRunLengthFeaturesFilter);

      using Self = EnhancedScalarImageToRunLengthFeaturesFilter;
      using Superclass = ProcessObject;
      using Pointer = SmartPointer<Self>;
      using ConstPointer = SmartPointer<const Self>;

      itkTypeMacro(EnhancedScalarImageToRunLengthFeaturesFilter, ProcessObject);
      itkNewMacro(Self);

      using ImageType = TImageType;
      using PixelType = typename ImageType::PixelType;
      using OffsetType = typename ImageType::OffsetType;
      using RunLengthMatrixFilterType = EnhancedScalarImageToRunLengthMatrixFilter<ImageType, THistogramFrequencyContainer>;
      using HistogramType = typename RunLengthMatrixFilterType::HistogramType;
      using RunLengthFeaturesFilterType = EnhancedHistogramToRunLengthFeaturesFilter<HistogramType>;
      using OffsetVector = VectorContainer<unsigned char, OffsetType>;
      using OffsetVectorPointer = typename OffsetVector::Pointer;
      using FeatureNameVector = VectorContainer<unsigned char, short>;
      using FeatureNameVectorPointer = typename FeatureNameVector::Pointer;
      using FeatureValueVector = VectorContainer<unsigned char, double>;
      using FeatureValueVectorPointer = typename FeatureValueVector::Pointer;
      using FeatureValueVectorDataObjectType = DataObjectDecorator<FeatureValueVector>;

      static constexpr unsigned int ImageDimension = TImageType::ImageDimension;

      void SetInput(const ImageType *image);
      /** The mask; only voxels equal to the matrix filter's inside value (1) hold runs and are counted. */
      void SetMaskImage(const ImageType *mask);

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
      itkGetConstMacro(CombinedFeatureCalculation, bool);
      itkSetMacro(CombinedFeatureCalculation, bool);
      itkBooleanMacro(CombinedFeatureCalculation);

      /** One value per requested feature, in the requested order; the same containers for the
       *  filter's whole life, refilled by every run. */
      itkGetModifiableObjectMacro(FeatureMeans, FeatureValueVector);
      itkGetModifiableObjectMacro(FeatureStandardDeviations, FeatureValueVector);
      /** The requested features of the sum of the run's matrices: the one matrix over all offsets,
       *  which a per-offset run thus gives without tracing every offset a second time. */
      itkGetModifiableObjectMacro(CombinedFeatures, FeatureValueVector);

    protected:
      EnhancedScalarImageToRunLengthFeaturesFilter();
      ~EnhancedScalarImageToRunLengthFeaturesFilter() override = default;
      void PrintSelf(std::ostream &os, Indent indent) const override;

      using DataObjectPointerArraySizeType = ProcessObject::DataObjectPointerArraySizeType;
      using Superclass::MakeOutput;
      DataObjectPointer MakeOutput(DataObjectPointerArraySizeType) override;
      void GenerateData() override;

    private:
      void CheckContainers() const;
      /** Features of `matrix`, one value per requested feature. */
      std::vector<double> ComputeFeatures(const HistogramType *matrix, std::uint32_t voxelCount) const;
      std::uint32_t CountMaskVoxels() const;

      typename RunLengthMatrixFilterType::Pointer m_MatrixGenerator;
      FeatureValueVectorPointer m_FeatureMeans;
      FeatureValueVectorPointer m_FeatureStandardDeviations;
      FeatureValueVectorPointer m_CombinedFeatures;
      FeatureNameVectorPointer m_RequestedFeatures;
      OffsetVectorPointer m_Offsets;
      bool m_FastCalculations = false;
      bool m_CombinedFeatureCalculation = false;
    };
  } // namespace Statistics
} // namespace itk

#ifndef ITK_MANUAL_INSTANTIATION
#  include "itkenhancedscalarimagetorunlengthfeaturesfilter.hxx"
#endif

#endif
