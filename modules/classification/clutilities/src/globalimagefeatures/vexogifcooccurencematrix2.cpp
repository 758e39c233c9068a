#include "vexogifcooccurencematrix2.h"

#include <quolog.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "usany.h"
#include "vexoclasshierarchy.h"
#include "vexoexception.h"
#include "vexoimageaccessbyitk.h"

namespace vexo
{
  namespace
  {
    constexpr const char *UsingParametersFunction = "vexo::GIFCooccurenceMatrix2::CalculateFeaturesUsingParameters";
  }

  bool IsValidCooccurenceRange(double range)
  {
    // The comparisons are false for NaN; trunc(range) must fit the builder's int distance.
    return range >= 1.0 && range <= static_cast<double>(std::numeric_limits<int>::max());
  }

  GIFCooccurenceMatrix2::GIFCooccurenceMatrix2()
  {
    SetShortName("cooc2");
    SetLongName("cooccurence2");
    SetFeatureClassName("Co-occurenced Based Features");
  }

  GIFCooccurenceMatrix2::GIFCooccurenceMatrix2(const GIFCooccurenceMatrix2 &other)
    : Superclass(other), m_Range(other.m_Range)
  {
  }

  GIFCooccurenceMatrix2::GIFCooccurenceMatrix2(GIFCooccurenceMatrix2 &&other)
    : Superclass(std::move(other)), m_Range(other.m_Range)
  {
  }

  GIFCooccurenceMatrix2::~GIFCooccurenceMatrix2() = default;

  std::vector<std::string> GIFCooccurenceMatrix2::GetClassHierarchy() const { return BuildClassHierarchy<Self>(); }

  void GIFCooccurenceMatrix2::SetRange(double range)
  {
    // Written as a negated equality so that a NaN on either side counts as a change.
    if (!(m_Range == range))
    {
      m_Range = range;
      Modified();
    }
  }

  FeatureValueList GIFCooccurenceMatrix2::CalculateFeatures(const Image::Pointer &image, const Image::Pointer &mask)
  {
    if (!IsValidCooccurenceRange(m_Range))
      vexoThrow() << CooccurenceErrorPrefix << CooccurenceRangeRuleText << m_Range;
    InitializeQuantifier(image, mask, 256);
    return CalculateWithCurrentQuantifier(image, mask);
  }

  FeatureValueList GIFCooccurenceMatrix2::CalculateWithCurrentQuantifier(const Image::Pointer &image,
                                                                         const Image::Pointer &mask)
  {
    CooccurenceSettings settings;
    settings.Range = m_Range;
    settings.Direction = GetDirection();
    settings.MinimumIntensity = GetQuantifier()->GetMinimum();
    settings.MaximumIntensity = GetQuantifier()->GetMaximum();
    settings.Bins = static_cast<int>(GetQuantifier()->GetBins());
    settings.FeaturePrefix = FeatureDescriptionPrefix();

    FeatureValueList featureList;
    AccessByItk(image.GetPointer(), [&](auto *typed) { CalculateCooccurenceFeatures(typed, mask, featureList, settings); });
    return featureList;
  }

  void GIFCooccurenceMatrix2::CalculateFeaturesUsingParameters(const Image::Pointer &feature,
                                                               const Image::Pointer &,
                                                               const Image::Pointer &maskNoNAN,
                                                               FeatureValueList &featureList)
  {
    const ParameterMap parameter = GetParameter();
    if (parameter.count(GetLongName()) == 0)
      return;
    const std::string rangeOption = GetOptionPrefix() + "::range";

    std::vector<double> ranges = {1.0};
    if (parameter.count(rangeOption))
      ranges = SplitDouble(us::any_cast<std::string>(parameter.at(rangeOption)), ';');
    // Every range is checked before the first computation, so a bad entry leaves the list untouched.
    for (double range : ranges)
      if (!IsValidCooccurenceRange(range))
        vexoThrow() << "Option \"" << rangeOption << "\": " << CooccurenceRangeRuleText << range;

    InitializeQuantifierFromParameters(feature, maskNoNAN, 256);
    for (double range : ranges)
    {
      quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, UsingParametersFunction)
        << CooccurenceStartText << range << CooccurenceLogEnd;
      SetRange(range);
      // The quantifier depends on the image and mask only, not on the range: it is built once above.
      const FeatureValueList features = CalculateWithCurrentQuantifier(feature, maskNoNAN);
      featureList.insert(featureList.end(), features.begin(), features.end());
      quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, UsingParametersFunction)
        << CooccurenceFinishedText << range << CooccurenceLogEnd;
    }
  }

  std::vector<std::string> GIFCooccurenceMatrix2::GetFeatureNames() { return {}; }

  std::string GIFCooccurenceMatrix2::GetCurrentFeatureEncoding()
  {
    std::ostringstream range;
    range << m_Range;
    return QuantifierParameterString() + "_Range-" + range.str();
  }

  void GIFCooccurenceMatrix2::AddArguments(vexoCommandLineParser &parser)
  {
    const std::string name = GetOptionPrefix();
    parser.addArgument(GetLongName(), name, vexoCommandLineParser::Bool, "Use Co-occurence matrix",
                       "calculates Co-occurence based features (new implementation)", us::Any(), true, false, false);
    parser.addArgument(name + "::range", name + "::range", vexoCommandLineParser::String, "Cooc 2 Range",
                       "Define the range that is used (Semicolon-separated)", us::Any(), true, false, false);
    AddQuantifierArguments(parser);
  }
} // namespace vexo
