#ifndef VEXOMRNORMLINEARSTATISTICBASEDFILTER_H
#define VEXOMRNORMLINEARSTATISTICBASEDFILTER_H

#include <cstdint>
#include <string>
#include <vector>

#include "vexoimagesource.h"

namespace vexo
{
  /** Normalizes an MR image linearly by the statistics of one region (the label-1 voxels of the
   *  mask): every voxel x becomes (x - (centre + TargetValue)) / (sigma * TargetWidth), centre chosen
   *  by CenterMode, sigma the sample deviation, in the input's own pixel type (truncated toward zero
   *  and clamped to the type for integer types). With IgnoreOutlier the histogram bounds narrow to
   *  the region's 2 % and 98 % quantiles and every input value is clamped into them first.
   *  Inputs: 0 the image (2-D or 3-D, one of the eight scalar types), 1 the mask, on the image's
   *  grid. Update() throws vexo::Exception, leaving the output zero-filled, for an unset, mis-sized
   *  or empty mask, a constant image, a TargetWidth that is not a positive number, a TargetValue
   *  that is not finite, or a scale below 0.0001. */
  class MRNormLinearStatisticBasedFilter : public ImageToImageFilter
  {
  public:
    using Self = MRNormLinearStatisticBasedFilter;
    using Superclass = ImageToImageFilter;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;

    /** The statistic of the region taken as the centre; any other 32-bit value selects the number 0. */
    enum NormalizationBase : std::int32_t
    {
      MEAN = 0,
      MODE = 1,
      MEDIAN = 2
    };

    static Pointer New();
    itk::LightObject::Pointer CreateAnother() const override;
    /** A new filter of this class with the default settings and no inputs. */
    Pointer Clone() const;
    static const char *GetStaticNameOfClass() { return "MRNormLinearStatisticBasedFilter"; }
    const char *GetNameOfClass() const override { return GetStaticNameOfClass(); }
    virtual std::vector<std::string> GetClassHierarchy() const;

    void SetMask(const Image *mask);
    const Image *GetMask() const;

    itkGetConstMacro(CenterMode, NormalizationBase);
    itkSetMacro(CenterMode, NormalizationBase);
    itkGetConstMacro(IgnoreOutlier, bool);
    itkSetMacro(IgnoreOutlier, bool);
    itkGetConstMacro(TargetValue, double);
    itkSetMacro(TargetValue, double);
    itkGetConstMacro(TargetWidth, double);
    itkSetMacro(TargetWidth, double);

  protected:
    MRNormLinearStatisticBasedFilter();
    ~MRNormLinearStatisticBasedFilter() override;

    void GenerateInputRequestedRegion() override;
    void GenerateOutputInformation() override;
    void GenerateData() override;

  private:
    NormalizationBase m_CenterMode = MEDIAN;
    bool m_IgnoreOutlier = false;
    double m_TargetValue = 0.0;
    double m_TargetWidth = 1.0;
  };
} // namespace vexo

#endif
