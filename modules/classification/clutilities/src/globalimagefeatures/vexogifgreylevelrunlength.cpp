/*
 * Reports run-length texture values for the masked part of an image, three per feature. Both ways
 * in, the direct call and the one driven by parameters, build a FeatureRegion, set up the
 * quantifier from it and then share CalculateWithQuantifier. That step copies the quantifier's
 * range and bin count into a settings object and dispatches on the pixel type to the template that
 * does the counting. The quantifier is state of the object, so it has to be initialised before the
 * shared step reads it.
 */
#include "vexogifgreylevelrunlength.h"

#include <quolog.h>

#include "usany.h"
#include "vexoclasshierarchy.h"
#include "vexoimageaccessbyitk.h"

namespace vexo
{
  namespace
  {
    constexpr const char *CalculateFunction = "vexo::GIFGreyLevelRunLength::CalculateFeatures";
    constexpr const char *UsingParametersFunction = "vexo::GIFGreyLevelRunLength::CalculateFeaturesUsingParameters";
    // A run joins mask voxels only.
    constexpr unsigned int Reach = 0;
  } // namespace

  // The row is the feature code of the run-length filter; the column picks the mean over the
  // offsets, their standard deviation or the value of the combined matrix. The computation looks
  // names up by position alone, so a moved row mislabels values without any error. Run percentage,
  // for example, has to stay in the row numbered itk::Statistics::RunPercentage, here row 12
  // counted from 0.
  const std::array<std::array<const char *, 3>, NumberOfRunLengthFeatureNames> RunLengthFeatureNames = {{
    {"Short run emphasis Means", "Short run emphasis Std.", "Short run emphasis Comb."},
    {"Long run emphasis Means", "Long run emphasis Std.", "Long run emphasis Comb."},
    {"Grey level nonuniformity Means", "Grey level nonuniformity Std.", "Grey level nonuniformity Comb."},
    {"Grey level nonuniformity normalized Means", "Grey level nonuniformity normalized Std.",
     "Grey level nonuniformity normalized Comb."},
    {"Run length nonuniformity Means", "Run length nonuniformity Std.", "Run length nonuniformity Comb."},
    {"Run length nonuniformity normalized Means", "Run length nonuniformity normalized Std.",
     "Run length nonuniformity normalized Comb."},
    {"Low grey level run emphasis Means", "Low grey level run emphasis Std.", "Low grey level run emphasis Comb."},
    {"High grey level run emphasis Means", "High grey level run emphasis Std.", "High grey level run emphasis Comb."},
    // Two blanks before "Std." and "Comb.": these are the established column names.
    {"Short run low grey level emphasis Means", "Short run low grey level emphasis  Std.",
     "Short run low grey level emphasis  Comb."},
    {"Short run high grey level emphasis Means", "Short run high grey level emphasis Std.",
     "Short run high grey level emphasis Comb."},
    {"Long run low grey level emphasis Means", "Long run low grey level emphasis Std.",
     "Long run low grey level emphasis Comb."},
    {"Long run high grey level emphasis Means", "Long run high grey level emphasis Std.",
     "Long run high grey level emphasis Comb."},
    {"Run percentage Means", "Run percentage Std.", "Run percentage Comb."},
    {"Number of runs Means", "Number of runs Std.", "Number of runs Comb."},
    {"Grey level variance Means", "Grey level variance Std.", "Grey level variance Comb."},
    {"Run length variance Means", "Run length variance Std.", "Run length variance Comb."},
    {"Run length entropy Means", "Run length entropy Std.", "Run length entropy Comb."},
  }};

  GIFGreyLevelRunLength::GIFGreyLevelRunLength()
  {
    SetShortName("rl");
    // The long name is also the command-line argument and the key that
    // CalculateFeaturesUsingParameters looks up, so changing it changes the option users pass.
    SetLongName("run-length");
    SetFeatureClassName("Run Length");
  }

  // Only the base class is copied. A field added to this class has to be handled here and in the
  // move constructor.
  GIFGreyLevelRunLength::GIFGreyLevelRunLength(const GIFGreyLevelRunLength &other) : Superclass(other) {}

  GIFGreyLevelRunLength::GIFGreyLevelRunLength(GIFGreyLevelRunLength &&other) : Superclass(std::move(other)) {}

  GIFGreyLevelRunLength::~GIFGreyLevelRunLength() = default;

  std::vector<std::string> GIFGreyLevelRunLength::GetClassHierarchy() const { return BuildClassHierarchy<Self>(); }

  FeatureValueList GIFGreyLevelRunLength::CalculateFeatures(const Image::Pointer &image, const Image::Pointer &mask)
  {
    const FeatureRegion region(image, mask, Reach);
    // This must come before the call below, which only reads the quantifier. The range is taken
    // from the region, not from the image passed in.
    InitializeQuantifier(region, 256);
    return CalculateWithQuantifier(region);
  }

  // Expects an initialised quantifier and turns its state into plain settings, so the template
  // needs no access to this object.
  FeatureValueList GIFGreyLevelRunLength::CalculateWithQuantifier(const FeatureRegion &region)
  {
    FeatureValueList featureList;

    RunLengthSettings settings;
    settings.Direction = static_cast<std::uint32_t>(GetDirection());
    settings.MinimumIntensity = GetQuantifier()->GetMinimum();
    settings.MaximumIntensity = GetQuantifier()->GetMaximum();
    // The count becomes signed here; the computation replaces a value below 2 by 256.
    settings.Bins = static_cast<std::int32_t>(GetQuantifier()->GetBins());
    settings.FeaturePrefix = FeatureDescriptionPrefix();

    // These four lines carry the name of CalculateFeatures even when the call came through
    // CalculateFeaturesUsingParameters.
    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, CalculateFunction) << settings.MinimumIntensity;
    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, CalculateFunction) << settings.MaximumIntensity;
    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, CalculateFunction) << settings.Direction;
    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, CalculateFunction) << settings.Bins;

    const Image *image = region.GetImage().GetPointer();
    // The generic lambda is compiled for each pixel type and dimension the access helper offers,
    // and each needs an instance of the template. Image and mask both come from the region because
    // the computation compares their sizes.
    AccessByItk(image, [&](auto *typed) {
      CalculateGreyLevelRunLengthFeatures(typed, region.GetMask(), featureList, settings);
    });
    return featureList;
  }

  void GIFGreyLevelRunLength::CalculateFeaturesUsingParameters(const Image::Pointer &feature,
                                                               const Image::Pointer &,
                                                               const Image::Pointer &maskNoNAN,
                                                               FeatureValueList &featureList)
  {
    const ParameterMap parameter = GetParameter();
    // Only the presence of the key counts, its value is not read here. Without it the list stays
    // untouched and no region is built.
    if (parameter.count(GetLongName()) == 0)
      return;
    const FeatureRegion region(feature, maskNoNAN, Reach);
    InitializeQuantifierFromParameters(region, 256);
    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, UsingParametersFunction) << RunLengthStartText;
    const FeatureValueList features = CalculateWithQuantifier(region);
    // Appending keeps the values that are already in the caller's list.
    featureList.insert(featureList.end(), features.begin(), features.end());
    quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, UsingParametersFunction) << RunLengthFinishedText;
  }

  // No names are listed here; they arrive together with the values, with the prefix already added.
  std::vector<std::string> GIFGreyLevelRunLength::GetFeatureNames() { return {}; }

  std::string GIFGreyLevelRunLength::GetCurrentFeatureEncoding() { return QuantifierParameterString(); }

  void GIFGreyLevelRunLength::AddArguments(vexoCommandLineParser &parser)
  {
    const std::string name = GetOptionPrefix();
    parser.addArgument(GetLongName(), name, vexoCommandLineParser::Bool, "Use Run-Length",
                       "Calculates Run-Length based features", us::Any(), true, false, false);
    // The quantifier's options are registered beside the switch, since the run with parameters
    // sets its quantifier up from the parsed values.
    AddQuantifierArguments(parser);
  }
} // namespace vexo
