#ifndef VEXOGIFCOOCCURENCEMATRIX2_H
#define VEXOGIFCOOCCURENCEMATRIX2_H

#include "vexoabstractglobalimagefeature.h"

#include <itkImage.h>

#include <string>
#include <vector>

namespace vexo
{
  /** Texts of the class's progress log lines; the range is written between a text and "....". */
  constexpr const char *CooccurenceStartText = "Start calculating coocurence with range ";
  constexpr const char *CooccurenceFinishedText = "Finished calculating coocurence with range ";
  constexpr const char *CooccurenceLogEnd = "....";

  /** Texts of the class's errors. */
  constexpr const char *CooccurenceErrorPrefix = "Co-occurrence features: ";
  constexpr const char *CooccurenceRangeRuleText = "the range must be a finite number from 1 to 2147483647, got ";
  constexpr const char *CooccurenceNoImageText = "Co-occurrence features: no image given";
  constexpr const char *CooccurenceNoMaskText = "Co-occurrence features: no mask given";
  constexpr const char *CooccurenceMaskSizeText = "Co-occurrence features: the mask must have the image's size; mask size ";
  constexpr const char *CooccurenceEmptyMaskText = "Co-occurrence features: the mask holds no voxel (no non-zero value)";
  constexpr const char *CooccurenceDirectionOneText =
    "Co-occurrence features: direction 1 (the single offset along the third axis) needs a 3-D image";

  /** True for a finite range from 1 to the largest int, so that its integer part is a distance. */
  bool IsValidCooccurenceRange(double range);

  /** What the class hands to its per-type computation. */
  struct CooccurenceSettings
  {
    double Range = 1.0;
    int Direction = 0;
    double MinimumIntensity = 0.0;
    double MaximumIntensity = 0.0;
    int Bins = 0;
    std::string FeaturePrefix;
  };

  /**
   * Grey-level co-occurrence features: one matrix per neighbour offset (scaled by the range), the
   * 31 values of their sum ("Overall "), and the mean ("Mean ") and population deviation
   * ("Std.Dev. ") of each value over the offsets.
   *
   * Region step: reach 0 (a pair counts only when both voxels lie in the mask); no whole-image
   * value besides the quantifier's range when the mask is ignored.
   */
  class GIFCooccurenceMatrix2 : public AbstractGlobalImageFeature
  {
  public:
    using Self = GIFCooccurenceMatrix2;
    using Superclass = AbstractGlobalImageFeature;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;

    itkFactorylessNewMacro(Self);
    itkCloneMacro(Self);

    static const char *GetStaticNameOfClass() { return "GIFCooccurenceMatrix2"; }
    const char *GetNameOfClass() const override { return GetStaticNameOfClass(); }

    GIFCooccurenceMatrix2();
    GIFCooccurenceMatrix2(const GIFCooccurenceMatrix2 &other);
    GIFCooccurenceMatrix2(GIFCooccurenceMatrix2 &&other);
    ~GIFCooccurenceMatrix2() override;

    std::vector<std::string> GetClassHierarchy() const override;

    /** 93 values at the current range; throws vexo::Exception for a range that is not finite, below 1
     *  or above the largest int, before the quantifier is touched. */
    FeatureValueList CalculateFeatures(const Image::Pointer &image, const Image::Pointer &mask) override;
    /** Runs when the long name is a key of the parameters, whatever its value: once per value of
     *  the "::range" option (1 without it), within `maskNoNAN`. Every range is checked first. */
    void CalculateFeaturesUsingParameters(const Image::Pointer &feature,
                                          const Image::Pointer &mask,
                                          const Image::Pointer &maskNoNAN,
                                          FeatureValueList &featureList) override;
    std::vector<std::string> GetFeatureNames() override;
    /** The quantifier's text, "_Range-" and the range. */
    std::string GetCurrentFeatureEncoding() override;
    void AddArguments(vexoCommandLineParser &parser) override;

    virtual double GetRange() const { return m_Range; }
    virtual void SetRange(double range);

  private:
    /** The 93 values at the current range, binned by the quantifier already built. */
    FeatureValueList CalculateWithCurrentQuantifier(const FeatureRegion &region);

    double m_Range = 1.0;
  };

  /**
   * Appends the 93 co-occurrence values of `image` inside `mask` (non-zero voxels) to `featureList`.
   * Direction 2 to D + 1 keeps the offsets that do not move along axis direction - 2; direction 1 in
   * 3-D uses the single offset (0, 0, 1); any other direction keeps every offset. Throws
   * vexo::Exception, with `featureList` unchanged, for a missing image or mask, a mask of another size,
   * an empty mask, a range that is not finite, below 1 or above the largest int, fewer than one bin,
   * and direction 1 in 2-D. Instances exist for the eight scalar pixel types in 2-D and 3-D.
   */
  template <typename TPixel, unsigned int VDimension>
  void CalculateCooccurenceFeatures(const itk::Image<TPixel, VDimension> *image,
                                    Image::Pointer mask,
                                    FeatureValueList &featureList,
                                    CooccurenceSettings settings);
} // namespace vexo

#endif
