/*
 * Computes first-order intensity features of masked voxels by setting up a quantifier and handing
 * its range and bin count to a templated computation. The direct entry point and the
 * parameter-driven one both build a region from image and mask, initialize the quantifier on it
 * and then share CalculateWithQuantifier. That order matters, because the shared step reads the
 * quantifier and does not create it. AccessByItk turns the untyped image into a typed one, so the
 * statistics are calculated in the image's own pixel type.
 */
#include "vexogiffirstorderstatistics.h"

#include <quolog.h>

#include "usany.h"
#include "vexoclasshierarchy.h"
#include "vexogiffirstorderstatisticscomputation.h"
#include "vexoimageaccessbyitk.h"

namespace vexo
{
  namespace
  {
    constexpr const char *UsingParametersFunction = "vexo::GIFFirstOrderStatistics::CalculateFeaturesUsingParameters";
    // Only the voxels of the mask are read.
    constexpr unsigned int Reach = 0;
  } // namespace

  GIFFirstOrderStatistics::GIFFirstOrderStatistics()
  {
    SetShortName("fo");
    // The long name is also a key: AddArguments registers the option under it and
    // CalculateFeaturesUsingParameters looks it up, so changing it changes the accepted parameter.
    SetLongName("first-order");
    SetFeatureClassName("First Order");
  }

  GIFFirstOrderStatistics::GIFFirstOrderStatistics(const GIFFirstOrderStatistics &other) : Superclass(other) {}

  GIFFirstOrderStatistics::GIFFirstOrderStatistics(GIFFirstOrderStatistics &&other) : Superclass(std::move(other)) {}

  GIFFirstOrderStatistics::~GIFFirstOrderStatistics() = default;

  std::vector<std::string> GIFFirstOrderStatistics::GetClassHierarchy() const
  {
    return BuildClassHierarchy<Self>();
  }

  FeatureValueList GIFFirstOrderStatistics::CalculateFeatures(const Image::Pointer &image, const Image::Pointer &mask)
  {
    const FeatureRegion region(image, mask, Reach);
    InitializeQuantifier(region, 256);
    return CalculateWithQuantifier(region);
  }

  FeatureValueList GIFFirstOrderStatistics::CalculateWithQuantifier(const FeatureRegion &region)
  {
    FeatureValueList featureList;

    FirstOrderStatisticsSettings settings;
    settings.minimumIntensity = GetQuantifier()->GetMinimum();
    settings.maximumIntensity = GetQuantifier()->GetMaximum();
    settings.bins = static_cast<int>(GetQuantifier()->GetBins());
    settings.prefix = FeatureDescriptionPrefix();

    // The region's image has to be paired with the region's own mask, because the computation
    // walks the two in step.
    const Image *image = region.GetImage().GetPointer();
    AccessByItk(image, [&](auto *typed) {
      // Without this range the computation falls back to the voxels of the image it is given,
      // which would change the coverage feature.
      settings.wholeImageRange = region.GetWholeImageRange();
      CalculateFirstOrderStatistics(typed, region.GetMask(), featureList, settings);
    });
    return featureList;
  }

  void GIFFirstOrderStatistics::CalculateFeaturesUsingParameters(const Image::Pointer &feature,
                                                                 const Image::Pointer &,
                                                                 const Image::Pointer &maskNoNAN,
                                                                 FeatureValueList &featureList)
  {
    const ParameterMap parameter = GetParameter();
    // If the option was not given, the method returns before any work and leaves featureList as it
    // was.
    if (parameter.count(GetLongName()) == 0)
      return;
    const FeatureRegion region(feature, maskNoNAN, Reach);
    InitializeQuantifierFromParameters(region, 256);
    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, UsingParametersFunction) << FirstOrderStartText;
    const FeatureValueList features = CalculateWithQuantifier(region);
    // The results are appended, so features already gathered by other classes stay in the list.
    featureList.insert(featureList.end(), features.begin(), features.end());
    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, UsingParametersFunction) << FirstOrderFinishedText;
  }

  std::vector<std::string> GIFFirstOrderStatistics::GetFeatureNames()
  {
    return {"First Order::Minimum",
            "First Order::Maximum",
            "First Order::Mean",
            "First Order::Variance",
            "First Order::Sum",
            "First Order::Median",
            "First Order::Standard deviation",
            "First Order::No. of Voxel"};
  }

  std::string GIFFirstOrderStatistics::GetCurrentFeatureEncoding() { return QuantifierParameterString(); }

  void GIFFirstOrderStatistics::AddArguments(vexoCommandLineParser &parser)
  {
    const std::string name = GetOptionPrefix();
    parser.addArgument(GetLongName(), name, vexoCommandLineParser::Bool, "Use Volume-Statistic",
                       "calculates volume based features", us::Any(), true, false, false);
    AddQuantifierArguments(parser);
  }
} // namespace vexo
