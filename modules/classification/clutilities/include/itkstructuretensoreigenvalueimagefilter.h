#ifndef itkstructuretensoreigenvalueimagefilter_h
#define itkstructuretensoreigenvalueimagefilter_h

#include <itkImageToImageFilter.h>

#include <algorithm>

namespace itk
{
  /** \class StructureTensorEigenvalueImageFilter
   * \brief Eigenvalues and orientation of the in-plane structure tensor, plane by plane.
   *
   * Every plane of constant z is filtered as a 2-D image with vigra's structure tensor: the products
   * of the Gaussian gradient at the inner scale, smoothed with a Gaussian at the outer scale (both
   * in voxels; the spacing is not used), borders reflected. Output 0 holds the larger eigenvalue,
   * output 1 the smaller, output 2 the angle 0.5 atan2(2 xy, xx - yy) in [-pi/2, pi/2] (0 where
   * xx - yy and xy are both 0). The mask is kept but not used.
   *
   * Both scales must be set (they start as NaN): the inner scale finite and above 0, the outer one
   * finite and 0 or more; each plane must hold more voxels along x and y than the longest kernel's
   * radius (10 voxels at 1.5 and 3). Failures are itk::ExceptionObject.
   */
  template <class TInputImage, class TOutputImage, class TMaskImage>
  class ITK_TEMPLATE_EXPORT StructureTensorEigenvalueImageFilter : public ImageToImageFilter<TInputImage, TOutputImage>
  {
  public:
    ITK_DISALLOW_COPY_AND_MOVE(StructureTensorEigenvalueImageFilter);

    using Self = StructureTensorEigenvalueImageFilter;
    using Superclass = ImageToImageFilter<TInputImage, TOutputImage>;
    using Pointer = SmartPointer<Self>;
    using ConstPointer = SmartPointer<const Self>;
    using MaskImageType = TMaskImage;

    static constexpr const char *InvalidInnerScaleText = "The inner scale must be a finite number above 0, got ";
    static constexpr const char *InvalidOuterScaleText = "The outer scale must be a finite number of 0 or more, got ";

    itkNewMacro(Self);

    itkSetMacro(InnerScale, double);
    itkGetConstMacro(InnerScale, double);
    itkSetMacro(OuterScale, double);
    itkGetConstMacro(OuterScale, double);

    void SetImageMask(TMaskImage *mask)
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
    StructureTensorEigenvalueImageFilter();
    ~StructureTensorEigenvalueImageFilter() override = default;

    void GenerateInputRequestedRegion() override;
    void EnlargeOutputRequestedRegion(DataObject *output) override;
    void GenerateData() override;

  private:
    typename TMaskImage::Pointer m_ImageMask;
    double m_InnerScale;
    double m_OuterScale;
  };
} // namespace itk

#ifndef ITK_MANUAL_INSTANTIATION
#include "itkstructuretensoreigenvalueimagefilter.hxx"
#endif

#endif
