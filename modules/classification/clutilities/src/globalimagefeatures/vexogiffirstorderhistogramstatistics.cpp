/*
 * Turns an image and a mask into named first-order histogram features. Both calculating entries
 * build a FeatureRegion, initialise the quantifier from it and then call CalculateWithQuantifier,
 * which reads range and bin count back through GetQuantifier, so the initialisation has to come
 * first. CalculateFeatures runs unconditionally, while CalculateFeaturesUsingParameters runs when
 * the parameters contain the long name. The numbers themselves come from
 * CalculateFirstOrderHistogramFeatures, called with the image in its concrete pixel type.
 */
#include "vexogiffirstorderhistogramstatistics.h"

#include <quolog.h>

#include "usany.h"
#include "vexoclasshierarchy.h"
#include "vexoimageaccessbyitk.h"

namespace vexo
{
  namespace
  {
    constexpr const char *UsingParametersFunction =
      "vexo::GIFFirstOrderHistogramStatistics::CalculateFeaturesUsingParameters";
    // Only the voxels of label 1 are read.
    constexpr unsigned int Reach = 0;
  }

  // The order is a contract: CalculateFirstOrderHistogramFeatures pairs entry k with its k-th
  // value and nothing else links the two. Inserting, removing or moving a name needs the same
  // change in the values array there and, for a new count, in NumberOfFirstOrderHistogramValues.
  // The strings end up in the feature names, so rewording one renames a feature for whoever looks
  // it up.
  const std::array<const char *, NumberOfFirstOrderHistogramValues> FirstOrderHistogramNames = {
    "Mean Value",
    "Variance Value",
    "Skewness Value",
    "Excess Kurtosis Value",
    "Median Value",
    "Minimum Value",
    "Percentile 10 Value",
    "Percentile 90 Value",
    "Maximum Value",
    "Mode Value",
    "Interquantile Range Value",
    "Range Value",
    "Mean Absolute Deviation Value",
    "Robust Mean Absolute Deviation Value",
    "Median Absolute Deviation Value",
    "Coefficient of Variation Value",
    "Quantile coefficient of Dispersion Value",
    "Entropy Value",
    "Uniformity Value",
    "Robust Mean Value",
    "Mean Index",
    "Variance Index",
    "Skewness Index",
    "Excess Kurtosis Index",
    "Median Index",
    "Minimum Index",
    "Percentile 10 Index",
    "Percentile 90 Index",
    "Maximum Index",
    "Mode Index",
    "Interquantile Range Index",
    "Range Index",
    "Mean Absolute Deviation Index",
    "Robust Mean Absolute Deviation Index",
    "Median Absolute Deviation Index",
    "Coefficient of Variation Index",
    "Quantile coefficient of Dispersion Index",
    "Entropy Index",
    "Uniformity Index",
    "Maximum Gradient",
    "Maximum Gradient Index",
    "Minimum Gradient",
    "Minimum Gradient Index",
    "Robust Mean Index",
    "Number of Bins",
    "Bin Size"};

  GIFFirstOrderHistogramStatistics::GIFFirstOrderHistogramStatistics()
  {
    // The long name set here also serves as the command-line argument and as the key that switches
    // the calculation on, so changing it changes all three.
    SetShortName("foh");
    SetLongName("first-order-histogram");
    SetFeatureClassName("First Order Histogram");
  }

  GIFFirstOrderHistogramStatistics::GIFFirstOrderHistogramStatistics(const GIFFirstOrderHistogramStatistics &other)
    : Superclass(other)
  {
  }

  GIFFirstOrderHistogramStatistics::GIFFirstOrderHistogramStatistics(GIFFirstOrderHistogramStatistics &&other)
    : Superclass(std::move(other))
  {
  }

  GIFFirstOrderHistogramStatistics::~GIFFirstOrderHistogramStatistics() = default;

  std::vector<std::string> GIFFirstOrderHistogramStatistics::GetClassHierarchy() const
  {
    return BuildClassHierarchy<Self>();
  }

  // Takes the quantifier from the region and the value 256, without consulting the parameters; the
  // parameter-driven entry uses InitializeQuantifierFromParameters instead.
  FeatureValueList GIFFirstOrderHistogramStatistics::CalculateFeatures(const Image::Pointer &image,
                                                                       const Image::Pointer &mask)
  {
    const FeatureRegion region(image, mask, Reach);
    InitializeQuantifier(region, 256);
    return CalculateWithQuantifier(region);
  }

  FeatureValueList GIFFirstOrderHistogramStatistics::CalculateWithQuantifier(const FeatureRegion &region)
  {
    // The settings are a plain copy of the quantifier's state, so the computation needs no access
    // to this class.
    FirstOrderHistogramSettings settings;
    settings.minimum = GetQuantifier()->GetMinimum();
    settings.maximum = GetQuantifier()->GetMaximum();
    settings.bins = static_cast<int>(GetQuantifier()->GetBins());
    settings.prefix = FeatureDescriptionPrefix();

    FeatureValueList featureList;
    const Image *image = region.GetImage().GetPointer();
    // The generic lambda is compiled for every pixel type and dimension AccessByItk can dispatch
    // to, and each of them needs an explicit instance of the computation to link. The results
    // arrive through the captured featureList.
    AccessByItk(image, [&](auto *typed) {
      CalculateFirstOrderHistogramFeatures(typed, region.GetMask(), featureList, settings);
    });
    return featureList;
  }

  void GIFFirstOrderHistogramStatistics::CalculateFeaturesUsingParameters(const Image::Pointer &feature,
                                                                          const Image::Pointer &,
                                                                          const Image::Pointer &maskNoNAN,
                                                                          FeatureValueList &featureList)
  {
    // Without the option the caller's list stays untouched and no quantifier is set up.
    if (GetParameter().count(GetLongName()) == 0)
      return;
    // The unnamed third-party mask argument is ignored; the region is built from maskNoNAN.
    const FeatureRegion region(feature, maskNoNAN, Reach);
    InitializeQuantifierFromParameters(region, 256);
    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, UsingParametersFunction) << FirstOrderHistogramStartText;
    const FeatureValueList features = CalculateWithQuantifier(region);
    // Appends, so features that other calculators put into the list before are kept.
    featureList.insert(featureList.end(), features.begin(), features.end());
    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, UsingParametersFunction) << FirstOrderHistogramFinishedText;
  }

  // The names are delivered together with the values, hence the empty list here.
  std::vector<std::string> GIFFirstOrderHistogramStatistics::GetFeatureNames() { return {}; }

  std::string GIFFirstOrderHistogramStatistics::GetCurrentFeatureEncoding() { return QuantifierParameterString(); }

  void GIFFirstOrderHistogramStatistics::AddArguments(vexoCommandLineParser &parser)
  {
    AddQuantifierArguments(parser);
    // Registered under the same long name that CalculateFeaturesUsingParameters looks up.
    parser.addArgument(GetLongName(), GetOptionPrefix(), vexoCommandLineParser::Bool,
                       "Use Histogram based First order features",
                       "calculates first order features based on a histogram", us::Any(), true, false, false);
  }
} // namespace vexo
