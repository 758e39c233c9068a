#ifndef VEXOGIFLOCALINTENSITY_H
#define VEXOGIFLOCALINTENSITY_H

#include "vexoabstractglobalimagefeature.h"

#include <itkImage.h>

#include <string>
#include <vector>

namespace vexo
{
  /** Texts of the class's progress log lines. */
  constexpr const char *LocalIntensityStartText = "Start calculating local intensity features ....";
  constexpr const char *LocalIntensityFinishedText = "Finished calculating local intensity features....";

  /** Texts of the class's errors. */
  constexpr const char *LocalIntensityRangeText = "Local Intensity: the range must be a finite value above 0, got ";
  constexpr const char *LocalIntensityNoImageText = "Local Intensity: no image given";
  constexpr const char *LocalIntensityNoMaskText = "Local Intensity: no mask given";
  constexpr const char *LocalIntensityMaskSizeText = "Local Intensity: the mask must have the image's size; mask size ";

  /** The two feature names, behind the class's prefix. */
  constexpr const char *LocalIntensityPeakName = "2. Local Intensity Peak";
  constexpr const char *GlobalIntensityPeakName = "2. Global Intensity Peak";

  /** True for a range the peak search accepts: a finite value above 0. */
  bool IsValidLocalIntensityRange(double range);

  /** What the class hands to its per-type computation. */
  struct LocalIntensitySettings
  {
    double range = 6.2;
    std::string prefix;
  };

  /**
   * Appends `settings.prefix` + "2. Local Intensity Peak" and + "2. Global Intensity Peak" of `image`
   * inside `mask` (every non-zero voxel) to `featureList`, as itk::LocalIntensityFilter finds them
   * with `settings.range`. Throws vexo::Exception, with `featureList` unchanged, for a missing mask
   * or a mask of another size. Compiled for the eight scalar pixel types in 3-D.
   */
  template <typename TPixel, unsigned int VDimension>
  void CalculateLocalIntensityPeaks(const itk::Image<TPixel, VDimension> *image,
                                    Image::Pointer mask,
                                    FeatureValueList &featureList,
                                    LocalIntensitySettings settings);

  /**
   * Local and global intensity peak of a 3-D image inside a mask: the mean intensity within the
   * range (in mm, default 6.2) around the brightest masked voxel, and the largest such mean over all
   * masked voxels. A 2-D image gives no values; a mask without any voxel gives NaN for both.
   */
  class GIFLocalIntensity : public AbstractGlobalImageFeature
  {
  public:
    using Self = GIFLocalIntensity;
    using Superclass = AbstractGlobalImageFeature;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;

    itkFactorylessNewMacro(Self);
    itkCloneMacro(Self);

    static const char *GetStaticNameOfClass() { return "GIFLocalIntensity"; }
    const char *GetNameOfClass() const override { return GetStaticNameOfClass(); }

    GIFLocalIntensity();
    GIFLocalIntensity(const GIFLocalIntensity &other);
    GIFLocalIntensity(GIFLocalIntensity &&other);
    ~GIFLocalIntensity() override;

    std::vector<std::string> GetClassHierarchy() const override;

    /** The two peaks for a 3-D image, an empty list below 3 dimensions. Throws vexo::Exception for a
     *  range that is not a finite value above 0. */
    FeatureValueList CalculateFeatures(const Image::Pointer &image, const Image::Pointer &mask) override;
    /** Runs when the long name is a key of the parameters; "<prefix>::range" (a float) sets the range
     *  first, after it has been checked. */
    void CalculateFeaturesUsingParameters(const Image::Pointer &feature,
                                          const Image::Pointer &mask,
                                          const Image::Pointer &maskNoNAN,
                                          FeatureValueList &featureList) override;
    std::vector<std::string> GetFeatureNames() override;
    /** "Range-" and the range. */
    std::string GetCurrentFeatureEncoding() override;
    void AddArguments(vexoCommandLineParser &parser) override;

    virtual double GetRange() const { return m_Range; }
    /** Stores any value; a NaN always counts as a change. */
    virtual void SetRange(double range);

  private:
    double m_Range = 6.2;
  };
} // namespace vexo

#endif
