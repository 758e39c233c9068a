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
  }

  GIFFirstOrderNumericStatistics::GIFFirstOrderNumericStatistics()
  {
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
    InitializeQuantifier(image, mask, 256);
    return CalculateWithQuantifier(image, mask);
  }

  FeatureValueList GIFFirstOrderNumericStatistics::CalculateWithQuantifier(const Image::Pointer &image, const Image::Pointer &mask)
  {
    FeatureValueList featureList;

    FirstOrderNumericStatisticsSettings settings;
    settings.quantifier = GetQuantifier();
    settings.minimumIntensity = GetQuantifier()->GetMinimum();
    settings.maximumIntensity = GetQuantifier()->GetMaximum();
    settings.bins = GetQuantifier()->GetBins();
    settings.prefix = FeatureDescriptionPrefix();

    AccessByItk(image.GetPointer(), [&](auto *typed) {
      CalculateFirstOrderNumericStatistics(typed, mask, featureList, settings);
    });
    return featureList;
  }

  void GIFFirstOrderNumericStatistics::CalculateFeaturesUsingParameters(const Image::Pointer &feature,
                                                                        const Image::Pointer &,
                                                                        const Image::Pointer &maskNoNAN,
                                                                        FeatureValueList &featureList)
  {
    const ParameterMap parameter = GetParameter();
    if (parameter.count(GetLongName()) == 0)
      return;
    InitializeQuantifierFromParameters(feature, maskNoNAN, 256);
    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, UsingParametersFunction) << FirstOrderNumericStartText;
    const FeatureValueList features = CalculateWithQuantifier(feature, maskNoNAN);
    featureList.insert(featureList.end(), features.begin(), features.end());
    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, UsingParametersFunction) << FirstOrderNumericFinishedText;
  }

  std::vector<std::string> GIFFirstOrderNumericStatistics::GetFeatureNames() { return {}; }

  std::string GIFFirstOrderNumericStatistics::GetCurrentFeatureEncoding() { return QuantifierParameterString(); }

  void GIFFirstOrderNumericStatistics::AddArguments(vexoCommandLineParser &parser)
  {
    const std::string name = GetOptionPrefix();
    parser.addArgument(GetLongName(), name, vexoCommandLineParser::Bool, "Use First Order Statistic (Numeric)",
                       "calculates First Order Statistic (Numeric)", us::Any(), true, false, false);
    AddQuantifierArguments(parser);
  }
} // namespace vexo
