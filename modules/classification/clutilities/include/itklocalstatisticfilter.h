#ifndef itklocalstatisticfilter_h
#define itklocalstatisticfilter_h

#include <itkImageToImageFilter.h>

namespace itk
{
  /** \class LocalStatisticFilter
   * \brief Minimum, maximum, mean, standard deviation and range of a square in-plane neighbourhood.
   *
   * For every voxel the (2 Size + 1)^2 positions of the square around it in the plane of the first two
   * axes (radius 0 along the third) are read; positions outside the image take the nearest voxel's value.
   * Outputs 0..4 hold minimum, maximum, mean, population standard deviation and range, in the output
   * pixel type (integer types store the statistic truncated toward zero).
   */
  template <class TInputImage, class TOutputImage>
  class ITK_TEMPLATE_EXPORT LocalStatisticFilter : public ImageToImageFilter<TInputImage, TOutputImage>
  {
  public:
    ITK_DISALLOW_COPY_AND_MOVE(LocalStatisticFilter);

    using Self = LocalStatisticFilter;
    using Superclass = ImageToImageFilter<TInputImage, TOutputImage>;
    using Pointer = SmartPointer<Self>;
    using ConstPointer = SmartPointer<const Self>;

    using InputImageType = TInputImage;
    using OutputImageType = TOutputImage;
    using OutputImageRegionType = typename Superclass::OutputImageRegionType;
    using InputPixelType = typename TInputImage::PixelType;
    using OutputPixelType = typename TOutputImage::PixelType;

    static constexpr unsigned int ImageDimension = TInputImage::ImageDimension;
    static constexpr int MaximumSize = 32767;
    static constexpr int NumberOfStatistics = 5;

    itkNewMacro(Self);
    itkTypeMacro(LocalStatisticFilter, ImageToImageFilter);

    void SetSize(int size)
    {
      if (m_Size != size)
      {
        m_Size = size;
        this->Modified();
      }
    }
    int GetSize() const { return m_Size; }

  protected:
    LocalStatisticFilter();
    ~LocalStatisticFilter() override = default;

    void VerifyPreconditions() ITKv5_CONST override;
    void BeforeThreadedGenerateData() override;
    void ThreadedGenerateData(const OutputImageRegionType& outputRegionForThread, ThreadIdType threadId) override;
    void PrintSelf(std::ostream& os, Indent indent) const override;

  private:
    int m_Size = 5;
  };
} // namespace itk

#ifndef ITK_MANUAL_INSTANTIATION
#include "itklocalstatisticfilter.hxx"
#endif

#endif
