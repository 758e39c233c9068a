/*
 * Computes the intensity-volume histogram features of an image under a mask, either directly or
 * driven by command-line parameters. Both ways first cut the input to a region, then set up the
 * quantifier kept in the object, and then share one step that passes quantifier and name prefix to
 * the typed computation. The quantifier must be set up before that step, and each calculation sets
 * it up anew from its own region.
 */
#include "vexogifintensityvolumehistogramfeatures.h"

#include <quolog.h>

#include "usany.h"
#include "vexoclasshierarchy.h"
#include "vexoimageaccessbyitk.h"

namespace vexo
{
  namespace
  {
    constexpr const char *UsingParametersFunction =
      "vexo::GIFIntensityVolumeHistogramFeatures::CalculateFeaturesUsingParameters";
    // Handed to both ways of setting up the quantifier. The typed computation throws for fewer
    // than 2 bins.
    constexpr unsigned int DefaultBins = 1000;
    // Only the masked voxels are read.
    constexpr unsigned int Reach = 0;
  } // namespace

  // The long name is also the command-line switch: it is registered in `AddArguments` and looked
  // up in `CalculateFeaturesUsingParameters`, so changing it changes the option.
  GIFIntensityVolumeHistogramFeatures::GIFIntensityVolumeHistogramFeatures()
  {
    SetLongName("intensity-volume-histogram");
    SetShortName("ivoh");
    SetFeatureClassName("Intensity Volume Histogram");
  }

  GIFIntensityVolumeHistogramFeatures::GIFIntensityVolumeHistogramFeatures(const GIFIntensityVolumeHistogramFeatures &other)
    : Superclass(other)
  {
  }

  GIFIntensityVolumeHistogramFeatures::GIFIntensityVolumeHistogramFeatures(GIFIntensityVolumeHistogramFeatures &&other)
    : Superclass(std::move(other))
  {
  }

  GIFIntensityVolumeHistogramFeatures::~GIFIntensityVolumeHistogramFeatures() = default;

  std::vector<std::string> GIFIntensityVolumeHistogramFeatures::GetClassHierarchy() const
  {
    return BuildClassHierarchy<Self>();
  }

  // Takes no parameters from the command line: the quantifier is set up from the region and the
  // default bin count.
  FeatureValueList GIFIntensityVolumeHistogramFeatures::CalculateFeatures(const Image::Pointer &image,
                                                                          const Image::Pointer &mask)
  {
    const FeatureRegion region(image, mask, Reach);
    InitializeQuantifier(region, DefaultBins);
    return CalculateWithQuantifier(region);
  }

  // Expects the quantifier to be initialised for this same region; it reads whatever the object
  // currently holds.
  FeatureValueList GIFIntensityVolumeHistogramFeatures::CalculateWithQuantifier(const FeatureRegion &region)
  {
    IntensityVolumeHistogramSettings settings;
    settings.quantifier = GetQuantifier();
    settings.prefix = FeatureDescriptionPrefix();

    FeatureValueList featureList;
    const Image *image = region.GetImage().GetPointer();
    // The generic lambda is compiled for each pixel type and dimension the access offers, and each
    // needs a matching instance of `CalculateIntensityPeak`. It captures by reference, so the
    // values land directly in the local list.
    AccessByItk(image, [&](auto *typed) { CalculateIntensityPeak(typed, region.GetMask(), settings, featureList); });
    return featureList;
  }

  // Does nothing unless the class's switch is among the parameters. The third image is ignored;
  // the mask used is the second argument.
  void GIFIntensityVolumeHistogramFeatures::CalculateFeaturesUsingParameters(const Image::Pointer &feature,
                                                                             const Image::Pointer &mask,
                                                                             const Image::Pointer &,
                                                                             FeatureValueList &featureList)
  {
    if (GetParameter().count(GetLongName()) == 0)
      return;
    const FeatureRegion region(feature, mask, Reach);
    InitializeQuantifierFromParameters(region, DefaultBins);
    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, UsingParametersFunction) << IntensityVolumeHistogramStartText;
    // Collected in a separate list first, so an exception in the computation leaves the caller's
    // list as it was.
    const FeatureValueList features = CalculateWithQuantifier(region);
    featureList.insert(featureList.end(), features.begin(), features.end());
    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, UsingParametersFunction)
      << IntensityVolumeHistogramFinishedText;
  }

  // Gives no names in advance; the typed computation builds each name together with its value.
  std::vector<std::string> GIFIntensityVolumeHistogramFeatures::GetFeatureNames() { return {}; }

  std::string GIFIntensityVolumeHistogramFeatures::GetCurrentFeatureEncoding() { return QuantifierParameterString(); }

  void GIFIntensityVolumeHistogramFeatures::AddArguments(vexoCommandLineParser &parser)
  {
    // The label and help text name local intensity: these are the established texts of this switch.
    parser.addArgument(GetLongName(), GetOptionPrefix(), vexoCommandLineParser::Bool, "Use Local Intensity",
                       "calculates local intensity based features", us::Any(), true, false, false);
    AddQuantifierArguments(parser);
  }
} // namespace vexo
