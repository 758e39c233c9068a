#include "vexogifneighbourhoodgreytonedifferencefeatures.h"

#include <quolog.h>

#include <sstream>

#include "usany.h"
#include "vexoclasshierarchy.h"
#include "vexoexception.h"
#include "vexoimageaccessbyitk.h"

namespace vexo
{
  namespace
  {
    constexpr const char *UsingParametersFunction =
      "vexo::GIFNeighbourhoodGreyToneDifferenceFeatures::CalculateFeaturesUsingParameters";
    constexpr unsigned int DefaultBins = 256;

    /** Only masked positions of a centre's box add to its neighbourhood, and positions beyond the
     *  image are clamped onto its edge. On a region grown by one voxel, a position beyond the region
     *  but inside the image is clamped onto the region's edge, which lies outside the mask's
     *  bounding box and adds nothing, as the position itself adds nothing on the whole image; where
     *  the region's edge is the image's, the clamping is the same. A box of range 0 is the centre. */
    unsigned int ReachOf(int range) { return range > 0 ? 1u : 0u; }
  } // namespace

  GIFNeighbourhoodGreyToneDifferenceFeatures::GIFNeighbourhoodGreyToneDifferenceFeatures()
  {
    SetLongName("neighbourhood-grey-tone-difference");
    SetShortName("ngtd");
    SetFeatureClassName("Neighbourhood Grey Tone Difference");
  }

  GIFNeighbourhoodGreyToneDifferenceFeatures::GIFNeighbourhoodGreyToneDifferenceFeatures(
    const GIFNeighbourhoodGreyToneDifferenceFeatures &other)
    : Superclass(other), m_Range(other.m_Range)
  {
  }

  GIFNeighbourhoodGreyToneDifferenceFeatures::GIFNeighbourhoodGreyToneDifferenceFeatures(
    GIFNeighbourhoodGreyToneDifferenceFeatures &&other)
    : Superclass(std::move(other)), m_Range(other.m_Range)
  {
  }

  GIFNeighbourhoodGreyToneDifferenceFeatures::~GIFNeighbourhoodGreyToneDifferenceFeatures() = default;

  std::vector<std::string> GIFNeighbourhoodGreyToneDifferenceFeatures::GetClassHierarchy() const
  {
    return BuildClassHierarchy<Self>();
  }

  void GIFNeighbourhoodGreyToneDifferenceFeatures::SetRange(int range)
  {
    if (m_Range != range)
    {
      m_Range = range;
      Modified();
    }
  }

  FeatureValueList GIFNeighbourhoodGreyToneDifferenceFeatures::CalculateFeatures(const Image::Pointer &image,
                                                                                 const Image::Pointer &mask)
  {
    if (m_Range < 0)
      vexoThrow() << GreyToneDifferenceRangeText << m_Range;
    const FeatureRegion region(image, mask, ReachOf(m_Range));
    InitializeQuantifierFromParameters(region, DefaultBins);
    return CalculateWithQuantifier(region);
  }

  FeatureValueList GIFNeighbourhoodGreyToneDifferenceFeatures::CalculateWithQuantifier(const FeatureRegion &region)
  {
    GreyToneDifferenceSettings settings;
    settings.range = GetRange();
    settings.quantifier = GetQuantifier();
    settings.prefix = FeatureDescriptionPrefix();

    FeatureValueList featureList;
    const Image *image = region.GetImage().GetPointer();
    AccessByItk(image,
                [&](auto *typed) { CalculateGreyToneDifferenceFeatures(typed, region.GetMask(), settings, featureList); });
    return featureList;
  }

  void GIFNeighbourhoodGreyToneDifferenceFeatures::CalculateFeaturesUsingParameters(const Image::Pointer &feature,
                                                                                    const Image::Pointer &mask,
                                                                                    const Image::Pointer &,
                                                                                    FeatureValueList &featureList)
  {
    const ParameterMap parameter = GetParameter();
    if (parameter.count(GetLongName()) == 0)
      return;
    const std::string rangeOption = GetOptionPrefix() + "::range";
    if (parameter.count(rangeOption))
    {
      const int range = us::any_cast<int>(parameter.at(rangeOption));
      if (range < 0)
        vexoThrow() << "Option \"" << rangeOption << "\": " << GreyToneDifferenceRangeText << range;
      SetRange(range);
    }
    const FeatureRegion region(feature, mask, ReachOf(m_Range));
    InitializeQuantifierFromParameters(region, DefaultBins);

    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, UsingParametersFunction) << GreyToneDifferenceStartText;
    const FeatureValueList features = CalculateWithQuantifier(region);
    featureList.insert(featureList.end(), features.begin(), features.end());
    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, UsingParametersFunction) << GreyToneDifferenceFinishedText;
  }

  std::vector<std::string> GIFNeighbourhoodGreyToneDifferenceFeatures::GetFeatureNames() { return {}; }

  std::string GIFNeighbourhoodGreyToneDifferenceFeatures::GetCurrentFeatureEncoding()
  {
    std::ostringstream range;
    range << m_Range;
    return QuantifierParameterString() + "_Range-" + range.str();
  }

  void GIFNeighbourhoodGreyToneDifferenceFeatures::AddArguments(vexoCommandLineParser &parser)
  {
    AddQuantifierArguments(parser);
    const std::string name = GetOptionPrefix();
    parser.addArgument(GetLongName(), name, vexoCommandLineParser::Bool, "Use Neighbourhood Grey Tone Difference",
                       "calculates Neighborhood Grey Tone based features", us::Any(), true, false, false);
    // The label and help text name local intensity and mm: these are the established texts of this option.
    parser.addArgument(name + "::range", name + "::range", vexoCommandLineParser::Int, "Range for the local intensity",
                       "Give the range that should be used for the local intensity in mm", us::Any(), true, false, false);
  }
} // namespace vexo
