#ifndef VEXOGIFFIRSTORDERNUMERICSTATISTICS_H
#define VEXOGIFFIRSTORDERNUMERICSTATISTICS_H

#include "vexoabstractglobalimagefeature.h"
#include "vexofeaturevaluelist.h"
#include "vexointensityquantifier.h"

#include <itkImage.h>

#include <optional>
#include <string>
#include <vector>

#include "vexocoreimage.h"

namespace vexo
{
  /** What the numeric first-order class hands to its computation. The computation reads only the
   *  quantifier and the prefix; the range and bin count are kept for the record. */
  struct FirstOrderNumericStatisticsSettings
  {
    IntensityQuantifier::Pointer quantifier;
    double minimumIntensity = 0.0;
    double maximumIntensity = 0.0;
    unsigned int bins = 0;
    std::string prefix;
    /** The intensity range of the whole image, when the image handed over is only the mask's
     *  region (the feature class takes it from the region step); without it the computation finds
     *  the range of the image it is given. */
    std::optional<ImageIntensityRange> wholeImageRange;
  };

  /** Text of the error raised when no initialised quantifier is given. */
  constexpr const char *FirstOrderNumericQuantifierText =
    "First-order numeric statistics: the quantifier must be initialised with at least one bin";

  /** Text of the error raised when the mask does not cover the image voxel for voxel. */
  constexpr const char *FirstOrderNumericMaskSizeText =
    "First-order numeric statistics: the mask must have the image's size; mask size ";

  /** Appends the 50 numeric first-order statistics of the voxels of `image` whose mask value is
   *  not zero to `features`, each named `settings.prefix` followed by its name. Histogram values
   *  (median, percentiles, mode, entropy, uniformity) use the bins of `settings.quantifier`.
   *  Throws vexo::Exception, with `features` unchanged, when the mask's size differs from the
   *  image's or the quantifier is missing or has no bin. Instances exist for char, unsigned char, short, unsigned short, int, unsigned int,
   *  float and double in 2-D and 3-D. */
  template <typename TPixel, unsigned int VDimension>
  void CalculateFirstOrderNumericStatistics(const itk::Image<TPixel, VDimension> *image,
                                            Image::Pointer mask,
                                            FeatureValueList &features,
                                            FirstOrderNumericStatisticsSettings settings);

  /** Texts of the class's progress log lines; the same as those of the first-order class. */
  constexpr const char *FirstOrderNumericStartText = "Start calculating first order features ....";
  constexpr const char *FirstOrderNumericFinishedText = "Finished calculating first order features....";

  /**
   * Fifty first-order intensity statistics of the voxels inside a mask, from the voxels themselves
   * and from the quantifier's histogram. The class prepares the quantifier and the settings and
   * leaves the statistics to CalculateFirstOrderNumericStatistics.
   *
   * Region step: reach 0 (only mask voxels are read); whole-image value: the image's intensity
   * range behind "Covered image intensity range".
   */
  class GIFFirstOrderNumericStatistics : public AbstractGlobalImageFeature
  {
  public:
    using Self = GIFFirstOrderNumericStatistics;
    using Superclass = AbstractGlobalImageFeature;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;

    itkFactorylessNewMacro(Self);
    itkCloneMacro(Self);

    static const char *GetStaticNameOfClass() { return "GIFFirstOrderNumericStatistics"; }
    const char *GetNameOfClass() const override { return GetStaticNameOfClass(); }

    GIFFirstOrderNumericStatistics();
    GIFFirstOrderNumericStatistics(const GIFFirstOrderNumericStatistics &other);
    GIFFirstOrderNumericStatistics(GIFFirstOrderNumericStatistics &&other);
    ~GIFFirstOrderNumericStatistics() override;

    std::vector<std::string> GetClassHierarchy() const override;

    FeatureValueList CalculateFeatures(const Image::Pointer &image, const Image::Pointer &mask) override;
    /** Runs when the long name is a key of the parameters, whatever its value; computes within `maskNoNAN`. */
    void CalculateFeaturesUsingParameters(const Image::Pointer &feature,
                                          const Image::Pointer &mask,
                                          const Image::Pointer &maskNoNAN,
                                          FeatureValueList &featureList) override;
    /** Empty: the names are those the computation produces. */
    std::vector<std::string> GetFeatureNames() override;
    std::string GetCurrentFeatureEncoding() override;
    void AddArguments(vexoCommandLineParser &parser) override;

  private:
    /** The statistics with the quantifier as it was last initialised. */
    FeatureValueList CalculateWithQuantifier(const FeatureRegion &region);
  };
} // namespace vexo

#endif
