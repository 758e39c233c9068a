/*
 * Describes an image and its mask by plain figures: size, spacing, intensity mean and range, and
 * the extent and count of the masked voxels. The class holds the names and the option handling,
 * while a template chosen by pixel type works out the values. The run with parameters goes through
 * CalculateFeatures and appends its result to the caller's list. No quantifier is involved, since
 * no intensities are binned.
 */
#include "vexogifimagedescriptionfeatures.h"

#include <quolog.h>

#include "usany.h"
#include "vexoclasshierarchy.h"
#include "vexoexception.h"
#include "vexoimageaccessbyitk.h"

namespace vexo
{
  namespace
  {
    constexpr const char *UsingParametersFunction = "vexo::GIFImageDescriptionFeatures::CalculateFeaturesUsingParameters";
  }

  // The established column names: "bounding box" and "intensity" in lower case.
  const std::array<const char *, NumberOfImageDescriptionValues> ImageDescriptionNames = {
    "Image Dimension X",   "Image Dimension Y",       "Image Dimension Z",       "Image Spacing X",
    "Image Spacing Y",     "Image Spacing Z",         "Image Mean intensity",    "Image Minimum intensity",
    "Image Maximum intensity", "Mask Dimension X",    "Mask Dimension Y",        "Mask Dimension Z",
    "Mask bounding box X", "Mask bounding box Y",     "Mask bounding box Z",     "Mask Spacing X",
    "Mask Spacing Y",      "Mask Spacing Z",          "Mask Voxel Count",        "Mask Mean intensity",
    "Mask Minimum intensity", "Mask Maximum intensity"};

  GIFImageDescriptionFeatures::GIFImageDescriptionFeatures()
  {
    SetShortName("id");
    // Serves as command-line argument and as the key looked up in the parameters, so both follow a
    // change made here.
    SetLongName("image-diagnostic");
    SetFeatureClassName("Diagnostic");
  }

  GIFImageDescriptionFeatures::GIFImageDescriptionFeatures(const GIFImageDescriptionFeatures &other) : Superclass(other) {}

  GIFImageDescriptionFeatures::GIFImageDescriptionFeatures(GIFImageDescriptionFeatures &&other)
    : Superclass(std::move(other))
  {
  }

  GIFImageDescriptionFeatures::~GIFImageDescriptionFeatures() = default;

  std::vector<std::string> GIFImageDescriptionFeatures::GetClassHierarchy() const { return BuildClassHierarchy<Self>(); }

  FeatureValueList GIFImageDescriptionFeatures::CalculateFeatures(const Image::Pointer &image, const Image::Pointer &mask)
  {
    // Checked before the region is built and before the image is dispatched on its pixel type.
    if (image.IsNull())
      vexoThrow() << ImageDescriptionNoImageText;
    FeatureValueList featureList;
    const std::string prefix = FeatureDescriptionPrefix();
    // The image's values describe the whole image; the mask's values need only its masked voxels.
    constexpr unsigned int Reach = 0;
    const FeatureRegion region(image, mask, Reach);
    // The typed image is the whole one, for size, spacing and sum; the region supplies the masked
    // voxels, the whole mask and the image's intensity range.
    AccessByItk(image.GetPointer(), [&](auto *typed) {
      CalculateImageDescriptionFeatures(typed, region, featureList, prefix);
    });
    return featureList;
  }

  // The second image argument is ignored; the masked values come from the third.
  void GIFImageDescriptionFeatures::CalculateFeaturesUsingParameters(const Image::Pointer &feature,
                                                                     const Image::Pointer &,
                                                                     const Image::Pointer &maskNoNAN,
                                                                     FeatureValueList &featureList)
  {
    // Without the key nothing is logged or computed and the list keeps its content. The value
    // stored under the key is not looked at.
    if (GetParameter().count(GetLongName()) == 0)
      return;
    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, UsingParametersFunction) << ImageDescriptionStartText;
    const FeatureValueList features = CalculateFeatures(feature, maskNoNAN);
    featureList.insert(featureList.end(), features.begin(), features.end());
    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, UsingParametersFunction) << ImageDescriptionFinishedText;
  }

  // Returns an empty list; the names come with the calculated values.
  std::vector<std::string> GIFImageDescriptionFeatures::GetFeatureNames() { return {}; }

  void GIFImageDescriptionFeatures::AddArguments(vexoCommandLineParser &parser)
  {
    // Only the switch is registered, as this class has no binning to configure.
    parser.addArgument(GetLongName(), GetOptionPrefix(), vexoCommandLineParser::Bool, "Use Image Description",
                       "calculates image description features", us::Any(), true, false, false);
  }
} // namespace vexo
