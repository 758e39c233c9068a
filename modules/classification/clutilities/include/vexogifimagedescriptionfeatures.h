#ifndef VEXOGIFIMAGEDESCRIPTIONFEATURES_H
#define VEXOGIFIMAGEDESCRIPTIONFEATURES_H

#include "vexoabstractglobalimagefeature.h"

#include <itkImage.h>

#include <array>
#include <string>
#include <vector>

namespace vexo
{
  /** Texts of the class's progress log lines. */
  constexpr const char *ImageDescriptionStartText = "Start calculating image description features....";
  constexpr const char *ImageDescriptionFinishedText = "Finished calculating image description features....";

  /** Texts of the computation's errors. */
  constexpr const char *ImageDescriptionNoImageText = "Image description: no image given";
  constexpr const char *ImageDescriptionNoMaskText = "Image description: no mask given";
  constexpr const char *ImageDescriptionMaskSizeText =
    "Image description: the mask must have the image's size; mask size ";

  /** The description values in the order in which they are appended. */
  constexpr std::size_t NumberOfImageDescriptionValues = 22;
  extern const std::array<const char *, NumberOfImageDescriptionValues> ImageDescriptionNames;

  /**
   * Appends the 22 description values of `image` and the whole mask of `region` (the region step
   * of `image` and its mask, of reach 0) to `featureList`, each named `prefix`
   * followed by its name: sizes and spacings of both, the image's mean, minimum and maximum, and of
   * the voxels whose mask value (as unsigned short) is not 0 their bounding box in voxels, count,
   * mean, minimum and maximum. A 2-D image reports size 1, spacing 1 and bounding box 1 along z.
   * A NaN voxel counts in the means (which become NaN) but is never a minimum or maximum. An empty
   * mask gives a count of 0 and NaN for the mask's mean, minimum, maximum and bounding box; a mask
   * whose voxels are all NaN gives NaN for its minimum and maximum. Throws vexo::Exception, with
   * `featureList` unchanged, for a missing mask or a mask of another size. The image's values are
   * found on the whole image; the mask's voxel values on the region, which holds every masked voxel.
   */
  template <typename TPixel, unsigned int VDimension>
  void CalculateImageDescriptionFeatures(const itk::Image<TPixel, VDimension> *image,
                                         const FeatureRegion &region,
                                         FeatureValueList &featureList,
                                         std::string prefix);

  /** Describes an image and its mask: sizes, spacings, intensity ranges and means, and the mask's
   *  bounding box and voxel count (22 values). Uses no quantifier. */
  class GIFImageDescriptionFeatures : public AbstractGlobalImageFeature
  {
  public:
    using Self = GIFImageDescriptionFeatures;
    using Superclass = AbstractGlobalImageFeature;
    using Pointer = itk::SmartPointer<Self>;
    using ConstPointer = itk::SmartPointer<const Self>;

    itkFactorylessNewMacro(Self);
    itkCloneMacro(Self);

    static const char *GetStaticNameOfClass() { return "GIFImageDescriptionFeatures"; }
    const char *GetNameOfClass() const override { return GetStaticNameOfClass(); }

    GIFImageDescriptionFeatures();
    GIFImageDescriptionFeatures(const GIFImageDescriptionFeatures &other);
    GIFImageDescriptionFeatures(GIFImageDescriptionFeatures &&other);
    ~GIFImageDescriptionFeatures() override;

    std::vector<std::string> GetClassHierarchy() const override;

    FeatureValueList CalculateFeatures(const Image::Pointer &image, const Image::Pointer &mask) override;
    /** Runs when the long name is a key of the parameters, whatever its value; describes `maskNoNAN`. */
    void CalculateFeaturesUsingParameters(const Image::Pointer &feature,
                                          const Image::Pointer &mask,
                                          const Image::Pointer &maskNoNAN,
                                          FeatureValueList &featureList) override;
    /** Empty: the names exist only in the results. */
    std::vector<std::string> GetFeatureNames() override;
    void AddArguments(vexoCommandLineParser &parser) override;
  };
} // namespace vexo

#endif
