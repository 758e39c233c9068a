#ifndef VEXOMRNORMTWOREGIONSBASEDFILTER_H
#define VEXOMRNORMTWOREGIONSBASEDFILTER_H

#include <cstdint>
#include <string>
#include <vector>

#include "vexoimagesource.h"

namespace vexo
{
  /** Normalizes an MR image by two reference regions: the statistic chosen for each region (Area1 of
   *  the label-1 voxels of mask 1, Area2 of mask 2) is taken, and every voxel x becomes
   *  (x - low) / (high - low), where low and high are the smaller and the larger region value, in the
   *  input's own pixel type (truncated toward zero and clamped to the type for integer types).
   *  Inputs: 0 the image (2-D or 3-D, one of the eight scalar types), 1 and 2 the masks, on the
   *  image's grid. Update() throws vexo::Exception, leaving the output zero-filled, for an unset,
   *  mis-sized or empty mask, a constant image, or region values less than 0.0001 apart. */
  class MRNormTwoRegionsBasedFilter : public ImageToImageFilter
  {
  public:
    using Self = MRNormTwoRegionsBasedFilter;
    using Superclass = ImageToImageFilter;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;

    /** The statistic of a region; any other 32-bit value selects the number 0. */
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
    static const char *GetStaticNameOfClass() { return "MRNormTwoRegionsBasedFilter"; }
    const char *GetNameOfClass() const override { return GetStaticNameOfClass(); }
    virtual std::vector<std::string> GetClassHierarchy() const;

    void SetMask1(const Image *mask);
    void SetMask2(const Image *mask);
    const Image *GetMask1() const;
    const Image *GetMask2() const;

    itkGetConstMacro(Area1, NormalizationBase);
    itkGetConstMacro(Area2, NormalizationBase);
    itkSetMacro(Area1, NormalizationBase);
    itkSetMacro(Area2, NormalizationBase);

  protected:
    MRNormTwoRegionsBasedFilter();
    ~MRNormTwoRegionsBasedFilter() override;

    void GenerateInputRequestedRegion() override;
    void GenerateOutputInformation() override;
    void GenerateData() override;

  private:
    NormalizationBase m_Area1 = MEDIAN;
    NormalizationBase m_Area2 = MEDIAN;
  };
} // namespace vexo

#endif
