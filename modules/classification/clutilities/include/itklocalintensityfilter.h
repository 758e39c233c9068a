#ifndef itklocalintensityfilter_h
#define itklocalintensityfilter_h

#include <itkArray.h>
#include <itkImage.h>
#include <itkImageToImageFilter.h>
#include <itkSimpleDataObjectDecorator.h>

#include <vector>

namespace itk
{
  /** \class LocalIntensityFilter
   * \brief Local and global intensity peak of the voxels inside a mask.
   *
   * For every voxel with a non-zero mask value the filter takes the mean intensity of all image voxels
   * whose centres lie closer than the range (a physical distance, spacing and direction included) to
   * that voxel's centre; neighbours outside the image are left out, neighbours outside the mask count.
   * From these means:
   * - output 1, LocalPeak: the mean at the brightest masked voxel, the largest such mean where several
   *   masked voxels share the brightest intensity;
   * - output 2, GlobalPeak: the largest mean over all masked voxels;
   * - output 3, LocalMaximum: the brightest masked intensity (the pixel type's lowest value when no
   *   voxel is masked).
   * NaN means (NaN intensities in a float image) take part in neither peak; a peak without any
   * non-NaN mean is NaN, as both are for an empty mask. The results do not depend on the number of
   * work units. Output 0 is the input itself, grafted: no pixel buffer is allocated.
   *
   * The update throws itk::ExceptionObject for a range that is not a finite value above 0, a missing
   * mask, or a mask whose size differs from the image's.
   */
  template <class TImage>
  class ITK_TEMPLATE_EXPORT LocalIntensityFilter : public ImageToImageFilter<TImage, TImage>
  {
  public:
    ITK_DISALLOW_COPY_AND_MOVE(LocalIntensityFilter);

    using Self = LocalIntensityFilter;
    using Superclass = ImageToImageFilter<TImage, TImage>;
    using Pointer = SmartPointer<Self>;
    using ConstPointer = SmartPointer<const Self>;

    using ImageType = TImage;
    using PixelType = typename TImage::PixelType;
    using OutputImageRegionType = typename Superclass::OutputImageRegionType;
    using DataObjectPointerArraySizeType = typename Superclass::DataObjectPointerArraySizeType;
    static constexpr unsigned int ImageDimension = TImage::ImageDimension;

    using MaskImageType = Image<unsigned short, ImageDimension>;
    using MaskImagePointer = typename MaskImageType::Pointer;
    using DecoratedValueType = SimpleDataObjectDecorator<double>;

    itkNewMacro(Self);
    itkTypeMacro(LocalIntensityFilter, ImageToImageFilter);

    /** The mask is a plain member, not a pipeline input: setting it does not mark the filter modified. */
    void SetMask(MaskImagePointer mask) { m_Mask = mask; }
    const MaskImageType *GetMask() const { return m_Mask.GetPointer(); }

    /** Stores any value; a NaN always counts as a change. The update rejects a range that is not a
     *  finite value above 0. */
    virtual void SetRange(double range)
    {
      if (m_Range != range)
      {
        m_Range = range;
        this->Modified();
      }
    }
    virtual double GetRange() { return m_Range; }
    virtual double GetRange() const { return m_Range; }

    double GetLocalPeak() const { return GetValue(1); }
    double GetGlobalPeak() const { return GetValue(2); }
    double GetLocalMaximum() const { return GetValue(3); }

    using Superclass::MakeOutput;
    /** Index 1 to 6: a decorated double; any other index: an image. */
    DataObject::Pointer MakeOutput(DataObjectPointerArraySizeType index) override;

  protected:
    LocalIntensityFilter();
    ~LocalIntensityFilter() override = default;

    void PrintSelf(std::ostream &os, Indent indent) const override;
    void VerifyPreconditions() ITKv5_CONST override;
    void VerifyInputInformation() ITKv5_CONST override;
    void EnlargeOutputRequestedRegion(DataObject *output) override;
    void GenerateInputRequestedRegion() override;
    void AllocateOutputs() override;
    void BeforeThreadedGenerateData() override;
    void ThreadedGenerateData(const OutputImageRegionType &region, ThreadIdType threadId) override;
    void AfterThreadedGenerateData() override;
    /** Slabs along the slowest axis with about the same number of masked voxels each, so that the
     *  work units finish together whatever the mask's shape. */
    unsigned int SplitRequestedRegion(unsigned int i, unsigned int pieces, OutputImageRegionType &splitRegion) override;

  private:
    /** Consecutive in-range positions along the first axis: one piece of a neighbourhood row. */
    struct Run
    {
      OffsetValueType bufferOffset = 0;   // of the first position, relative to the centre
      OffsetValueType first = 0;          // offset of the first position along axis 0
      OffsetValueType length = 0;
      OffsetValueType row[ImageDimension] = {}; // offsets along the other axes (row[0] unused)
    };

    double GetValue(unsigned int index) const
    {
      return static_cast<const DecoratedValueType *>(this->ProcessObject::GetOutput(index))->Get();
    }

    /** The work before each slice along the axis that the pieces split: its masked voxels, and a
     *  little for the mask test of every voxel. */
    void MeasureWorkPerSlice();
    /** The runs of in-range positions, their count and their extent along each axis. */
    void BuildNeighbourhood();
    /** Sum and count of the in-range voxels around `index` that lie inside the image. */
    void SumClipped(const PixelType *centre, const OffsetValueType *index, double &sum, double &count) const;

    Array<double> m_ThreadLocalMaximum;
    Array<double> m_ThreadLocalPeak;
    Array<double> m_ThreadGlobalPeak;
    MaskImagePointer m_Mask;
    double m_Range = 0.0;

    // The neighbourhood, built once per update: its runs in position order (axis 0 fastest), the
    // number of positions in range, and the smallest and largest offset of those per axis.
    std::vector<Run> m_Runs;
    double m_InRangeCount = 0.0;
    OffsetValueType m_LowestOffset[ImageDimension];
    OffsetValueType m_HighestOffset[ImageDimension];

    // The axis that the pieces split, and the work before each of its slices.
    unsigned int m_SplitAxis = 0;
    std::vector<double> m_WorkBefore;
  };
} // namespace itk

#ifndef ITK_MANUAL_INSTANTIATION
#include "itklocalintensityfilter.hxx"
#endif

#endif
