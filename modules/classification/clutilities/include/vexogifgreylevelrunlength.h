#ifndef VEXOGIFGREYLEVELRUNLENGTH_H
#define VEXOGIFGREYLEVELRUNLENGTH_H

#include "vexoabstractglobalimagefeature.h"

#include <itkImage.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vexo
{
  /** Texts of the class's progress log lines. */
  constexpr const char *RunLengthStartText = "Start calculating Run-length";
  constexpr const char *RunLengthFinishedText = "Finished calculating Run-length";

  /** Texts of the computation's errors. */
  constexpr const char *RunLengthNoMaskText = "Run Length: no mask given";
  constexpr const char *RunLengthMaskSizeText = "Run Length: the mask must have the image's size; mask size ";
  constexpr const char *RunLengthDirection1In2DText =
    "Run Length: direction 1 (runs along the third axis only) needs a 3-D image; this image is 2-D";

  /** The run-length features in code order, each with its " Means", " Std." and " Comb." name. */
  constexpr std::size_t NumberOfRunLengthFeatureNames = 17;
  extern const std::array<std::array<const char *, 3>, NumberOfRunLengthFeatureNames> RunLengthFeatureNames;

  /** What the run-length class hands to its computation, taken from the class's intensity quantifier. */
  struct RunLengthSettings
  {
    std::uint32_t Direction = 0;
    double MinimumIntensity = 0.0;
    double MaximumIntensity = 0.0;
    std::int32_t Bins = 0;
    std::string FeaturePrefix;
  };

  /**
   * Appends the 51 run-length values of `image` inside `mask` (voxels of value 1) to `featureList`:
   * for each of the 17 features its mean and deviation over the offsets chosen by
   * `settings.Direction` and its value from one matrix over all offsets, each named
   * `settings.FeaturePrefix` followed by its name. Grey levels use `settings.Bins` bins (256 below 2)
   * from `settings.MinimumIntensity` to `settings.MaximumIntensity`. Throws vexo::Exception, with
   * `featureList` unchanged, for a missing mask, a mask of another size, or direction 1 on a 2-D image.
   */
  template <typename TPixel, unsigned int VDimension>
  void CalculateGreyLevelRunLengthFeatures(const itk::Image<TPixel, VDimension> *image,
                                           Image::Pointer mask,
                                           FeatureValueList &featureList,
                                           RunLengthSettings settings);

  /** Grey-level run-length texture features: 17 features, each as a mean and a deviation over the
   *  offsets and as the value of one matrix over all offsets.
   *
   *  Region step: reach 0 (a run joins mask voxels only and ends at the first voxel outside the
   *  mask); no whole-image value besides the quantifier's range when the mask is ignored. */
  class GIFGreyLevelRunLength : public AbstractGlobalImageFeature
  {
  public:
    using Self = GIFGreyLevelRunLength;
    using Superclass = AbstractGlobalImageFeature;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;

    itkFactorylessNewMacro(Self);
    itkCloneMacro(Self);

    static const char *GetStaticNameOfClass() { return "GIFGreyLevelRunLength"; }
    const char *GetNameOfClass() const override { return GetStaticNameOfClass(); }

    GIFGreyLevelRunLength();
    GIFGreyLevelRunLength(const GIFGreyLevelRunLength &other);
    GIFGreyLevelRunLength(GIFGreyLevelRunLength &&other);
    ~GIFGreyLevelRunLength() override;

    std::vector<std::string> GetClassHierarchy() const override;

    FeatureValueList CalculateFeatures(const Image::Pointer &image, const Image::Pointer &mask) override;
    /** Runs when the long name is a key of the parameters, whatever its value; computes within `maskNoNAN`. */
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
