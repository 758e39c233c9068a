#ifndef itkmultihistogramfilter_h
#define itkmultihistogramfilter_h

#include <itkImageToImageFilter.h>

namespace itk
{
  /** \class MultiHistogramFilter
   * \brief Local histograms: output k counts the neighbourhood positions whose value falls into bin k.
   *
   * The neighbourhood is the cube of radius Size on every axis; positions outside the image take the
   * nearest voxel's value. Bin k spans [Offset + k Delta, Offset + (k+1) Delta); bin 0 also takes
   * everything below (and NaN), the last bin everything above. With AutoRange each update derives
   * Offset and Delta from the input's minimum and maximum (NaN voxels left out). A count that does not
   * fit the output pixel type is stored as the type's maximum.
   */
  template <class TInputImage, class TOutputImage>
  class ITK_TEMPLATE_EXPORT MultiHistogramFilter : public ImageToImageFilter<TInputImage, TOutputImage>
  {
  public:
    ITK_DISALLOW_COPY_AND_MOVE(MultiHistogramFilter);

    using Self = MultiHistogramFilter;
    using Superclass = ImageToImageFilter<TInputImage, TOutputImage>;
    using Pointer = SmartPointer<Self>;
    using ConstPointer = SmartPointer<const Self>;

    using InputImageType = TInputImage;
    using OutputImageType = TOutputImage;
    using OutputImageRegionType = typename Superclass::OutputImageRegionType;
    using InputPixelType = typename TInputImage::PixelType;
    using OutputPixelType = typename TOutputImage::PixelType;

    static constexpr unsigned int ImageDimension = TInputImage::ImageDimension;
    static constexpr int DefaultBins = 11;

    itkNewMacro(Self);
    itkTypeMacro(MultiHistogramFilter, ImageToImageFilter);

    void SetDelta(double delta)
    {
      // Written as "not equal" so that a NaN on either side counts as a change.
      if (!(m_Delta == delta))
      {
        m_Delta = delta;
        this->Modified();
      }
    }
    double GetDelta() const { return m_Delta; }

    void SetOffset(double offset)
    {
      if (!(m_Offset == offset))
      {
        m_Offset = offset;
        this->Modified();
      }
    }
    double GetOffset() const { return m_Offset; }

    /** One output per bin: outputs are added or dropped so that there are exactly Bins of them. */
    void SetBins(int bins);
    int GetBins() const { return m_Bins; }

    void SetSize(int size)
    {
      if (m_Size != size)
      {
        m_Size = size;
        this->Modified();
      }
    }
    int GetSize() const { return m_Size; }

    void SetAutoRange(bool autoRange)
    {
      if (m_AutoRange != autoRange)
      {
        m_AutoRange = autoRange;
        this->Modified();
      }
    }
    bool GetAutoRange() const { return m_AutoRange; }

  protected:
    MultiHistogramFilter();
    ~MultiHistogramFilter() override = default;

    void VerifyPreconditions() ITKv5_CONST override;
    void BeforeThreadedGenerateData() override;
    void ThreadedGenerateData(const OutputImageRegionType& outputRegionForThread, ThreadIdType threadId) override;
    void PrintSelf(std::ostream& os, Indent indent) const override;

  private:
    double m_Delta = 0.6;
    double m_Offset = -3.0;
    int m_Bins = DefaultBins;
    int m_Size = 5;
    bool m_AutoRange = false;
  };
} // namespace itk

#ifndef ITK_MANUAL_INSTANTIATION
#include "itkmultihistogramfilter.hxx"
#endif

#endif
