#ifndef itkenhancedscalarimagetorunlengthmatrixfilter_h
#define itkenhancedscalarimagetorunlengthmatrixfilter_h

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
     * Grey-level run-length matrix of a scalar image inside an optional mask, along a set of offsets.
     * Axis 0 of the output histogram is the grey level of a run (`NumberOfBinsPerAxis` bins from
     * `Min` to `Max`); axis 1 is the run length, one bin per length: bin j holds the runs of j + 1
     * voxels, up to the longest run the requested region can hold, so no run is ever too long for
     * the matrix. Only runs whose length minus one lies in [`MinDistance`, `MaxDistance`] are counted.
     * Every voxel's grey-level bin is found once, in double precision, and voxels join a run when
     * their bin equals the run's. The runs of all offsets are added into the same matrix.
     * The bins are kept for the next update as long as the image, the mask, the region and the
     * grey-level settings stay the same, so a run per offset finds them only once.
     */
    template <typename TImageType, typename THistogramFrequencyContainer = DenseFrequencyContainer2>
    class EnhancedScalarImageToRunLengthMatrixFilter : public ProcessObject
    {
    public:
      ITK_DISALLOW_COPY_AND_ASSIGN(EnhancedScalarImageToRunLengthMatrixFilter);

      using Self = EnhancedScalarImageToRunLengthMatrixFilter;
      using Superclass = ProcessObject;
      using Pointer = SmartPointer<Self>;
      using ConstPointer = SmartPointer<const Self>;

      itkTypeMacro(EnhancedScalarImageToRunLengthMatrixFilter, ProcessObject);
      itkNewMacro(Self);

      using ImageType = TImageType;
      using ImagePointer = typename ImageType::Pointer;
      using ConstImagePointer = typename ImageType::ConstPointer;
      using PixelType = typename ImageType::PixelType;
      using IndexType = typename ImageType::IndexType;
      using RegionType = typename ImageType::RegionType;
      using SizeType = typename ImageType::SizeType;
      using OffsetType = typename ImageType::OffsetType;
      using OffsetVector = VectorContainer<unsigned char, OffsetType>;
      using OffsetVectorPointer = typename OffsetVector::Pointer;
      using OffsetVectorConstPointer = typename OffsetVector::ConstPointer;

      using MeasurementType = double;
      using RealType = double;
      using HistogramType = Histogram<MeasurementType, THistogramFrequencyContainer>;
      using HistogramPointer = typename HistogramType::Pointer;
      using HistogramConstPointer = typename HistogramType::ConstPointer;
      using MeasurementVectorType = typename HistogramType::MeasurementVectorType;

      static constexpr unsigned int ImageDimension = TImageType::ImageDimension;
      static constexpr unsigned int DefaultBinsPerAxis = 256;

      /** The container is shared with the caller, who may change its contents before the next update. */
      void SetOffsets(OffsetVector *offsets);
      itkGetModifiableObjectMacro(Offsets, OffsetVector);

      /** Bin count of the grey-level axis. */
      itkSetMacro(NumberOfBinsPerAxis, std::uint32_t);
      itkGetConstMacro(NumberOfBinsPerAxis, std::uint32_t);

      void SetPixelValueMinMax(PixelType min, PixelType max);
      itkGetConstMacro(Min, PixelType);
      itkGetConstMacro(Max, PixelType);

      /** Range of the recorded run-length measures (a run of n voxels has measure n - 1). */
      void SetDistanceValueMinMax(RealType min, RealType max);
      itkGetConstMacro(MinDistance, RealType);
      itkGetConstMacro(MaxDistance, RealType);

      void SetInsidePixelValue(PixelType value);
      itkGetConstMacro(InsidePixelValue, PixelType);

      using Superclass::SetInput;
      void SetInput(const ImageType *image);
      const ImageType *GetInput() const;
      /** Optional: without a mask every voxel of the region is inside. */
      void SetMaskImage(const ImageType *mask);
      const ImageType *GetMaskImage() const;

      const HistogramType *GetOutput() const;

    protected:
      EnhancedScalarImageToRunLengthMatrixFilter();
      ~EnhancedScalarImageToRunLengthMatrixFilter() override = default;
      void PrintSelf(std::ostream &os, Indent indent) const override;

      using DataObjectPointerArraySizeType = ProcessObject::DataObjectPointerArraySizeType;
      using Superclass::MakeOutput;
      DataObjectPointer MakeOutput(DataObjectPointerArraySizeType) override;
      void GenerateData() override;

    private:
      std::uint32_t m_NumberOfBinsPerAxis = DefaultBinsPerAxis;
      PixelType m_Min = NumericTraits<PixelType>::NonpositiveMin();
      PixelType m_Max = NumericTraits<PixelType>::max();
      RealType m_MinDistance = 0.0;
      RealType m_MaxDistance = NumericTraits<RealType>::max();
      PixelType m_InsidePixelValue = NumericTraits<PixelType>::OneValue();
      OffsetVectorPointer m_Offsets;

      /** What the voxels' grey-level bins depend on, besides the contents of image and mask. */
      struct BinSource
      {
        const ImageType *Input = nullptr;
        const ImageType *Mask = nullptr;
        RegionType Region;
        PixelType Min{};
        PixelType Max{};
        PixelType Inside{};
        std::uint32_t Bins = 0;

        bool operator==(const BinSource &other) const
        {
          return Input == other.Input && Mask == other.Mask && Region == other.Region && Min == other.Min &&
                 Max == other.Max && Inside == other.Inside && Bins == other.Bins;
        }
      };
      /** Each voxel's grey-level bin in raster order, -1 where no run can be; found at m_BinsTime. */
      std::vector<std::int32_t> m_Bins;
      BinSource m_BinSource;
      TimeStamp m_BinsTime;
    };
  } // namespace Statistics
} // namespace itk

#ifndef ITK_MANUAL_INSTANTIATION
#  include "itkenhancedscalarimagetorunlengthmatrixfilter.hxx"
#endif

#endif
