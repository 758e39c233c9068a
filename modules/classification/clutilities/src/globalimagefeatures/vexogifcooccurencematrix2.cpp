/*
 * Computes the newer co-occurrence features, whose intensity limits and bin count come from a
 * quantifier rather than from the object's own intensity settings. The order is fixed: check the
 * range, build the FeatureRegion, initialize the quantifier on it, then call
 * CalculateWithCurrentQuantifier, which reads both the quantifier and m_Range. With a list of
 * ranges the quantifier is kept while SetRange changes m_Range before each pass.
 * CalculateCooccurenceFeatures then does the counting for the image's pixel type.
 */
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
    // A pair counts only when both voxels lie in the mask.
    constexpr unsigned int Reach = 0;
  } // namespace

  // The lower bound of 1 matters because the range is truncated to a whole distance: 1.5 is
  // accepted and becomes distance 1, while 0.5 would become 0 and is refused. An infinite range
  // fails the upper comparison.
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

  // m_Range is not part of the base object that is moved from, so reading it afterwards still
  // gives the old value.
  GIFCooccurenceMatrix2::GIFCooccurenceMatrix2(GIFCooccurenceMatrix2 &&other)
    : Superclass(std::move(other)), m_Range(other.m_Range)
  {
  }

  GIFCooccurenceMatrix2::~GIFCooccurenceMatrix2() = default;

  std::vector<std::string> GIFCooccurenceMatrix2::GetClassHierarchy() const { return BuildClassHierarchy<Self>(); }

  // Stores any value without checking it; an unusable range is reported only when features are
  // calculated. Setting the value already held does not call Modified(), except for NaN, which
  // never equals itself.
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
    // Checked first, so a bad range fails before a region or a quantifier is built.
    if (!IsValidCooccurenceRange(m_Range))
      vexoThrow() << CooccurenceErrorPrefix << CooccurenceRangeRuleText << m_Range;
    const FeatureRegion region(image, mask, Reach);
    InitializeQuantifier(region, 256);
    return CalculateWithCurrentQuantifier(region);
  }

  // Requires a quantifier that was initialized for this same region, and a valid m_Range. Both
  // callers see to that before the call; an old quantifier would bin the intensities with the
  // limits of another image.
  FeatureValueList GIFCooccurenceMatrix2::CalculateWithCurrentQuantifier(const FeatureRegion &region)
  {
    CooccurenceSettings settings;
    settings.Range = m_Range;
    settings.Direction = GetDirection();
    settings.MinimumIntensity = GetQuantifier()->GetMinimum();
    settings.MaximumIntensity = GetQuantifier()->GetMaximum();
    settings.Bins = static_cast<int>(GetQuantifier()->GetBins());
    settings.FeaturePrefix = FeatureDescriptionPrefix();

    FeatureValueList featureList;
    const Image *image = region.GetImage().GetPointer();
    AccessByItk(image, [&](auto *typed) { CalculateCooccurenceFeatures(typed, region.GetMask(), featureList, settings); });
    return featureList;
  }

  // Does nothing unless the long name is among the parameters. Unlike the deprecated class, this
  // one changes its own state: after the ranges "1;2;4" the object is left with range 4.
  void GIFCooccurenceMatrix2::CalculateFeaturesUsingParameters(const Image::Pointer &feature,
                                                               const Image::Pointer &,
                                                               const Image::Pointer &maskNoNAN,
                                                               FeatureValueList &featureList)
  {
    const ParameterMap parameter = GetParameter();
    if (parameter.count(GetLongName()) == 0)
      return;
    const std::string rangeOption = GetOptionPrefix() + "::range";

    // The value must be stored as a std::string, since any_cast throws for another type. A missing
    // option means one pass with range 1.
    std::vector<double> ranges = {1.0};
    if (parameter.count(rangeOption))
      ranges = SplitDouble(us::any_cast<std::string>(parameter.at(rangeOption)), ';');
    // Every range is checked before the first computation, so a bad entry leaves the list untouched.
    for (double range : ranges)
      if (!IsValidCooccurenceRange(range))
        vexoThrow() << "Option \"" << rangeOption << "\": " << CooccurenceRangeRuleText << range;

    const FeatureRegion region(feature, maskNoNAN, Reach);
    InitializeQuantifierFromParameters(region, 256);
    for (double range : ranges)
    {
      quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, UsingParametersFunction)
        << CooccurenceStartText << range << CooccurenceLogEnd;
      // Must come before the calculation, which takes its range from m_Range and not from the loop
      // variable.
      SetRange(range);
      // The quantifier depends on the image and mask only, not on the range: it is built once above.
      const FeatureValueList features = CalculateWithCurrentQuantifier(region);
      featureList.insert(featureList.end(), features.begin(), features.end());
      quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, UsingParametersFunction)
        << CooccurenceFinishedText << range << CooccurenceLogEnd;
    }
  }

  std::vector<std::string> GIFCooccurenceMatrix2::GetFeatureNames() { return {}; }

  // The range is written with the default stream format, so 1.0 gives "_Range-1" and 2.5 gives
  // "_Range-2.5". Ranges that agree in their first six significant digits produce the same text.
  std::string GIFCooccurenceMatrix2::GetCurrentFeatureEncoding()
  {
    std::ostringstream range;
    range << m_Range;
    return QuantifierParameterString() + "_Range-" + range.str();
  }

  // The keys have to match the ones CalculateFeaturesUsingParameters looks up: the long name as
  // the switch, and the prefix followed by "::range" for the semicolon-separated list.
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
