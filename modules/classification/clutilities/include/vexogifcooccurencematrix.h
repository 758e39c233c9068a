#ifndef VEXOGIFCOOCCURENCEMATRIX_H
#define VEXOGIFCOOCCURENCEMATRIX_H

#include "vexoabstractglobalimagefeature.h"

#include <itkImage.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace vexo
{
  /** Texts of the feature names: "co-occ. (" range ") " feature " Means" or " Std.". */
  constexpr const char *DeprecatedCooccurenceNameStart = "co-occ. (";
  constexpr const char *DeprecatedCooccurenceNameRangeEnd = ") ";
  constexpr const char *DeprecatedCooccurenceMeanSuffix = " Means";
  constexpr const char *DeprecatedCooccurenceDeviationSuffix = " Std.";

  /** The 28 texture features, by their code. */
  constexpr std::size_t NumberOfDeprecatedCooccurenceFeatures = 28;
  extern const std::array<const char *, NumberOfDeprecatedCooccurenceFeatures> DeprecatedCooccurenceFeatureNames;

  /** Texts of the progress log lines, each followed by the range and "....". */
  constexpr const char *DeprecatedCooccurenceStartText = "Start calculating coocurence with range ";
  constexpr const char *DeprecatedCooccurenceFinishedText = "Finished calculating coocurence with range ";

  /** Texts of the errors raised when the mask is missing or does not cover the image voxel for voxel. */
  constexpr const char *DeprecatedCooccurenceNoMaskText = "Deprecated co-occurrence features: no mask given";
  constexpr const char *DeprecatedCooccurenceMaskSizeText =
    "Deprecated co-occurrence features: the mask must have the image's size; mask size ";

  /** What the class hands to its computation. The histograms always keep 256 bins per axis, so
   *  `bins` is carried along but not read. */
  struct DeprecatedCooccurenceSettings
  {
    double range = 1.0;
    /** 1: a single offset; 2, 3, 4: drop the offsets that move along axis 0, 1, 2; else all offsets. */
    int direction = 0;
    double minimumIntensity = 0.0;
    bool useMinimumIntensity = false;
    double maximumIntensity = 0.0;
    bool useMaximumIntensity = false;
    int bins = 256;
    /** The intensity range of the whole image, when the image handed over is only the mask's
     *  region (the feature class takes it from the region step); without it the computation finds
     *  the range of the image it is given. Read only for a limit that is not given. */
    std::optional<ImageIntensityRange> wholeImageRange;
  };

  /** Appends to `features` the mean and the standard deviation over the offsets of the 28 texture
   *  features of `image` inside the voxels of `mask` with value 1: 56 pairs named with the range.
   *  The offsets are the half-neighbourhood offsets scaled by the range (truncated toward zero) and
   *  chosen by the direction; the grey-level range is the image's own, widened by half a level, or
   *  the given minimum and maximum. Throws vexo::Exception, with `features` unchanged, when the mask
   *  is missing or differs from the image in size. Instances exist for char, unsigned char, short,
   *  unsigned short, int, unsigned int, float and double in 2-D and 3-D. */
  template <typename TPixel, unsigned int VDimension>
  void CalculateDeprecatedCooccurenceFeatures(const itk::Image<TPixel, VDimension> *image,
                                              Image::Pointer mask,
                                              FeatureValueList &features,
                                              DeprecatedCooccurenceSettings settings);

  /**
   * The older co-occurrence texture features: 28 Haralick-type values of 256-bin co-occurrence
   * histograms, as mean and deviation over the offsets. It uses no intensity quantifier, and its
   * feature names carry no feature-class prefix.
   *
   * Region step: reach 0 (a pair counts only when both voxels lie in the mask); whole-image value:
   * the image's intensity range, which bounds the histograms when no limit is given.
   */
  class GIFCooccurenceMatrix : public AbstractGlobalImageFeature
  {
  public:
    using Self = GIFCooccurenceMatrix;
    using Superclass = AbstractGlobalImageFeature;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;

    itkFactorylessNewMacro(Self);
    itkCloneMacro(Self);

    static const char *GetStaticNameOfClass() { return "GIFCooccurenceMatrix"; }
    const char *GetNameOfClass() const override { return GetStaticNameOfClass(); }

    GIFCooccurenceMatrix();
    GIFCooccurenceMatrix(const GIFCooccurenceMatrix &other);
    GIFCooccurenceMatrix(GIFCooccurenceMatrix &&other);
    ~GIFCooccurenceMatrix() override;

    std::vector<std::string> GetClassHierarchy() const override;

    FeatureValueList CalculateFeatures(const Image::Pointer &image, const Image::Pointer &mask) override;
    /** Runs when the long name is a key of the parameters, whatever its value: once per value of the
     *  ";"-separated "::range" option (1 without it), within `maskNoNAN`, with this object's direction
     *  and intensity limits. The object's own range is left unchanged. */
    void CalculateFeaturesUsingParameters(const Image::Pointer &feature,
                                          const Image::Pointer &mask,
                                          const Image::Pointer &maskNoNAN,
                                          FeatureValueList &featureList) override;
    std::vector<std::string> GetFeatureNames() override;
    void AddArguments(vexoCommandLineParser &parser) override;

    itkGetConstMacro(Range, double);
    itkSetMacro(Range, double);

  private:
    FeatureValueList CalculateWithRange(const FeatureRegion &region, double range);

    double m_Range = 1.0;
  };
} // namespace vexo

#endif
