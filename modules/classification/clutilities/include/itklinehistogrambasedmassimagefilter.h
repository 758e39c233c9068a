#ifndef itklinehistogrambasedmassimagefilter_h
#define itklinehistogrambasedmassimagefilter_h

#include <itkImage.h>
#include <itkImageToImageFilter.h>

#include <algorithm>

#include <vnl/vnl_vector.h>

namespace itk
{
  /** \class LineHistogramBasedMassImageFilter
   * \brief The mean intensity along straight lines from an object's centre of mass to its contour.
   *
   * The object is the mask's non-zero voxels; its contour is the border (full connectivity) of those
   * that lie on no face of the image. For each contour voxel c, taken from the last to the first in
   * scan order, a line walks from the voxel nearest to the centre (each continuous index rounded
   * half up) towards c's world point in steps of 0.1 world units, visiting each voxel it enters; it
   * ends at c, or with c once the walk has gone one step beyond c's distance or would leave the
   * image. Every visited voxel gets the sum of the input over the visited voxels divided by the
   * walk's length t (one step beyond the last point used; 0.1 when no step was taken, also where c's
   * point is the centre). A later line overwrites an earlier one; voxels no line reaches hold 0.
   *
   * The lines are drawn on one thread, so the result does not depend on the number of threads. The
   * contour is made anew at every update, so it always follows the mask. Mask and input must have the
   * same size. Errors are itk::ExceptionObject: no mask ("No binary mask image provided."), no
   * contour, a mask of another size, and an empty mask ("Center of mass is corrupt.").
   */
  template <class TInputImage, class TOutputImage, class TMaskImage>
  class ITK_TEMPLATE_EXPORT LineHistogramBasedMassImageFilter : public ImageToImageFilter<TInputImage, TOutputImage>
  {
  public:
    ITK_DISALLOW_COPY_AND_MOVE(LineHistogramBasedMassImageFilter);

    using Self = LineHistogramBasedMassImageFilter;
    using Superclass = ImageToImageFilter<TInputImage, TOutputImage>;
    using Pointer = SmartPointer<Self>;
    using ConstPointer = SmartPointer<const Self>;
    using MaskImageType = TMaskImage;
    using ContourImageType = Image<short, 3>;

    static constexpr const char *NoMaskText = "No binary mask image provided.";
    static constexpr const char *NoContourText = "No binary contour image provided.";
    static constexpr const char *CorruptCentreText = "Center of mass is corrupt.";
    static constexpr const char *MaskSizeText = "The mask's size differs from the input's: mask ";
    /** The walk's step, in world units. */
    static constexpr double StepLength = 0.1;

    itkNewMacro(Self);

    void SetImageMask(TMaskImage *mask)
    {
      if (m_BinaryMask != mask)
      {
        m_BinaryMask = mask;
        this->Modified();
      }
    }

    /** The world coordinates of the centre of mass of the last update (empty before one). */
    const vnl_vector<double> &GetCenterOfMass() const { return m_CenterOfMass; }

    /** Also the mask's time: a changed mask (Modified()) makes the next update run again. */
    ModifiedTimeType GetMTime() const override
    {
      const ModifiedTimeType own = Superclass::GetMTime();
      return m_BinaryMask.IsNotNull() ? std::max(own, m_BinaryMask->GetMTime()) : own;
    }

  protected:
    LineHistogramBasedMassImageFilter() = default;
    ~LineHistogramBasedMassImageFilter() override = default;

    void GenerateInputRequestedRegion() override;
    void EnlargeOutputRequestedRegion(DataObject *output) override;
    void GenerateData() override;

  private:
    void MakeContour();
    void ComputeCenterOfMass();

    typename TMaskImage::Pointer m_BinaryMask;
    ContourImageType::Pointer m_BinaryContour;
    vnl_vector<double> m_CenterOfMass;
  };
} // namespace itk

#ifndef ITK_MANUAL_INSTANTIATION
#include "itklinehistogrambasedmassimagefilter.hxx"
#endif

#endif
