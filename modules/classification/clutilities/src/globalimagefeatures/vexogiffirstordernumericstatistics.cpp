/*
 * Turns an image and a mask into named first-order features computed from voxel intensities and
 * the quantifier's bins. The direct and the parameter-driven entry differ in how they initialise
 * the quantifier and meet in CalculateWithQuantifier, which expects it to be ready. From there the
 * quantifier, the prefix and the whole image's intensity range travel in a settings object to
 * CalculateFirstOrderNumericStatistics, which fills the returned list.
 */
#include "vexogiffirstordernumericstatistics.h"

#include <quolog.h>

#include "usany.h"
#include "vexoclasshierarchy.h"
#include "vexoimageaccessbyitk.h"

namespace vexo
{
  namespace
  {
    constexpr const char *UsingParametersFunction =
      "vexo::GIFFirstOrderNumericStatistics::CalculateFeaturesUsingParameters";
    // Only the voxels of the mask are read.
    constexpr unsigned int Reach = 0;
  } // namespace

  GIFFirstOrderNumericStatistics::GIFFirstOrderNumericStatistics()
  {
    // The long name is also the command-line argument and the key tested in
    // CalculateFeaturesUsingParameters.
    SetShortName("fon");
    SetLongName("first-order-numeric");
    SetFeatureClassName("First Order Numeric");
  }

  GIFFirstOrderNumericStatistics::GIFFirstOrderNumericStatistics(const GIFFirstOrderNumericStatistics &other)
    : Superclass(other)
  {
  }

  GIFFirstOrderNumericStatistics::GIFFirstOrderNumericStatistics(GIFFirstOrderNumericStatistics &&other)
    : Superclass(std::move(other))
  {
  }

  GIFFirstOrderNumericStatistics::~GIFFirstOrderNumericStatistics() = default;

  std::vector<std::string> GIFFirstOrderNumericStatistics::GetClassHierarchy() const
  {
    return BuildClassHierarchy<Self>();
  }

  FeatureValueList GIFFirstOrderNumericStatistics::CalculateFeatures(const Image::Pointer &image, const Image::Pointer &mask)
  {
    const FeatureRegion region(image, mask, Reach);
    InitializeQuantifier(region, 256);
    return CalculateWithQuantifier(region);
  }

  FeatureValueList GIFFirstOrderNumericStatistics::CalculateWithQuantifier(const FeatureRegion &region)
  {
    FeatureValueList featureList;

    FirstOrderNumericStatisticsSettings settings;
    // The quantifier itself is handed over, not just its range, because the computation uses it to
    // map intensities to bins and bins back to intensities.
    settings.quantifier = GetQuantifier();
    settings.minimumIntensity = GetQuantifier()->GetMinimum();
    settings.maximumIntensity = GetQuantifier()->GetMaximum();
    settings.bins = GetQuantifier()->GetBins();
    settings.prefix = FeatureDescriptionPrefix();

    const Image *image = region.GetImage().GetPointer();
    AccessByItk(image, [&](auto *typed) {
      // Has to be set before the call, as the image in the region may be cropped and would then
      // give too narrow a range for the covered-range feature.
      settings.wholeImageRange = region.GetWholeImageRange();
      CalculateFirstOrderNumericStatistics(typed, region.GetMask(), featureList, settings);
    });
    return featureList;
  }

  void GIFFirstOrderNumericStatistics::CalculateFeaturesUsingParameters(const Image::Pointer &feature,
                                                                        const Image::Pointer &,
                                                                        const Image::Pointer &maskNoNAN,
                                                                        FeatureValueList &featureList)
  {
    const ParameterMap parameter = GetParameter();
    // The option's presence alone decides; its value is not looked at. When it is absent,
    // featureList is unchanged.
    if (parameter.count(GetLongName()) == 0)
      return;
    const FeatureRegion region(feature, maskNoNAN, Reach);
    InitializeQuantifierFromParameters(region, 256);
    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, UsingParametersFunction) << FirstOrderNumericStartText;
    const FeatureValueList features = CalculateWithQuantifier(region);
    // Entries already in the caller's list are kept and the new ones follow them.
    featureList.insert(featureList.end(), features.begin(), features.end());
    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, UsingParametersFunction) << FirstOrderNumericFinishedText;
  }

  // Stays empty; each name is formed together with its value during the calculation.
  std::vector<std::string> GIFFirstOrderNumericStatistics::GetFeatureNames() { return {}; }

  std::string GIFFirstOrderNumericStatistics::GetCurrentFeatureEncoding() { return QuantifierParameterString(); }

  void GIFFirstOrderNumericStatistics::AddArguments(vexoCommandLineParser &parser)
  {
    const std::string name = GetOptionPrefix();
    // The quantifier's own arguments are registered alongside, since
    // InitializeQuantifierFromParameters works from the parameters.
    parser.addArgument(GetLongName(), name, vexoCommandLineParser::Bool, "Use First Order Statistic (Numeric)",
                       "calculates First Order Statistic (Numeric)", us::Any(), true, false, false);
    AddQuantifierArguments(parser);
  }
} // namespace vexo
