/*
 * Computes a voxel count, a mean and a bin count for a masked image. Both entry points first
 * initialise the quantifier, one with the default bin count and one from the parsed parameters,
 * and then share one private calculation that reads it back. The long name ties the command line
 * to the calculation: it is registered as an option and later looked up to decide whether to run.
 */
#include "probefeature.h"

#include "maskedsumandcount.h"
#include "usany.h"

namespace featuretestdriver
{
  ProbeFeature::ProbeFeature()
  {
    SetShortName("probe");
    SetLongName("probe-feature");
    SetFeatureClassName("Probe");
  }

  vexo::FeatureValueList ProbeFeature::CalculateFeatures(const vexo::Image::Pointer &image, const vexo::Image::Pointer &mask)
  {
    InitializeQuantifier(image, mask, DefaultBins);
    return CalculateWithQuantifier(image, mask);
  }

  // Needs an initialised quantifier, since the bin count is read from it; the count and mean come
  // from the image and mask alone.
  vexo::FeatureValueList ProbeFeature::CalculateWithQuantifier(const vexo::Image::Pointer &image,
                                                               const vexo::Image::Pointer &mask)
  {
    const auto [sum, count] = globalimagefeaturetest::MaskedSumAndCount(image, mask);
    const std::string prefix = FeatureDescriptionPrefix();
    return {{prefix + "Voxels", count},
            {prefix + "Mean", sum / count},
            {prefix + "Bins", static_cast<double>(GetQuantifier()->GetBins())}};
  }

  void ProbeFeature::CalculateFeaturesUsingParameters(const vexo::Image::Pointer &image,
                                                      const vexo::Image::Pointer &mask,
                                                      const vexo::Image::Pointer &,
                                                      vexo::FeatureValueList &featureList)
  {
    // Only the option's presence is tested, not its value; without it the list stays untouched.
    if (GetParameter().count(GetLongName()) == 0)
      return;
    InitializeQuantifierFromParameters(image, mask, DefaultBins);
    const vexo::FeatureValueList features = CalculateWithQuantifier(image, mask);
    // Appending keeps the features already in the caller's list.
    featureList.insert(featureList.end(), features.begin(), features.end());
  }

  // Bare names, in the order in which the calculation returns its prefixed values.
  std::vector<std::string> ProbeFeature::GetFeatureNames() { return {"Voxels", "Mean", "Bins"}; }

  std::string ProbeFeature::GetCurrentFeatureEncoding() { return QuantifierParameterString(); }

  void ProbeFeature::AddArguments(vexoCommandLineParser &parser)
  {
    parser.addArgument(GetLongName(), GetOptionPrefix(), vexoCommandLineParser::Bool, "Use Probe Features",
                       "calculates the probe features", us::Any(), true, false, false);
    AddQuantifierArguments(parser);
  }
} // namespace featuretestdriver
