#ifndef itkhessianmatrixeigenvalueimagefilter_h
#define itkhessianmatrixeigenvalueimagefilter_h

#include <itkImageToImageFilter.h>

#include <algorithm>

#include <string>

namespace itk
{
  /** Shared by the slice-wise eigenvalue filters (Hessian and structure tensor). */
  namespace slicewise
  {
    /** The radius of vigra's Gaussian kernel of derivative order `order` at `scale`:
     *  (int)((3 + 0.5 order) scale + 0.5), at least 1 for a scale above 0; 0 (one tap) for scale 0.
     *  vigra refuses a line that is not longer than the radius. */
    inline double GaussianKernelRadius(double scale, int order);

    /** Throws itk::ExceptionObject (from `filter`) unless both plane axes hold at least `radius` + 1
     *  voxels. */
    inline void CheckPlaneLength(const Object *filter, const Size<3> &size, double radius);

    /** For every plane of constant z: the plane of `input` (set to 0 where `mask` is 0, when a mask is
     *  given) as doubles, its tensor (xx, xy, yy) by `planeTensor(plane, tensor)` and, from it, larger
     *  eigenvalue, smaller eigenvalue and orientation angle into outputs 0, 1 and 2. The work arrays
     *  hold one plane; input, mask and outputs hold their whole largest possible region. */
    template <class TInputImage, class TMaskImage, class TOutputImage, class TPlaneTensor>
    void PlaneEigenvalues(const TInputImage *input, const TMaskImage *mask, TOutputImage *const outputs[3], TPlaneTensor planeTensor);
  } // namespace slicewise

  /** \class HessianMatrixEigenvalueImageFilter
   * \brief Eigenvalues and orientation of the in-plane Hessian of Gaussian, plane by plane.
   *
   * Every plane of constant z, set to 0 where the mask is 0, is filtered as a 2-D image with vigra's
   * Hessian of Gaussian at scale sigma (in voxels; the spacing is not used), borders reflected.
   * Output 0 holds the larger eigenvalue, output 1 the smaller, output 2 the angle 0.5 atan2(2 xy,
   * xx - yy) in [-pi/2, pi/2] (0 where xx - yy and xy are both 0). No derivative along z is taken.
   *
   * The mask is required and must have the input's size; sigma must be set (it starts as NaN) to a
   * finite value above 0, and each plane must hold more voxels along x and y than the longest
   * kernel's radius ((int)(4 sigma + 0.5): 13 voxels at sigma 3). Failures are itk::ExceptionObject.
   */
  template <class TInputImage, class TOutputImage, class TMaskImage>
  class ITK_TEMPLATE_EXPORT HessianMatrixEigenvalueImageFilter : public ImageToImageFilter<TInputImage, TOutputImage>
  {
  public:
    ITK_DISALLOW_COPY_AND_MOVE(HessianMatrixEigenvalueImageFilter);

    using Self = HessianMatrixEigenvalueImageFilter;
    using Superclass = ImageToImageFilter<TInputImage, TOutputImage>;
    using Pointer = SmartPointer<Self>;
    using ConstPointer = SmartPointer<const Self>;
    using MaskImageType = TMaskImage;

    static constexpr const char *NoMaskText = "No mask image provided; the Hessian filter needs one.";
    static constexpr const char *MaskSizeText = "The mask's size differs from the input's: mask ";
    static constexpr const char *InvalidSigmaText = "Sigma must be a finite number above 0, got ";

    itkNewMacro(Self);

    itkSetMacro(Sigma, double);
    itkGetConstMacro(Sigma, double);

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
    HessianMatrixEigenvalueImageFilter();
    ~HessianMatrixEigenvalueImageFilter() override = default;

    void GenerateInputRequestedRegion() override;
    void EnlargeOutputRequestedRegion(DataObject *output) override;
    void GenerateData() override;

  private:
    typename TMaskImage::Pointer m_ImageMask;
    double m_Sigma;
  };
} // namespace itk

#ifndef ITK_MANUAL_INSTANTIATION
#include "itkhessianmatrixeigenvalueimagefilter.hxx"
#endif

#endif
