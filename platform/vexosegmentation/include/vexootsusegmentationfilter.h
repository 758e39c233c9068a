#ifndef VEXOOTSUSEGMENTATIONFILTER_H
#define VEXOOTSUSEGMENTATIONFILTER_H

#include "vexoimagesource.h"

namespace vexo
{
  /** Texts of the filter's errors, followed by the value set. */
  constexpr const char *OtsuThresholdCountText =
    "OtsuSegmentationFilter: the number of thresholds must lie in 1..255 (unsigned char labels), not ";
  constexpr const char *OtsuBinCountText = "OtsuSegmentationFilter: the number of histogram bins must be at least 1, not ";

  /** Splits the intensities of its input image (2-D or 3-D, one of the eight scalar pixel types)
   *  into NumberOfThresholds + 1 classes with ITK's multiple-threshold Otsu filter over a histogram
   *  of NumberOfBins bins. The output is an unsigned char image on the input's grid whose voxels
   *  hold the class label, the darkest class 0. ValleyEmphasis weights the thresholds towards
   *  histogram valleys (off by default). */
  class OtsuSegmentationFilter : public ImageToImageFilter
  {
  public:
    using Self = OtsuSegmentationFilter;
    using Superclass = ImageToImageFilter;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;
    itkNewMacro(Self);
    itkTypeMacro(OtsuSegmentationFilter, ImageToImageFilter);
    static const char *GetStaticNameOfClass() { return "OtsuSegmentationFilter"; }

    itkSetMacro(NumberOfThresholds, unsigned int);
    itkGetConstMacro(NumberOfThresholds, unsigned int);
    itkSetMacro(ValleyEmphasis, bool);
    itkGetConstMacro(ValleyEmphasis, bool);
    itkSetMacro(NumberOfBins, unsigned int);
    itkGetConstMacro(NumberOfBins, unsigned int);

  protected:
    OtsuSegmentationFilter() = default;
    ~OtsuSegmentationFilter() override = default;

    /** The output's grid and type are known once the input is classified. */
    void GenerateOutputInformation() override {}
    void GenerateData() override;

  private:
    unsigned int m_NumberOfThresholds = 1;
    bool m_ValleyEmphasis = false;
    unsigned int m_NumberOfBins = 128;
  };
} // namespace vexo

#endif
