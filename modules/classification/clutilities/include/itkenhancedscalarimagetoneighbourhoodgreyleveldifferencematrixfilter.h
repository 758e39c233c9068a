#ifndef itkenhancedscalarimagetoneighbourhoodgreyleveldifferencematrixfilter_h
#define itkenhancedscalarimagetoneighbourhoodgreyleveldifferencematrixfilter_h

#include <itkArray.h>
#include <itkDenseFrequencyContainer2.h>
#include <itkHistogram.h>
#include <itkImage.h>
#include <itkNumericTraits.h>
#include <itkProcessObject.h>
#include <itkVectorContainer.h>

#include <cstdint>
#include <vector>

namespace itk
{
  namespace Statistics
  {
    /**
     * Neighbourhood grey-level difference matrix of a scalar image inside a mask: output 0 is a
     * one-axis histogram of `NumberOfBinsPerAxis` equal bins from `Min` to `Max` counting the voxels
     * whose neighbours at every offset lie inside the image's requested region and inside the mask,
     * the voxel itself inside too; `GetDifferenceSums()` holds per bin the sum over those voxels of
     * |mean of the neighbours - own value|. A voxel is inside where its mask value converted to
     * unsigned short is not 0 (for float and double masks: where it is not NaN and its magnitude is
     * at least 1) and its own value is not NaN. Integer neighbours are summed exactly and their mean
     * truncated toward zero; float sums are single precision. A voxel whose own value is infinite
     * or lies in no bin (below `Min`, above `Max`) is not counted, but still serves as a neighbour.
     * `MinDistance`, `MaxDistance` and `InsidePixelValue` are kept and printed only.
     */
    template <typename TImageType, typename THistogramFrequencyContainer = DenseFrequencyContainer2>
    class EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceMatrixFilter : public ProcessObject
    {
    public:
      ITK_DISALLOW_COPY_AND_ASSIGN(EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceMatrixFilter);

      using Self = EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceMatrixFilter;
      using Superclass = ProcessObject;
      using Pointer = SmartPointer<Self>;
      using ConstPointer = SmartPointer<const Self>;

      itkTypeMacro(EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceMatrixFilter, ProcessObject);
      itkNewMacro(Self);

      using ImageType = TImageType;
      using PixelType = typename ImageType::PixelType;
      using IndexType = typename ImageType::IndexType;
      using RegionType = typename ImageType::RegionType;
      using OffsetType = typename ImageType::OffsetType;
      using OffsetVector = VectorContainer<unsigned char, OffsetType>;
      using OffsetVectorPointer = typename OffsetVector::Pointer;

      using MeasurementType = double;
      using RealType = double;
      using HistogramType = Histogram<MeasurementType, THistogramFrequencyContainer>;
      using MeasurementVectorType = typename HistogramType::MeasurementVectorType;

      static constexpr unsigned int ImageDimension = TImageType::ImageDimension;
      static constexpr unsigned int DefaultBinsPerAxis = 256;

      /** The container is shared with the caller. */
      void SetOffsets(OffsetVector *offsets);
      itkGetModifiableObjectMacro(Offsets, OffsetVector);
      /** Installs a new container with each offset followed by its counterpart whose last non-zero
       *  component is positive (an offset before the centre is followed by its mirror image, one
       *  after it and the zero offset appear twice), and logs the new count at level 1. */
      void AddOffsets(std::vector<OffsetType> offsets);
      /** Installs a new container holding `offset` alone and logs the count at level 1. */
      void SetOffset(OffsetType offset);

      itkSetMacro(NumberOfBinsPerAxis, std::uint32_t);
      itkGetConstMacro(NumberOfBinsPerAxis, std::uint32_t);

      void SetPixelValueMinMax(PixelType min, PixelType max);
      itkGetConstMacro(Min, PixelType);
      itkGetConstMacro(Max, PixelType);

      void SetDistanceValueMinMax(RealType min, RealType max);
      itkGetConstMacro(MinDistance, RealType);
      itkGetConstMacro(MaxDistance, RealType);

      void SetInsidePixelValue(PixelType value);
      itkGetConstMacro(InsidePixelValue, PixelType);

      using Superclass::SetInput;
      void SetInput(const ImageType *image);
      const ImageType *GetInput() const;
      void SetMaskImage(const ImageType *mask);
      const ImageType *GetMaskImage() const;

      const HistogramType *GetOutput() const;
      /** One sum per bin of the last run, entry i belonging to bin i. Valid until the next run. */
      const std::vector<double> &GetDifferenceSums() const { return m_DifferenceSums; }

    protected:
      EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceMatrixFilter();
      ~EnhancedScalarImageToNeighbourhoodGreyLevelDifferenceMatrixFilter() override = default;
      void PrintSelf(std::ostream &os, Indent indent) const override;

      using DataObjectPointerArraySizeType = ProcessObject::DataObjectPointerArraySizeType;
      using Superclass::MakeOutput;
      DataObjectPointer MakeOutput(DataObjectPointerArraySizeType) override;
      void GenerateData() override;

    private:
      void LogOffsetCount() const;

      std::uint32_t m_NumberOfBinsPerAxis = DefaultBinsPerAxis;
      PixelType m_Min = NumericTraits<PixelType>::NonpositiveMin();
      PixelType m_Max = NumericTraits<PixelType>::max();
      RealType m_MinDistance = 0.0;
      RealType m_MaxDistance = NumericTraits<RealType>::max();
      PixelType m_InsidePixelValue = NumericTraits<PixelType>::OneValue();
      Array<double> m_LowerBound;
      Array<double> m_UpperBound;
      OffsetVectorPointer m_Offsets;
      std::vector<double> m_DifferenceSums;
    };
  } // namespace Statistics
} // namespace itk

#ifndef ITK_MANUAL_INSTANTIATION
#  include "itkenhancedscalarimagetoneighbourhoodgreyleveldifferencematrixfilter.hxx"
#endif

#endif
