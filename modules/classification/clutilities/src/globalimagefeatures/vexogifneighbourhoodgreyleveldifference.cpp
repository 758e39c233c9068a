#include "vexogifneighbourhoodgreyleveldifference.h"

#include <quolog.h>

#include <cmath>
#include <limits>
#include <locale>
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
      "vexo::GIFNeighbourhoodGreyLevelDifference::CalculateFeaturesUsingParameters";

    bool FitsInt(double value)
    {
      // False for NaN.
      return value >= static_cast<double>(std::numeric_limits<int>::min()) &&
             value <= static_cast<double>(std::numeric_limits<int>::max());
    }

    /** The first ';'-separated entry of `text` truncated toward zero; an error naming `option` when
     *  it holds no number or one that is not finite or does not fit an int. */
    int FirstEntryAsInt(const std::string &option, const std::string &text)
    {
      std::istringstream entry(text.substr(0, text.find(';')));
      entry.imbue(std::locale::classic());
      double value = 0.0;
      if (!(entry >> value) || !std::isfinite(value) || !FitsInt(std::trunc(value)))
        vexoThrow() << "Option \"" << option << GreyLevelDifferenceDirectionText << text << "\"";
      return static_cast<int>(value);
    }
  } // namespace

  const std::array<const char *, NumberOfGreyLevelDifferenceFeatures> GreyLevelDifferenceNameTails = {
    ") Coarseness Means", ") Contrast Means", ") Busyness Means", ") Complexity Means", ") Strength Means"};

  int GreyLevelDifferenceBins(double range)
  {
    if (!FitsInt(std::trunc(range)))
      return 256;
    const int bins = static_cast<int>(range);
    return bins < 2 ? 256 : bins;
  }

  GIFNeighbourhoodGreyLevelDifference::GIFNeighbourhoodGreyLevelDifference()
  {
    SetShortName("ngld");
    SetLongName("NeighbourhoodGreyLevelDifference");
  }

  GIFNeighbourhoodGreyLevelDifference::GIFNeighbourhoodGreyLevelDifference(const GIFNeighbourhoodGreyLevelDifference &other)
    : Superclass(other), m_Range(other.m_Range), m_UseCtRange(other.m_UseCtRange)
  {
  }

  GIFNeighbourhoodGreyLevelDifference::GIFNeighbourhoodGreyLevelDifference(GIFNeighbourhoodGreyLevelDifference &&other)
    : Superclass(std::move(other)), m_Range(other.m_Range), m_UseCtRange(other.m_UseCtRange)
  {
  }

  GIFNeighbourhoodGreyLevelDifference::~GIFNeighbourhoodGreyLevelDifference() = default;

  std::vector<std::string> GIFNeighbourhoodGreyLevelDifference::GetClassHierarchy() const
  {
    return BuildClassHierarchy<Self>();
  }

  void GIFNeighbourhoodGreyLevelDifference::SetRange(double range)
  {
    // Written as a negated equality so that a NaN on either side counts as a change.
    if (!(m_Range == range))
    {
      m_Range = range;
      Modified();
    }
  }

  void GIFNeighbourhoodGreyLevelDifference::SetUseCtRange(bool useCtRange)
  {
    if (m_UseCtRange != useCtRange)
    {
      m_UseCtRange = useCtRange;
      Modified();
    }
  }

  FeatureValueList GIFNeighbourhoodGreyLevelDifference::CalculateFeatures(const Image::Pointer &image,
                                                                          const Image::Pointer &mask)
  {
    if (image.IsNull())
      vexoThrow() << "Neighbourhood grey-level difference: no image given";
    NeighbourhoodGreyLevelDifferenceSettings settings;
    settings.UseCtRange = m_UseCtRange;
    settings.Range = m_Range;
    settings.Direction = GetDirection();

    // A voxel counts only when every neighbour along the offsets lies in the mask. On the mask's
    // bounding box, a neighbour beyond the box's edge is missing, as it is outside the mask on the
    // whole image: no reach is needed. The grey levels span the whole image's range, which the
    // region step keeps for the classes computed one after the other on the image.
    constexpr unsigned int Reach = 0;
    const FeatureRegion region(image, mask, Reach);

    FeatureValueList featureList;
    const Image *regionImage = region.GetImage().GetPointer();
    AccessByItk(regionImage, [&](auto *typed) {
      if (!settings.UseCtRange)
        settings.WholeImageRange = region.GetWholeImageRange();
      CalculateNeighbourhoodGreyLevelDifferenceFeatures(typed, region.GetMask(), featureList, settings);
    });
    return featureList;
  }

  void GIFNeighbourhoodGreyLevelDifference::CalculateFeaturesUsingParameters(const Image::Pointer &feature,
                                                                             const Image::Pointer &,
                                                                             const Image::Pointer &maskNoNAN,
                                                                             FeatureValueList &featureList)
  {
    const ParameterMap parameter = GetParameter();
    if (parameter.count(GetLongName()) == 0)
      return;
    const std::string prefix = GetOptionPrefix();
    const std::string directionOption = prefix + "::direction";
    const std::string rangeOption = prefix + "::range";

    const int direction =
      parameter.count(directionOption) ? FirstEntryAsInt(directionOption, parameter.at(directionOption).ToString()) : 0;
    std::vector<double> ranges = {1.0};
    if (parameter.count(rangeOption))
      ranges = SplitDouble(parameter.at(rangeOption).ToString(), ';');

    // The values of every range are appended together, so a failure leaves the caller's list as it was.
    FeatureValueList features;
    for (double range : ranges)
    {
      quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, UsingParametersFunction)
        << GreyLevelDifferenceStartText << range << GreyLevelDifferenceLogEnd;
      SetRange(range);
      SetDirection(direction);
      const FeatureValueList values = CalculateFeatures(feature, maskNoNAN);
      features.insert(features.end(), values.begin(), values.end());
      quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, UsingParametersFunction)
        << GreyLevelDifferenceFinishedText << range << GreyLevelDifferenceLogEnd;
    }
    featureList.insert(featureList.end(), features.begin(), features.end());
  }

  std::vector<std::string> GIFNeighbourhoodGreyLevelDifference::GetFeatureNames()
  {
    std::vector<std::string> names;
    for (const char *feature : {"Coarseness", "Contrast", "Busyness", "Complexity", "Strength"})
    {
      names.push_back(std::string("NeighbourhoodGreyLevelDifference. ") + feature + " Means");
      names.push_back(std::string("NeighbourhoodGreyLevelDifference. ") + feature + " Std.");
    }
    return names;
  }

  void GIFNeighbourhoodGreyLevelDifference::AddArguments(vexoCommandLineParser &parser)
  {
    const std::string name = GetOptionPrefix();
    parser.addArgument(GetLongName(), name, vexoCommandLineParser::String, "Use Co-occurence matrix",
                       "calculates Co-occurence based features (new implementation)", us::Any(), true, false, false);
    // The dependence class has the same short name and registers the same range option: both read one value.
    const std::string rangeOption = name + "::range";
    bool rangeRegistered = false;
    for (const auto &argument : parser.getArgumentList())
      rangeRegistered = rangeRegistered || us::any_cast<std::string>(argument.at("longarg")) == rangeOption;
    if (!rangeRegistered)
      parser.addArgument(rangeOption, rangeOption, vexoCommandLineParser::String, "Cooc 2 Range",
                         "Define the range that is used (Semicolon-separated)", us::Any(), true, false, false);
    parser.addArgument(name + "::direction", name + "::dir", vexoCommandLineParser::String, "Int",
                       "Allows to specify the direction for Cooc and RL. 0: All directions, 1: Only single direction "
                       "(Test purpose), 2,3,4... without dimension 0,1,2... ",
                       us::Any(), true, false, false);
  }
} // namespace vexo
