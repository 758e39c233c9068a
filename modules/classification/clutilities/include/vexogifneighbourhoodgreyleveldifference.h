#ifndef VEXOGIFNEIGHBOURHOODGREYLEVELDIFFERENCE_H
#define VEXOGIFNEIGHBOURHOODGREYLEVELDIFFERENCE_H

#include "vexoabstractglobalimagefeature.h"

#include <itkImage.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace vexo
{
  /** Texts of the class's progress log lines; each is followed by the range and LogEnd. */
  constexpr const char *GreyLevelDifferenceStartText = "Start calculating Neighbourhood Grey Level Difference with range ";
  constexpr const char *GreyLevelDifferenceFinishedText = "Finished calculating coocurence with range ";
  constexpr const char *GreyLevelDifferenceLogEnd = "....";

  /** Texts of the errors. */
  constexpr const char *GreyLevelDifferenceNoMaskText = "Neighbourhood grey-level difference: no mask given";
  constexpr const char *GreyLevelDifferenceMaskSizeText =
    "Neighbourhood grey-level difference: the mask must have the image's size; mask size ";
  constexpr const char *GreyLevelDifferenceDirection1In2DText =
    "Neighbourhood grey-level difference: direction 1 (the neighbour along the third axis only) needs a 3-D image; "
    "this image is 2-D";
  constexpr const char *GreyLevelDifferenceCtRangeText =
    "Neighbourhood grey-level difference: the CT range (-1024.5 to 3096.5) needs a pixel type that holds both ends "
    "(short, int, float or double); this image has ";
  constexpr const char *GreyLevelDifferenceDirectionText =
    "\": the first entry must be a finite number within the int range, got \"";

  /** The names of CalculateFeatures' values: "NeighbourhoodGreyLevelDifference (" + bins + tail. */
  constexpr const char *GreyLevelDifferenceNameStart = "NeighbourhoodGreyLevelDifference (";
  constexpr std::size_t NumberOfGreyLevelDifferenceFeatures = 5;
  extern const std::array<const char *, NumberOfGreyLevelDifferenceFeatures> GreyLevelDifferenceNameTails;

  /** Bins per grey-level axis with the CT range: one per integer grey level from -1024 to 3096. */
  constexpr unsigned int GreyLevelDifferenceCtBins = 4121;

  /** What the class hands to its computation. */
  struct NeighbourhoodGreyLevelDifferenceSettings
  {
    bool UseCtRange = false;
    double Range = 1.0;
    int Direction = 0;
    /** The intensity range of the whole image when `image` is a part of it; when empty, the range
     *  of `image` itself. */
    std::optional<ImageIntensityRange> WholeImageRange;
  };

  /** The bin count of a range value: its integer part, or 256 when that is below 2 or the value is
   *  not a finite number within the int range. */
  int GreyLevelDifferenceBins(double range);

  /**
   * Appends Coarseness, Contrast, Busyness, Complexity and Strength of `image` inside `mask` (voxels
   * whose mask value, as unsigned short, is not 0) to `featureList`, named
   * "NeighbourhoodGreyLevelDifference (B) ... Means" with B = GreyLevelDifferenceBins(Range). The
   * neighbourhood is formed by the half-neighbourhood offsets kept by `Direction`, each with its
   * opposite. Grey levels use B bins between the image's own minimum and maximum, or with
   * `UseCtRange` 4121 bins from -1024.5 to 3096.5. Throws vexo::Exception, with `featureList`
   * unchanged, for a missing mask, a mask of another size, direction 1 on a 2-D image, or the CT
   * range on a pixel type that cannot hold it.
   */
  template <typename TPixel, unsigned int VDimension>
  void CalculateNeighbourhoodGreyLevelDifferenceFeatures(const itk::Image<TPixel, VDimension> *image,
                                                         Image::Pointer mask,
                                                         FeatureValueList &featureList,
                                                         NeighbourhoodGreyLevelDifferenceSettings settings);

  /** Neighbourhood grey-level difference features (Coarseness, Contrast, Busyness, Complexity,
   *  Strength), once per range value. Uses no quantifier and puts no prefix before its names. */
  class GIFNeighbourhoodGreyLevelDifference : public AbstractGlobalImageFeature
  {
  public:
    using Self = GIFNeighbourhoodGreyLevelDifference;
    using Superclass = AbstractGlobalImageFeature;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;

    itkFactorylessNewMacro(Self);
    itkCloneMacro(Self);

    static const char *GetStaticNameOfClass() { return "GIFNeighbourhoodGreyLevelDifference"; }
    const char *GetNameOfClass() const override { return GetStaticNameOfClass(); }

    GIFNeighbourhoodGreyLevelDifference();
    GIFNeighbourhoodGreyLevelDifference(const GIFNeighbourhoodGreyLevelDifference &other);
    GIFNeighbourhoodGreyLevelDifference(GIFNeighbourhoodGreyLevelDifference &&other);
    ~GIFNeighbourhoodGreyLevelDifference() override;

    std::vector<std::string> GetClassHierarchy() const override;

    FeatureValueList CalculateFeatures(const Image::Pointer &image, const Image::Pointer &mask) override;
    /** Runs when the long name is a key of the parameters, whatever its value: once per value of
     *  "::range" (1 when absent), with the direction of "::direction" (0 when absent); computes
     *  within `maskNoNAN`. */
    void CalculateFeaturesUsingParameters(const Image::Pointer &feature,
                                          const Image::Pointer &mask,
                                          const Image::Pointer &maskNoNAN,
                                          FeatureValueList &featureList) override;
    /** Ten fixed names, which are not those of the computed values. */
    std::vector<std::string> GetFeatureNames() override;
    /** Registers the class's option, "::range" unless an option of that name exists already (the
     *  dependence class shares it), and "::direction". */
    void AddArguments(vexoCommandLineParser &parser) override;

    virtual double GetRange() const { return m_Range; }
    virtual void SetRange(double range);
    virtual bool GetUseCtRange() const { return m_UseCtRange; }
    virtual void SetUseCtRange(bool useCtRange);

  private:
    double m_Range = 1.0;
    bool m_UseCtRange = false;
  };
} // namespace vexo

#endif
