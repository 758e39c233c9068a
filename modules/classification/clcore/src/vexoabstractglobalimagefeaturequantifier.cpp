/*
 * Turns the settings for minimum, maximum, bin count, bin size and mask use into an intensity
 * quantifier. SelectRule maps the five switches to one rule, and both BuildQuantifier and
 * QuantifierParameterString work from that rule, so the encoded text and the binning follow the
 * same choice. InitializeQuantifierFromParameters first copies the options declared by
 * AddQuantifierArguments, and their general counterparts, into the object's settings;
 * InitializeQuantifier takes the settings as they stand. Under the default rule the text needs the
 * built quantifier, so it should be asked for after initialization.
 */
#include "vexoabstractglobalimagefeature.h"

#include <cmath>
#include <functional>
#include <locale>
#include <sstream>

#include "usany.h"
#include "vexoexception.h"

namespace vexo
{
  namespace
  {
    // Labels and help texts of the quantifier options; the last two options share theirs.
    constexpr const char *IgnoreGlobalHistogramLabel = "Ignore the global histogram Parameters";
    constexpr const char *IgnoreGlobalHistogramHelp = "Ignores the global histogram parameters";

    // Names starting with Image take the open ends of the range from the whole image, those
    // starting with Region from the masked voxels. A trailing Min or Max says which end is given
    // by the user. A new rule needs a case in SelectRule, BuildQuantifier and
    // QuantifierParameterString, and an entry in the Has and Reads helpers where it fits them.
    enum class QuantifierRule
    {
      MinMaxBinsize = 1,
      MinBinsBinsize,
      MinMaxBins,
      ImageBinsizeMin,
      ImageBinsizeMax,
      ImageBinsize,
      RegionBinsizeMin,
      RegionBinsizeMax,
      RegionBinsize,
      ImageBinsMin,
      ImageBinsMax,
      ImageBins,
      RegionBinsMin,
      RegionBinsMax,
      RegionBins,
      IgnoreMaskOnly,
      Default
    };

    // The order of the tests is the priority where the switches say more than a quantifier needs.
    // With all four value switches on, minimum, maximum and bin size win and the bin count is
    // ignored. A minimum and maximum without bins or bin size do not select a rule of their own,
    // so the limits then have no effect.
    QuantifierRule SelectRule(bool useMin, bool useMax, bool useBins, bool useBinsize, bool ignoreMask)
    {
      if (useMin && useMax && useBinsize)
        return QuantifierRule::MinMaxBinsize;
      if (useMin && useBins && useBinsize)
        return QuantifierRule::MinBinsBinsize;
      if (useMin && useMax && useBins)
        return QuantifierRule::MinMaxBins;
      // Minimum and maximum cannot both be on here, as that case has returned above; testing
      // useMin first therefore hides no maximum. A bin count that is also on is ignored: maximum,
      // bins and bin size with the mask in use give RegionBinsizeMax.
      if (useBinsize)
      {
        if (ignoreMask)
          return useMin ? QuantifierRule::ImageBinsizeMin
                        : (useMax ? QuantifierRule::ImageBinsizeMax : QuantifierRule::ImageBinsize);
        return useMin ? QuantifierRule::RegionBinsizeMin
                      : (useMax ? QuantifierRule::RegionBinsizeMax : QuantifierRule::RegionBinsize);
      }
      // Reached only without a bin size, and again with at most one of the two limits on.
      if (useBins)
      {
        if (ignoreMask)
          return useMin ? QuantifierRule::ImageBinsMin : (useMax ? QuantifierRule::ImageBinsMax : QuantifierRule::ImageBins);
        return useMin ? QuantifierRule::RegionBinsMin : (useMax ? QuantifierRule::RegionBinsMax : QuantifierRule::RegionBins);
      }
      // Differs from Default in more than the range: this rule takes the object's own bin count
      // although its switch is off, while Default takes the caller's count.
      if (ignoreMask)
        return QuantifierRule::IgnoreMaskOnly;
      return QuantifierRule::Default;
    }

    // MinBinsBinsize is left out on purpose of the test: its upper end follows from the bin count
    // and size, so no voxel range has to be read or checked.
    bool HasGivenMinimumOnly(QuantifierRule rule)
    {
      return rule == QuantifierRule::ImageBinsizeMin || rule == QuantifierRule::RegionBinsizeMin ||
             rule == QuantifierRule::ImageBinsMin || rule == QuantifierRule::RegionBinsMin;
    }

    bool HasGivenMaximumOnly(QuantifierRule rule)
    {
      return rule == QuantifierRule::ImageBinsizeMax || rule == QuantifierRule::RegionBinsizeMax ||
             rule == QuantifierRule::ImageBinsMax || rule == QuantifierRule::RegionBinsMax;
    }

    // Sees the voxel range before a rule that takes one end from the voxels uses it.
    using VoxelRangeCheck = std::function<void(bool wholeImage, double voxelMinimum, double voxelMaximum)>;

    bool ReadsWholeImage(QuantifierRule rule)
    {
      return rule == QuantifierRule::ImageBinsizeMin || rule == QuantifierRule::ImageBinsizeMax ||
             rule == QuantifierRule::ImageBinsize || rule == QuantifierRule::ImageBinsMin ||
             rule == QuantifierRule::ImageBinsMax || rule == QuantifierRule::ImageBins ||
             rule == QuantifierRule::IgnoreMaskOnly;
    }

    // Builds the quantifier of a rule. The range of the whole image comes from the region step,
    // which reads the volume once for all classes; the masked range is found on the region. The
    // rules with one given end read the voxel range once and pass both ends on, so that a check of
    // the given end costs no second pass.
    IntensityQuantifier::Pointer BuildQuantifier(QuantifierRule rule, double min, double max, unsigned int bins,
                                                 double binsize, const FeatureRegion &region,
                                                 unsigned int defaultBins, const VoxelRangeCheck &check)
    {
      auto q = IntensityQuantifier::New();
      // The range a whole-image initializer finds: the same start values and comparisons.
      auto wholeImageEnds = [&](double &low, double &high) {
        // Tested before the range is requested, so that a missing image is reported with the
        // quantifier's own message.
        if (region.GetWholeImage().IsNull())
          vexoThrow() << QuantifierNoImageMessage;
        const ImageIntensityRange whole = region.GetWholeImageRange();
        low = whole.PixelTypeMinimum();
        high = whole.PixelTypeMaximum();
      };
      // A one-bin quantifier of the voxels gives their range with the quantifier's own input checks.
      auto voxelRange = [&]() {
        // The bin count of 1 is arbitrary, since just the minimum and maximum of this temporary
        // quantifier are read.
        auto range = IntensityQuantifier::New();
        if (ReadsWholeImage(rule))
        {
          double low, high;
          wholeImageEnds(low, high);
          range->InitializeByMinimumMaximum(low, high, 1);
        }
        else
          range->InitializeByImageRegion(region.GetImage(), region.GetMask(), 1);
        return range;
      };
      // These rules mix one given end with one end from the voxels, and return from this block
      // before the switch.
      if (HasGivenMinimumOnly(rule) || HasGivenMaximumOnly(rule))
      {
        const auto range = voxelRange();
        // The check may throw, so it runs before the mixed range reaches the quantifier.
        // InitializeQuantifier passes no check, which leaves the function empty and must be tested
        // for.
        if (check)
          check(ReadsWholeImage(rule), range->GetMinimum(), range->GetMaximum());
        // With voxels from 10 to 200, a given minimum of 50 yields the range 50 to 200, and a
        // given maximum of 150 yields 10 to 150.
        const double low = HasGivenMinimumOnly(rule) ? min : range->GetMinimum();
        const double high = HasGivenMinimumOnly(rule) ? range->GetMaximum() : max;
        // Separates the rules that fix the bin size from those that fix the bin count; only the
        // matching one of binsize and bins is used.
        const bool bySize = rule == QuantifierRule::ImageBinsizeMin || rule == QuantifierRule::ImageBinsizeMax ||
                            rule == QuantifierRule::RegionBinsizeMin || rule == QuantifierRule::RegionBinsizeMax;
        if (bySize)
          q->InitializeByBinsizeAndMaximum(low, high, binsize);
        else
          q->InitializeByMinimumMaximum(low, high, bins);
        return q;
      }
      switch (rule)
      {
        case QuantifierRule::MinMaxBinsize:
          q->InitializeByBinsizeAndMaximum(min, max, binsize);
          break;
        case QuantifierRule::MinBinsBinsize:
          // The maximum is not passed: start, count and size already fix the range.
          q->InitializeByBinsizeAndBins(min, bins, binsize);
          break;
        case QuantifierRule::MinMaxBins:
          q->InitializeByMinimumMaximum(min, max, bins);
          break;
        case QuantifierRule::ImageBinsize:
        {
          // InitializeByImageAndBinsize and InitializeByImage, on the range the region step found.
          double low, high;
          wholeImageEnds(low, high);
          q->InitializeByBinsizeAndMaximum(low, high, binsize);
          break;
        }
        case QuantifierRule::RegionBinsize:
          q->InitializeByImageRegionAndBinsize(region.GetImage(), region.GetMask(), binsize);
          break;
        case QuantifierRule::ImageBins:
        // Shares the code of ImageBins, so the bin count setting applies even though its switch is
        // off.
        case QuantifierRule::IgnoreMaskOnly:
        {
          double low, high;
          wholeImageEnds(low, high);
          q->InitializeByMinimumMaximum(low, high, bins);
          break;
        }
        case QuantifierRule::RegionBins:
          q->InitializeByImageRegion(region.GetImage(), region.GetMask(), bins);
          break;
        case QuantifierRule::Default:
          // The one place where the caller's default bin count is used.
          q->InitializeByImageRegion(region.GetImage(), region.GetMask(), defaultBins);
          break;
        default: // the one-given-end rules, handled above
          break;
      }
      return q;
    }

    // The parser delivers floating-point options in single precision; they are stored widened.
    double FloatOption(const ParameterMap &parameter, const std::string &key)
    {
      // The key must be present and hold a float, as at() and any_cast throw otherwise; callers
      // test for the key first. Widening keeps the single-precision rounding, so 0.1 arrives as
      // about 0.100000001.
      return static_cast<double>(us::any_cast<float>(parameter.at(key)));
    }
  } // namespace

  // InitializeQuantifierFromParameters looks values up by the first name of each option, such as
  // "::minimum" and not "::min", and casts them to the type declared here. Names and types must
  // therefore be changed in both places together.
  void AbstractGlobalImageFeature::AddQuantifierArguments(vexoCommandLineParser &parser)
  {
    const std::string p = this->GetOptionPrefix();
    parser.addArgument(p + "::minimum", p + "::min", vexoCommandLineParser::Float,
                       "Minium Intensity for Quantification", "Defines the minimum Intensity used for Quantification",
                       us::Any(), true, false, false);
    parser.addArgument(p + "::maximum", p + "::max", vexoCommandLineParser::Float,
                       "Maximum Intensity for Quantification", "Defines the maximum Intensity used for Quantification",
                       us::Any(), true, false, false);
    parser.addArgument(p + "::bins", p + "::bins", vexoCommandLineParser::Int, "Number of Bins",
                       "Define the number of bins that is used ", us::Any(), true, false, false);
    parser.addArgument(p + "::binsize", p + "::binsize", vexoCommandLineParser::Float, "Binsize",
                       "Define the size of the used bins", us::Any(), true, false, false);
    parser.addArgument(p + "::ignore-global-histogram", p + "::ignore-global-histogram", vexoCommandLineParser::Bool,
                       IgnoreGlobalHistogramLabel, IgnoreGlobalHistogramHelp, us::Any(), true, false, false);
    parser.addArgument(p + "::ignore-mask-for-histogram", p + "::ignore-mask", vexoCommandLineParser::Bool,
                       IgnoreGlobalHistogramLabel, IgnoreGlobalHistogramHelp, us::Any(), true, false, false);
  }

  void AbstractGlobalImageFeature::InitializeQuantifierFromParameters(const Image::Pointer &feature,
                                                                      const Image::Pointer &mask,
                                                                      unsigned int defaultBins)
  {
    // Wrapping the pair in a region lets both overloads share one path; the temporary region lasts
    // for the whole call.
    this->InitializeQuantifierFromParameters(FeatureRegion(feature, mask, 0), defaultBins);
  }

  // Works in three steps: copy the options into the settings, choose the rule from the settings,
  // then check the range and build. Settings made earlier through the setters stay in force where
  // no option replaces them, unless the general histogram is ignored.
  void AbstractGlobalImageFeature::InitializeQuantifierFromParameters(const FeatureRegion &region, unsigned int defaultBins)
  {
    // Taken once, so that all the readers below see the same dictionary.
    const ParameterMap parameter = this->GetParameter();
    const std::string p = this->GetOptionPrefix();

    // Option that last set the minimum or maximum, so that a range error can name it.
    std::string minimumOption = "minimum intensity";
    std::string maximumOption = "maximum intensity";

    // An absent key leaves the setting alone, which lets a later call override an earlier one
    // without resetting it. The other readers work the same way.
    auto readIgnoreMask = [&](const std::string &key) {
      if (parameter.count(key))
        this->SetIgnoreMask(us::any_cast<bool>(parameter.at(key)));
    };
    // Validates before it stores, so a rejected value leaves the minimum and its switch as they
    // were. Storing a value also turns its switch on, without which SelectRule would not consider
    // it.
    auto readMinimum = [&](const std::string &key) {
      if (!parameter.count(key))
        return;
      const double value = FloatOption(parameter, key);
      if (!std::isfinite(value))
        vexoThrow() << "Option \"" << key << "\": the minimum intensity must be a finite number, got " << value;
      this->SetMinimumIntensity(value);
      this->SetUseMinimumIntensity(true);
      minimumOption = key;
    };
    auto readMaximum = [&](const std::string &key) {
      if (!parameter.count(key))
        return;
      const double value = FloatOption(parameter, key);
      if (!std::isfinite(value))
        vexoThrow() << "Option \"" << key << "\": the maximum intensity must be a finite number, got " << value;
      this->SetMaximumIntensity(value);
      this->SetUseMaximumIntensity(true);
      maximumOption = key;
    };
    auto readBins = [&](const std::string &key) {
      if (!parameter.count(key))
        return;
      const int value = us::any_cast<int>(parameter.at(key));
      // The count is cast to unsigned when the quantifier is built, where -1 would turn into a
      // huge number of bins.
      if (value < 1)
        vexoThrow() << "Option \"" << key << "\": the number of bins must be at least 1, got " << value;
      this->SetBins(value);
      this->SetUseBins(true);
    };
    auto readBinsize = [&](const std::string &key) {
      if (!parameter.count(key))
        return;
      const double value = FloatOption(parameter, key);
      // Written as a negated comparison so that NaN is rejected along with zero and negative
      // sizes; infinity is caught by the second test.
      if (!(value > 0.0) || !std::isfinite(value))
        vexoThrow() << "Option \"" << key << "\": the bin size must be a finite number above 0, got " << value;
      this->SetBinsize(value);
      this->SetUseBinsize(true);
    };

    // The command line stores a given switch as true; a panel also passes an unticked one, as false,
    // which keeps the general binning. Any other value drops it, as the key's presence always did.
    const auto ignoreGlobal = parameter.find(p + "::ignore-global-histogram");
    // The type is tested before the cast, because any_cast would throw on a value that is not a
    // bool.
    const bool ignoresGlobal = ignoreGlobal != parameter.end() &&
                               !(ignoreGlobal->second.Type() == typeid(bool) && !us::any_cast<bool>(ignoreGlobal->second));
    if (ignoresGlobal)
    {
      // Clears the switches but not the stored numbers, and also drops limits set through the
      // setters. The mask setting is kept. The feature's own options below can turn the switches
      // on again.
      this->SetUseMinimumIntensity(false);
      this->SetUseMaximumIntensity(false);
      this->SetUseBinsize(false);
      this->SetUseBins(false);
    }
    else
    {
      readIgnoreMask(GlobalIgnoreMaskKey);
      readMinimum(GlobalMinimumIntensityKey);
      readMaximum(GlobalMaximumIntensityKey);
      readBins(GlobalBinsKey);
      readBinsize(GlobalBinsizeKey);
    }
    // The feature's own options come after the general ones so that they win: general bins of 32
    // and own bins of 10 end with 10. Switches add up, however, so a general bin size together
    // with an own bin count leaves both on, and SelectRule ranks them.
    readIgnoreMask(p + "::ignore-mask-for-histogram");
    readMinimum(p + "::minimum");
    readMaximum(p + "::maximum");
    readBins(p + "::bins");
    readBinsize(p + "::binsize");

    // Read back from the settings and not from the dictionary, since a limit may also come from a
    // setter.
    const double minimum = this->GetMinimumIntensity();
    const double maximum = this->GetMaximumIntensity();
    const QuantifierRule rule = SelectRule(this->GetUseMinimumIntensity(), this->GetUseMaximumIntensity(),
                                           this->GetUseBins(), this->GetUseBinsize(), this->GetIgnoreMask());
    // Covers the rules where both ends are given, so the comparison needs no voxels. Equal limits
    // pass.
    const bool rangeGiven = rule == QuantifierRule::MinMaxBinsize || rule == QuantifierRule::MinMaxBins;
    if (rangeGiven && minimum > maximum)
      vexoThrow() << "Option \"" << minimumOption << "\": the minimum intensity " << minimum
                  << " lies above the maximum intensity " << maximum << " (\"" << maximumOption << "\")";

    // Where one end of the range comes from the voxels, a given end on the wrong side of it would
    // need a negative number of bins or a negative bin size; the check sees the voxel range the
    // quantifier is built from.
    auto checkVoxelRange = [&](bool wholeImage, double voxelMinimum, double voxelMaximum) {
      const char *where = wholeImage ? "image" : "masked";
      // With a masked maximum of 200, a minimum of 300 is refused and one of 200 is accepted. A
      // minimum below the voxel minimum also passes and merely widens the range.
      if (HasGivenMinimumOnly(rule) && minimum > voxelMaximum)
        vexoThrow() << "Option \"" << minimumOption << "\": the minimum intensity " << minimum << " lies above the "
                    << where << " maximum " << voxelMaximum;
      // The mirror case: with a masked minimum of 10, a maximum of 5 is refused and one of 10 is
      // accepted.
      if (HasGivenMaximumOnly(rule) && maximum < voxelMinimum)
        vexoThrow() << "Option \"" << maximumOption << "\": the maximum intensity " << maximum << " lies below the "
                    << where << " minimum " << voxelMinimum;
    };
    // Assigned once the build has succeeded, so an exception keeps the previous quantifier,
    // although the settings may already have changed.
    m_Quantifier = BuildQuantifier(rule, minimum, maximum, static_cast<unsigned int>(this->GetBins()), this->GetBinsize(),
                                   region, defaultBins, checkVoxelRange);
  }

  void AbstractGlobalImageFeature::InitializeQuantifier(const Image::Pointer &feature,
                                                        const Image::Pointer &mask,
                                                        unsigned int defaultBins)
  {
    this->InitializeQuantifier(FeatureRegion(feature, mask, 0), defaultBins);
  }

  // Reads no dictionary and makes none of the range checks of the parameter variant; the caller is
  // responsible for the limits it has set.
  void AbstractGlobalImageFeature::InitializeQuantifier(const FeatureRegion &region, unsigned int defaultBins)
  {
    const QuantifierRule rule = SelectRule(this->GetUseMinimumIntensity(), this->GetUseMaximumIntensity(),
                                           this->GetUseBins(), this->GetUseBinsize(), this->GetIgnoreMask());
    m_Quantifier = BuildQuantifier(rule, this->GetMinimumIntensity(), this->GetMaximumIntensity(),
                                   static_cast<unsigned int>(this->GetBins()), this->GetBinsize(), region, defaultBins,
                                   nullptr);
  }

  // Encodes the settings that the chosen rule uses and leaves out the ignored ones: minimum 0,
  // maximum 100 and 10 bins give "Min-0_Max-100_Bins-10". The classic locale keeps the text the
  // same on every system language, without digit grouping or a decimal comma.
  std::string AbstractGlobalImageFeature::QuantifierParameterString()
  {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    const double min = this->GetMinimumIntensity();
    const double max = this->GetMaximumIntensity();
    const int bins = this->GetBins();
    const double binsize = this->GetBinsize();
    switch (SelectRule(this->GetUseMinimumIntensity(), this->GetUseMaximumIntensity(), this->GetUseBins(),
                       this->GetUseBinsize(), this->GetIgnoreMask()))
    {
      case QuantifierRule::MinMaxBinsize:
        text << "Min-" << min << "_Max-" << max << "_BS-" << binsize;
        break;
      case QuantifierRule::MinBinsBinsize:
        text << "Min-" << min << "_Bins-" << bins << "_BS-" << binsize;
        break;
      case QuantifierRule::MinMaxBins:
        text << "Min-" << min << "_Max-" << max << "_Bins-" << bins;
        break;
      // The suffix keeps a range taken from the whole image apart from the masked range with the
      // same numbers, which would otherwise get the same text.
      case QuantifierRule::ImageBinsizeMin:
        text << "Min-" << min << "_BS-" << binsize << "_FullImage";
        break;
      case QuantifierRule::ImageBinsizeMax:
        text << "Max-" << max << "_BS-" << binsize << "_FullImage";
        break;
      case QuantifierRule::ImageBinsize:
        text << "BS-" << binsize << "_FullImage";
        break;
      case QuantifierRule::RegionBinsizeMin:
        text << "Min-" << min << "_BS-" << binsize;
        break;
      case QuantifierRule::RegionBinsizeMax:
        text << "Max-" << max << "_BS-" << binsize;
        break;
      case QuantifierRule::RegionBinsize:
        text << "BS-" << binsize;
        break;
      case QuantifierRule::ImageBinsMin:
        text << "Min-" << min << "_Bins-" << bins << "_FullImage";
        break;
      case QuantifierRule::ImageBinsMax:
        text << "Max-" << max << "_Bins-" << bins << "_FullImage";
        break;
      // Both rules build the same quantifier, so they share one text.
      case QuantifierRule::ImageBins:
      case QuantifierRule::IgnoreMaskOnly:
        text << "Bins-" << bins << "_FullImage";
        break;
      case QuantifierRule::RegionBinsMin:
        text << "Min-" << min << "_Bins-" << bins;
        break;
      case QuantifierRule::RegionBinsMax:
        text << "Max-" << max << "_Bins-" << bins;
        break;
      case QuantifierRule::RegionBins:
        text << "Bins-" << bins;
        break;
      // Without an initialized quantifier the bin count setting is written instead, so the text
      // may differ before and after initialization.
      case QuantifierRule::Default:
        // The bin count in use here is the caller's default, which only the built quantifier knows.
        if (m_Quantifier.IsNotNull() && m_Quantifier->GetInitialized())
          text << "Bins-" << m_Quantifier->GetBins();
        else
          text << "Bins-" << bins;
        break;
    }
    return text.str();
  }
} // namespace vexo
