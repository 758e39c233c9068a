#ifndef VEXOGIFNEIGHBOURHOODGREYTONEDIFFERENCEFEATURES_H
#define VEXOGIFNEIGHBOURHOODGREYTONEDIFFERENCEFEATURES_H

#include "vexoabstractglobalimagefeature.h"

#include <itkImage.h>

#include <array>
#include <string>
#include <vector>

namespace vexo
{
  /** Texts of the class's progress log lines. */
  constexpr const char *GreyToneDifferenceStartText = "Start calculating Neighbourhood Grey Tone Difference features ....";
  constexpr const char *GreyToneDifferenceFinishedText = "Finished calculating Neighbourhood Grey Tone Difference features....";

  /** Texts of the class's and the computation's errors. */
  constexpr const char *GreyToneDifferenceRangeText = "Neighbourhood Grey Tone Difference: the range must be at least 0, got ";
  constexpr const char *GreyToneDifferenceNoMaskText = "Neighbourhood Grey Tone Difference: no mask given";
  constexpr const char *GreyToneDifferenceMaskSizeText =
    "Neighbourhood Grey Tone Difference: the mask must have the image's size; mask size ";

  /** The five feature names in the order they are appended, behind the class's prefix ("Coarsness" is
   *  the established column name). */
  constexpr std::size_t NumberOfGreyToneDifferenceFeatures = 5;
  constexpr std::array<const char *, NumberOfGreyToneDifferenceFeatures> GreyToneDifferenceFeatureNames = {
    "Coarsness", "Contrast", "Busyness", "Complexity", "Strength"};

  /** Coarseness never exceeds this value; a uniform region reaches it. */
  constexpr double GreyToneDifferenceMaximumCoarseness = 1000000.0;

  /** What the class hands to its per-type computation. */
  struct GreyToneDifferenceSettings
  {
    int range = 1;
    IntensityQuantifier::Pointer quantifier;
    std::string prefix;
  };

  /**
   * Appends coarseness, contrast, busyness, complexity and strength of the neighbourhood grey-tone
   * difference matrix of `image` inside `mask` (every non-zero voxel) to `featureList`. Grey levels
   * are the quantifier's bins plus one. A masked centre compares its level with the mean level of
   * the masked positions in the box of `settings.range` voxels around it; positions outside the image
   * take the nearest voxel (a corner voxel may count itself). A centre without a masked position in
   * its box is left out. Without any counted centre the values are NaN, 0, 0, NaN, 0. Throws
   * vexo::Exception, with `featureList` unchanged, for a missing mask, a mask of another size or a
   * negative range.
   */
  template <typename TPixel, unsigned int VDimension>
  void CalculateGreyToneDifferenceFeatures(const itk::Image<TPixel, VDimension> *image,
                                           Image::Pointer mask,
                                           GreyToneDifferenceSettings settings,
                                           FeatureValueList &featureList);

  /** Neighbourhood grey-tone difference features (coarseness, contrast, busyness, complexity,
   *  strength) of the masked voxels, binned by the class's quantifier, with a box of `range` voxels
   *  (default 1) around each voxel. */
  class GIFNeighbourhoodGreyToneDifferenceFeatures : public AbstractGlobalImageFeature
  {
  public:
    using Self = GIFNeighbourhoodGreyToneDifferenceFeatures;
    using Superclass = AbstractGlobalImageFeature;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;

    itkFactorylessNewMacro(Self);
    itkCloneMacro(Self);

    static const char *GetStaticNameOfClass() { return "GIFNeighbourhoodGreyToneDifferenceFeatures"; }
    const char *GetNameOfClass() const override { return GetStaticNameOfClass(); }

    GIFNeighbourhoodGreyToneDifferenceFeatures();
    GIFNeighbourhoodGreyToneDifferenceFeatures(const GIFNeighbourhoodGreyToneDifferenceFeatures &other);
    GIFNeighbourhoodGreyToneDifferenceFeatures(GIFNeighbourhoodGreyToneDifferenceFeatures &&other);
    ~GIFNeighbourhoodGreyToneDifferenceFeatures() override;

    std::vector<std::string> GetClassHierarchy() const override;

    /** Throws vexo::Exception for a negative range before the quantifier is built. */
    FeatureValueList CalculateFeatures(const Image::Pointer &image, const Image::Pointer &mask) override;
    /** Runs when the long name is a key of the parameters, whatever its value: "<prefix>::range" (an
     *  int) is checked and set first, then the quantifier is built from the parameters. The second
     *  mask is not used. */
    void CalculateFeaturesUsingParameters(const Image::Pointer &feature,
                                          const Image::Pointer &mask,
                                          const Image::Pointer &maskNoNAN,
                                          FeatureValueList &featureList) override;
    std::vector<std::string> GetFeatureNames() override;
    /** The quantifier's text, "_Range-" and the range. */
    std::string GetCurrentFeatureEncoding() override;
    void AddArguments(vexoCommandLineParser &parser) override;

    /** Stores any value; the calculation rejects a negative one. */
    virtual void SetRange(int range);
    virtual int GetRange() const { return m_Range; }

  private:
    /** The features with the quantifier as it was last initialised. */
    FeatureValueList CalculateWithQuantifier(const FeatureRegion &region);

    int m_Range = 1;
  };
} // namespace vexo

#endif
