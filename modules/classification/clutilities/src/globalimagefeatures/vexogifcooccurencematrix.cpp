/*
 * Computes the deprecated co-occurrence features of an image inside a mask, either for the
 * object's own range or for a list of ranges read from the options. Both entry points build a
 * FeatureRegion and end in CalculateWithRange, which gathers the object's settings into one record
 * and hands it to CalculateDeprecatedCooccurenceFeatures for the image's actual pixel type. The
 * range travels as an argument, so working through a list leaves m_Range as it was. AddArguments
 * registers the options under the same keys that CalculateFeaturesUsingParameters looks up later.
 */
#include "vexogifcooccurencematrix.h"

#include <quolog.h>

#include "usany.h"
#include "vexoclasshierarchy.h"
#include "vexoimageaccessbyitk.h"

namespace vexo
{
  // The index of a name is the feature code that CalculateDeprecatedCooccurenceFeatures requests
  // from the texture filter, and results are paired with names by position. Inserting or moving an
  // entry alone would put wrong names on the values. For example, code 9 is reported as Contrast.
  const std::array<const char *, NumberOfDeprecatedCooccurenceFeatures> DeprecatedCooccurenceFeatureNames = {
    "Energy",
    "Entropy",
    "Correlation",
    "InverseDifferenceMoment",
    "Inertia",
    "ClusterShade",
    "ClusterProminence",
    "HaralickCorrelation",
    "Autocorrelation",
    "Contrast",
    "Dissimilarity",
    "MaximumProbability",
    "InverseVariance",
    "Homogeneity1",
    "ClusterTendency",
    "Variance",
    "SumAverage",
    "SumEntropy",
    "SumVariance",
    "DifferenceAverage",
    "DifferenceEntropy",
    "DifferenceVariance",
    "InverseDifferenceMomentNormalized",
    "InverseDifferenceNormalized",
    "InverseDifference",
    "JointAverage",
    "FirstMeasureOfInformationCorrelation",
    "SecondMeasureOfInformationCorrelation"};

  namespace
  {
    constexpr const char *UsingParametersFunction = "vexo::GIFCooccurenceMatrix::CalculateFeaturesUsingParameters";
    // A pair counts only when both voxels lie in the mask.
    constexpr unsigned int Reach = 0;
  } // namespace

  GIFCooccurenceMatrix::GIFCooccurenceMatrix()
  {
    SetShortName("deprecated-cooc");
    SetLongName("deprecated-cooccurence");
    SetFeatureClassName("Deprecated Co-occurence Features");
  }

  GIFCooccurenceMatrix::GIFCooccurenceMatrix(const GIFCooccurenceMatrix &other)
    : Superclass(other), m_Range(other.m_Range)
  {
  }

  // Only the base part is moved from, so other.m_Range is still intact when it is read after the
  // move.
  GIFCooccurenceMatrix::GIFCooccurenceMatrix(GIFCooccurenceMatrix &&other)
    : Superclass(std::move(other)), m_Range(other.m_Range)
  {
  }

  GIFCooccurenceMatrix::~GIFCooccurenceMatrix() = default;

  std::vector<std::string> GIFCooccurenceMatrix::GetClassHierarchy() const { return BuildClassHierarchy<Self>(); }

  FeatureValueList GIFCooccurenceMatrix::CalculateFeatures(const Image::Pointer &image, const Image::Pointer &mask)
  {
    return CalculateWithRange(FeatureRegion(image, mask, Reach), GetRange());
  }

  FeatureValueList GIFCooccurenceMatrix::CalculateWithRange(const FeatureRegion &region, double range)
  {
    FeatureValueList featureList;

    DeprecatedCooccurenceSettings settings;
    settings.range = range;
    settings.direction = GetDirection();
    settings.minimumIntensity = GetMinimumIntensity();
    settings.maximumIntensity = GetMaximumIntensity();
    settings.useMinimumIntensity = GetUseMinimumIntensity();
    settings.useMaximumIntensity = GetUseMaximumIntensity();
    settings.bins = GetBins();

    const Image *image = region.GetImage().GetPointer();
    AccessByItk(image, [&](auto *typed) {
      // One open limit is enough to need the range of the whole image. It has to be filled in
      // before the call below, because that call receives its own copy of the settings.
      if (!settings.useMinimumIntensity || !settings.useMaximumIntensity)
        settings.wholeImageRange = region.GetWholeImageRange();
      CalculateDeprecatedCooccurenceFeatures(typed, region.GetMask(), featureList, settings);
    });
    return featureList;
  }

  // Does nothing unless the long name is among the parameters. The second image is ignored and
  // maskNoNAN decides which voxels take part. Results are appended behind what the list already
  // holds, in the order of the ranges.
  void GIFCooccurenceMatrix::CalculateFeaturesUsingParameters(const Image::Pointer &feature,
                                                              const Image::Pointer &,
                                                              const Image::Pointer &maskNoNAN,
                                                              FeatureValueList &featureList)
  {
    const ParameterMap parameter = GetParameter();
    const std::string name = GetOptionPrefix();
    if (parameter.count(GetLongName()) == 0)
      return;

    // Without the option there is a single pass with range 1; the text "1;2.5" gives two passes,
    // first 1 and then 2.5.
    std::vector<double> ranges = {1.0};
    if (parameter.count(name + "::range"))
      ranges = SplitDouble(parameter.at(name + "::range").ToString(), ';');

    const FeatureRegion region(feature, maskNoNAN, Reach);
    for (const double range : ranges)
    {
      quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, UsingParametersFunction)
        << DeprecatedCooccurenceStartText << range << "....";
      // This object's direction and intensity limits hold for every range; its own range stays.
      const FeatureValueList features = CalculateWithRange(region, range);
      featureList.insert(featureList.end(), features.begin(), features.end());
      quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, UsingParametersFunction)
        << DeprecatedCooccurenceFinishedText << range << "....";
    }
  }

  std::vector<std::string> GIFCooccurenceMatrix::GetFeatureNames()
  {
    return {"co-occ. Energy Means", "co-occ. Energy Std."};
  }

  // The first key is the long name and the second is the prefix followed by "::range".
  // CalculateFeaturesUsingParameters composes both again, so a change here must be made there too.
  void GIFCooccurenceMatrix::AddArguments(vexoCommandLineParser &parser)
  {
    const std::string name = GetOptionPrefix();
    parser.addArgument(GetLongName(), name, vexoCommandLineParser::Bool, "Use Co-occurence matrix",
                       "calculates Co-occurence based features", us::Any(), true, false, false);
    parser.addArgument(name + "::range", name + "::range", vexoCommandLineParser::String, "Cooc 2 Range",
                       "Define the range that is used (Semicolon-separated)", us::Any(), true, false, false);
  }
} // namespace vexo
