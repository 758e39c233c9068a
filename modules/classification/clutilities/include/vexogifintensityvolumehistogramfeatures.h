#ifndef VEXOGIFINTENSITYVOLUMEHISTOGRAMFEATURES_H
#define VEXOGIFINTENSITYVOLUMEHISTOGRAMFEATURES_H

#include "vexoabstractglobalimagefeature.h"

#include <itkImage.h>

#include <array>
#include <string>
#include <vector>

namespace vexo
{
  /** Texts of the class's progress log lines. */
  constexpr const char *IntensityVolumeHistogramStartText = "Start calculating local intensity features ....";
  constexpr const char *IntensityVolumeHistogramFinishedText = "Finished calculating local intensity features....";

  /** Texts of the computation's errors. */
  constexpr const char *IntensityVolumeHistogramNoMaskText = "Intensity Volume Histogram: no mask given";
  constexpr const char *IntensityVolumeHistogramMaskSizeText =
    "Intensity Volume Histogram: the mask must have the image's size; mask size ";
  constexpr const char *IntensityVolumeHistogramBinsText =
    "Intensity Volume Histogram: the quantifier must have at least 2 bins, it has ";

  /** The seven feature names in the order they are appended, behind the class's prefix. */
  constexpr std::size_t NumberOfIntensityVolumeHistogramFeatures = 7;
  constexpr std::array<const char *, NumberOfIntensityVolumeHistogramFeatures> IntensityVolumeHistogramFeatureNames = {
    "Volume fraction at 0.10 intensity",
    "Volume fraction at 0.90 intensity",
    "Intensity at 0.10 volume",
    "Intensity at 0.90 volume",
    "Difference volume fraction at 0.10 and 0.90 intensity",
    "Difference intensity at 0.10 and 0.90 volume",
    "Area under IVH curve"};

  /** What the class hands to its per-type computation. */
  struct IntensityVolumeHistogramSettings
  {
    IntensityQuantifier::Pointer quantifier;
    std::string prefix;
  };

  /**
   * Appends the seven values of the cumulative intensity-volume histogram of `image` inside `mask`
   * (every non-zero voxel), binned by `settings.quantifier`, to `featureList`: V[i] is the fraction of
   * the masked voxels in bin i or above. The volume fractions are V[ceil(0.1 B)] and V[floor(0.9 B)];
   * the intensity at 0.10 (0.90) volume is the centre of the bin above the lowest bin whose fraction
   * exceeds 0.1 (0.9), -1 when none does; the area is the trapezoid sum of V over (B - 1). An empty
   * mask gives NaN fractions and area, -1 intensities. Throws vexo::Exception, with `featureList`
   * unchanged, for a missing mask, a mask of another size or a quantifier of fewer than 2 bins.
   */
  template <typename TPixel, unsigned int VDimension>
  void CalculateIntensityPeak(const itk::Image<TPixel, VDimension> *image,
                              Image::Pointer mask,
                              IntensityVolumeHistogramSettings settings,
                              FeatureValueList &featureList);

  /** Intensity-volume histogram features of the masked voxels, binned by the class's quantifier
   *  (1000 bins when neither a bin count nor a bin size is in force). */
  class GIFIntensityVolumeHistogramFeatures : public AbstractGlobalImageFeature
  {
  public:
    using Self = GIFIntensityVolumeHistogramFeatures;
    using Superclass = AbstractGlobalImageFeature;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;

    itkFactorylessNewMacro(Self);
    itkCloneMacro(Self);

    static const char *GetStaticNameOfClass() { return "GIFIntensityVolumeHistogramFeatures"; }
    const char *GetNameOfClass() const override { return GetStaticNameOfClass(); }

    GIFIntensityVolumeHistogramFeatures();
    GIFIntensityVolumeHistogramFeatures(const GIFIntensityVolumeHistogramFeatures &other);
    GIFIntensityVolumeHistogramFeatures(GIFIntensityVolumeHistogramFeatures &&other);
    ~GIFIntensityVolumeHistogramFeatures() override;

    std::vector<std::string> GetClassHierarchy() const override;

    FeatureValueList CalculateFeatures(const Image::Pointer &image, const Image::Pointer &mask) override;
    /** Runs when the long name is a key of the parameters, whatever its value: only then is the
     *  quantifier built from the parameters and the image read. The second mask is not used. */
    void CalculateFeaturesUsingParameters(const Image::Pointer &feature,
                                          const Image::Pointer &mask,
                                          const Image::Pointer &maskNoNAN,
                                          FeatureValueList &featureList) override;
    std::vector<std::string> GetFeatureNames() override;
    std::string GetCurrentFeatureEncoding() override;
    void AddArguments(vexoCommandLineParser &parser) override;

  private:
    /** The features with the quantifier as it was last initialised. */
    FeatureValueList CalculateWithQuantifier(const FeatureRegion &region);
  };
} // namespace vexo

#endif
