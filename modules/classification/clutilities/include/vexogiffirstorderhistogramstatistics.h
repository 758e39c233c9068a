#ifndef VEXOGIFFIRSTORDERHISTOGRAMSTATISTICS_H
#define VEXOGIFFIRSTORDERHISTOGRAMSTATISTICS_H

#include "vexoabstractglobalimagefeature.h"

#include <itkImage.h>

#include <array>
#include <string>
#include <vector>

namespace vexo
{
  /** Texts of the class's progress log lines. */
  constexpr const char *FirstOrderHistogramStartText = "Start calculating first order histogram features ....";
  constexpr const char *FirstOrderHistogramFinishedText = "Finished calculating first order histogram features....";

  /** Texts of the computation's errors; each names the rule that was broken. */
  constexpr const char *FirstOrderHistogramNoMaskText = "First-order histogram: no mask given";
  constexpr const char *FirstOrderHistogramMaskSizeText =
    "First-order histogram: the mask must have the image's size; mask size ";
  constexpr const char *FirstOrderHistogramEmptyMaskText =
    "First-order histogram: the mask holds no voxel of value 1 (only voxels whose mask value is exactly 1 are counted)";
  constexpr const char *FirstOrderHistogramBinsText = "First-order histogram: the number of bins must be at least 1, got ";

  /** The histogram statistics in the order in which they are appended. */
  constexpr std::size_t NumberOfFirstOrderHistogramValues = 46;
  extern const std::array<const char *, NumberOfFirstOrderHistogramValues> FirstOrderHistogramNames;

  /** What the histogram class hands to its computation, taken from the class's intensity quantifier. */
  struct FirstOrderHistogramSettings
  {
    double minimum = 0.0;
    double maximum = 0.0;
    int bins = 0;
    std::string prefix;
  };

  /**
   * Appends the 46 statistics of the histogram of the voxels of `image` whose `mask` value (as
   * unsigned short) is exactly 1 to `featureList`, each named `settings.prefix` followed by its
   * name. The histogram has `settings.bins` equal bins from `settings.minimum` to
   * `settings.maximum`; a voxel outside that range or NaN counts in the voxel count N (and, unless
   * NaN, in the exact minimum and maximum) but in no bin. Each statistic is given once on the bin
   * values and once on the bin positions. Throws vexo::Exception, with `featureList` unchanged, for
   * a missing mask, a mask of another size, fewer than one bin or a mask without a voxel of value 1.
   */
  template <typename TPixel, unsigned int VDimension>
  void CalculateFirstOrderHistogramFeatures(const itk::Image<TPixel, VDimension> *image,
                                            Image::Pointer mask,
                                            FeatureValueList &featureList,
                                            FirstOrderHistogramSettings settings);

  /** First-order statistics of the intensity histogram of the voxels of value 1 in the mask, each on
   *  bin values and on bin positions (46 values); range and bins come from the quantifier. */
  class GIFFirstOrderHistogramStatistics : public AbstractGlobalImageFeature
  {
  public:
    using Self = GIFFirstOrderHistogramStatistics;
    using Superclass = AbstractGlobalImageFeature;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;

    itkFactorylessNewMacro(Self);
    itkCloneMacro(Self);

    static const char *GetStaticNameOfClass() { return "GIFFirstOrderHistogramStatistics"; }
    const char *GetNameOfClass() const override { return GetStaticNameOfClass(); }

    GIFFirstOrderHistogramStatistics();
    GIFFirstOrderHistogramStatistics(const GIFFirstOrderHistogramStatistics &other);
    GIFFirstOrderHistogramStatistics(GIFFirstOrderHistogramStatistics &&other);
    ~GIFFirstOrderHistogramStatistics() override;

    std::vector<std::string> GetClassHierarchy() const override;

    FeatureValueList CalculateFeatures(const Image::Pointer &image, const Image::Pointer &mask) override;
    /** Runs when the long name is a key of the parameters, whatever its value; computes within `maskNoNAN`. */
    void CalculateFeaturesUsingParameters(const Image::Pointer &feature,
                                          const Image::Pointer &mask,
                                          const Image::Pointer &maskNoNAN,
                                          FeatureValueList &featureList) override;
    /** Empty: the names exist only in the results. */
    std::vector<std::string> GetFeatureNames() override;
    std::string GetCurrentFeatureEncoding() override;
    void AddArguments(vexoCommandLineParser &parser) override;

  private:
    /** The statistics with the quantifier as it was last initialised. */
    FeatureValueList CalculateWithQuantifier(const FeatureRegion &region);
  };
} // namespace vexo

#endif
