#ifndef itkneighborhoodfunctorimagefilter_h
#define itkneighborhoodfunctorimagefilter_h

#include <itkConstNeighborhoodIterator.h>
#include <itkImage.h>
#include <itkImageToImageFilter.h>

#include <algorithm>
#include <itkZeroFluxNeumannBoundaryCondition.h>

#include <vector>

namespace itk
{
  namespace Functor
  {
    /** \class NeighborhoodFirstOrderStatistics
     * \brief Mean, population variance, skewness, kurtosis (not reduced by 3), minimum and maximum
     * of the values of a neighbourhood.
     *
     * The variance is the mean squared deviation from the mean (never negative); skewness and
     * kurtosis are the third and fourth central moments over the deviation's third and the
     * variance's second power, 0 where that is 0 / 0 (a constant neighbourhood). */
    template <class TNeighborhoodIterator, class TOutput = double>
    class NeighborhoodFirstOrderStatistics
    {
    public:
      static constexpr const char *Name = "NeighborhoodFirstOrderStatistics";
      static constexpr unsigned int OutputCount = 6;
      using OutputType = TOutput;

      /** `values` is a scratch buffer of the neighbourhood's size; nothing is allocated here. */
      void operator()(const TNeighborhoodIterator &it, std::vector<double> &values, TOutput (&result)[OutputCount]) const;
    };
  } // namespace Functor

  /** \class NeighborhoodFunctorImageFilter
   * \brief Statistics of a box-shaped neighbourhood around every voxel under a mask, one output each.
   *
   * The neighbourhood has the half-width `radius` per axis; values beyond the image repeat the
   * nearest edge value. Voxels where the mask (a short image of the input's size; without one every
   * voxel counts) is 0 get 0 in every output. Creating the filter prints the functor's name, and
   * each work unit prints "Thread done!" when its piece is written, both on standard output. A mask
   * of another size than the input is an itk::ExceptionObject.
   */
  template <class TInputImage, class TOutputImage, class TFunctor>
  class ITK_TEMPLATE_EXPORT NeighborhoodFunctorImageFilter : public ImageToImageFilter<TInputImage, TOutputImage>
  {
  public:
    ITK_DISALLOW_COPY_AND_MOVE(NeighborhoodFunctorImageFilter);

    using Self = NeighborhoodFunctorImageFilter;
    using Superclass = ImageToImageFilter<TInputImage, TOutputImage>;
    using Pointer = SmartPointer<Self>;
    using ConstPointer = SmartPointer<const Self>;
    static constexpr unsigned int ImageDimension = TInputImage::ImageDimension;
    using MaskImageType = Image<short, ImageDimension>;
    using SizeType = Size<ImageDimension>;
    using OutputImageRegionType = typename Superclass::OutputImageRegionType;

    static constexpr const char *ThreadDoneText = "Thread done!";
    static constexpr const char *MaskSizeText = "The mask's size differs from the input's: mask ";

    itkNewMacro(Self);
    itkTypeMacro(NeighborhoodFunctorImageFilter, ImageToImageFilter);

    void SetRadius(const SizeType &radius)
    {
      if (m_Radius != radius)
      {
        m_Radius = radius;
        this->Modified();
      }
    }
    void SetRadius(SizeValueType radius)
    {
      SizeType size;
      size.Fill(radius);
      this->SetRadius(size);
    }
    const SizeType &GetRadius() const { return m_Radius; }

    void SetImageMask(MaskImageType *mask)
    {
      if (m_ImageMask != mask)
      {
        m_ImageMask = mask;
        this->Modified();
      }
    }

    /** Also the mask's time: a changed mask (Modified()) makes the next update run again. */
    ModifiedTimeType GetMTime() const override
    {
      const ModifiedTimeType own = Superclass::GetMTime();
      return m_ImageMask.IsNotNull() ? std::max(own, m_ImageMask->GetMTime()) : own;
    }

  protected:
    NeighborhoodFunctorImageFilter();
    ~NeighborhoodFunctorImageFilter() override = default;

    void GenerateInputRequestedRegion() override;
    void BeforeThreadedGenerateData() override;
    void ThreadedGenerateData(const OutputImageRegionType &region, ThreadIdType threadId) override;

  private:
    SizeType m_Radius;
    typename MaskImageType::Pointer m_ImageMask;
  };
} // namespace itk

#ifndef ITK_MANUAL_INSTANTIATION
#include "itkneighborhoodfunctorimagefilter.hxx"
#endif

#endif
