/*
 * Declares the command line options of the global feature tools and turns the parsed arguments
 * into plain members. AddParameter hands a table of options to the parser; ParseParameter later
 * runs five steps over the resulting map, each filling its own group of members. Many values have
 * a flag beside them that tells whether the option was given, and the value is meaningful only
 * while that flag is true. Parsing also touches the disk: it creates the screenshot folder and
 * looks for an existing output file.
 */
#include "vexoglobalimagefeaturesparameter.h"

#include <itkFileTools.h>
#include <itksys/SystemTools.hxx>

#include "vexoregularfile.h"

namespace
{
  // One row holds the arguments of one addArgument call. The long name is also the key under which
  // the parse steps look the option up, so renaming it here alone would make the option appear as
  // not given.
  struct OptionRow
  {
    const char *longName;
    const char *shortName;
    vexoCommandLineParser::Type type;
    const char *label;
    const char *help;
    bool optional;
  };

  // Shared by the mask and the morphological mask.
  const char *const MaskHelp = "Path to the mask Image that specifies the area over for the statistic (Values = 1)";

  // The texts are the tools' documented interface; typos included.
  const OptionRow Options[] = {
    {"image", "i", vexoCommandLineParser::InputImage, "Input Image", "Path to the input image file", false},
    {"mask", "m", vexoCommandLineParser::InputImage, "Input Mask", MaskHelp, false},
    {"morph-mask", "morph", vexoCommandLineParser::InputImage, "Morphological Image Mask", MaskHelp, true},
    {"output", "o", vexoCommandLineParser::OutputFile, "Output text file",
     "Path to output file. The output statistic is appended to this file.", false},
    {"logfile", "log", vexoCommandLineParser::File, "Text Logfile", "Path to the location of the target log file. ", true},
    {"save-image", "save-image", vexoCommandLineParser::OutputFile, "Output Image",
     "If spezified, the image that is used for the analysis is saved to this location.", true},
    {"save-mask", "save-mask", vexoCommandLineParser::OutputFile, "Output Image",
     "If spezified, the mask that is used for the analysis is saved to this location. ", true},
    {"save-image-screenshots", "save-screenshot", vexoCommandLineParser::OutputFile, "Output Image",
     "If spezified,  a screenshot of each slice is saved. Specify an EXISTING folder with prefix (for example ~/demo/ or ~/demo/image-",
     true},
    {"header", "head", vexoCommandLineParser::Bool, "Add Header (Labels) to output", "", true},
    {"first-line-header", "fl-head", vexoCommandLineParser::Bool, "Add Header (Labels) to first line of output", "", true},
    {"decimal-point", "decimal", vexoCommandLineParser::String, "Decima Point that is used in Conversion", "", true},
    {"resample-mask", "rm", vexoCommandLineParser::Bool, "Bool", "Resamples the mask to the resolution of the input image ",
     true},
    {"same-space", "sp", vexoCommandLineParser::Bool, "Bool",
     "Set the spacing of all images to equal. Otherwise an error will be thrown. ", true},
    {"fixed-isotropic", "fi", vexoCommandLineParser::Float, "Float",
     "Input image resampled to fixed isotropic resolution given in mm. Should be used with resample-mask ", true},
    {"minimum-intensity", "minimum", vexoCommandLineParser::Float, "Float",
     "Minimum intensity. If set, it is overwritten by more specific intensity minima", true},
    {"maximum-intensity", "maximum", vexoCommandLineParser::Float, "Float",
     "Maximum intensity. If set, it is overwritten by more specific intensity maxima", true},
    {"bins", "bins", vexoCommandLineParser::Int, "Int",
     "Number of bins if bins are used. If set, it is overwritten by more specific bin count", true},
    // A floating-point option despite its label.
    {"binsize", "binsize", vexoCommandLineParser::Float, "Int",
     "Size of bins that is used. If set, it is overwritten by more specific bin count", true},
    {"ignore-mask-for-histogram", "ignore-mask", vexoCommandLineParser::Bool, "Bool",
     "If the whole image is used to calculate the histogram. ", true},
    {"encode-parameter-in-name", "encode-parameter", vexoCommandLineParser::Bool, "Bool",
     "If true, the parameters used for each feature is encoded in its name. ", true},
  };

  /** The part after the last "/" or "\", on every platform. */
  std::string FileNamePart(const std::string &path)
  {
    // Both separators count, so "data/ct\scan.nrrd" gives "scan.nrrd" on Linux too. A path that
    // ends in a separator gives an empty name.
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
  }

  // Tells only whether the option was given; a Bool option given as false is present as well.
  bool Has(const ParameterMap &parsedArgs, const char *key)
  {
    return parsedArgs.count(key) > 0;
  }

  template <typename T>
  T Get(const ParameterMap &parsedArgs, const char *key)
  {
    // The key must be present and hold exactly the type T, otherwise this throws. T therefore has
    // to follow the type in the option table: float for Float, int for Int, bool for Bool.
    return us::any_cast<T>(parsedArgs.at(key));
  }

  std::string TextForm(const ParameterMap &parsedArgs, const char *key)
  {
    // Unlike Get, this accepts an absent key, which gives an empty string, and a value of whatever
    // type.
    const auto entry = parsedArgs.find(key);
    return entry == parsedArgs.end() ? std::string() : entry->second.ToString();
  }
} // namespace

namespace vexo
{
  namespace cl
  {
    void GlobalImageFeaturesParameter::AddParameter(vexoCommandLineParser &parser)
    {
      // The empty us::Any means that no default value is supplied.
      for (const auto &option : Options)
        parser.addArgument(option.longName, option.shortName, option.type, option.label, option.help, us::Any(),
                           option.optional, false, false);
    }

    // The map is taken by value, so the steps, which receive it by non-const reference, work on a
    // copy and not on the caller's map.
    void GlobalImageFeaturesParameter::ParseParameter(ParameterMap parsedArgs)
    {
      // The header decision reads outputFile, which the first step sets.
      this->ParseFileLocations(parsedArgs);
      this->ParseAdditionalOutputs(parsedArgs);
      this->ParseHeaderInformation(parsedArgs);
      this->ParseMaskAdaptation(parsedArgs);
      this->ParseGlobalFeatureParameter(parsedArgs);
    }

    void GlobalImageFeaturesParameter::ParseFileLocations(ParameterMap &parsedArgs)
    {
      // An absent path leaves its file, name and directory members empty instead of raising an
      // error here.
      imageFile = TextForm(parsedArgs, "image");
      imageFileName = FileNamePart(imageFile);
      imageDirectory = itksys::SystemTools::GetFilenamePath(imageFile);
      maskFile = TextForm(parsedArgs, "mask");
      maskFileName = FileNamePart(maskFile);
      maskDirectory = itksys::SystemTools::GetFilenamePath(maskFile);
      outputFile = TextForm(parsedArgs, "output");

      // The flag is set anew on each call, but the two file members keep their previous text when
      // the option is absent. Check useMorphMask before reading them.
      useMorphMask = Has(parsedArgs, "morph-mask");
      if (useMorphMask)
      {
        morphMaskFile = TextForm(parsedArgs, "morph-mask");
        morphMaskFileName = FileNamePart(morphMaskFile);
      }
    }

    void GlobalImageFeaturesParameter::ParseAdditionalOutputs(ParameterMap &parsedArgs)
    {
      // The same pattern holds for the log file, the saved image, the saved mask and the
      // screenshots: the flag is current, while the path is written only when the option is
      // present.
      writeLogFile = Has(parsedArgs, "logfile");
      if (writeLogFile)
        logFile = Get<std::string>(parsedArgs, "logfile");
      saveImage = Has(parsedArgs, "save-image");
      if (saveImage)
        savedImageFile = Get<std::string>(parsedArgs, "save-image");
      saveMask = Has(parsedArgs, "save-mask");
      if (saveMask)
        savedMaskFile = Get<std::string>(parsedArgs, "save-mask");
      saveScreenshots = Has(parsedArgs, "save-image-screenshots");
      if (saveScreenshots)
      {
        screenshotPrefix = Get<std::string>(parsedArgs, "save-image-screenshots");
        // A prefix such as "demo/" is itself the folder, while "demo/image-" names the folder
        // "demo" and the start of the file names.
        const bool isFolder =
          !screenshotPrefix.empty() && (screenshotPrefix.back() == '/' || screenshotPrefix.back() == '\\');
        const std::string folder = isFolder ? screenshotPrefix : itksys::SystemTools::GetFilenamePath(screenshotPrefix);
        itk::FileTools::CreateDirectory(folder);
      }

      useDecimalPoint = false;
      if (Has(parsedArgs, "decimal-point"))
      {
        const std::string text = Get<std::string>(parsedArgs, "decimal-point");
        // Only the first character is used, so ",5" selects the comma, and an empty text counts as
        // not given. The character is not checked here; FeatureResultWritter::SetDecimalPoint
        // refuses a semicolon or a line break.
        if (!text.empty())
        {
          useDecimalPoint = true;
          decimalPoint = text[0];
        }
      }
    }

    void GlobalImageFeaturesParameter::ParseHeaderInformation(ParameterMap &parsedArgs)
    {
      // Both start as false, so an earlier parse leaves no trace when the options are absent.
      writeHeader = false;
      headerOnlyForNewFile = false;
      if (Has(parsedArgs, "header"))
        writeHeader = Get<bool>(parsedArgs, "header");
      if (Has(parsedArgs, "first-line-header"))
        headerOnlyForNewFile = Get<bool>(parsedArgs, "first-line-header");
      // This option overrules "header" in both directions: a new table gets the header even with
      // header false, and an existing one gets none even with header true. The test must run
      // before a FeatureResultWritter opens the file, because opening it creates it and the table
      // would no longer look new.
      if (headerOnlyForNewFile)
      {
        // A new table gets the header. The look goes through the regular-file helper: a named pipe
        // opened for reading would wait for a writer, and a device is no table.
        writeHeader = !RegularFileStream(outputFile).IsOpen();
      }
    }

    void GlobalImageFeaturesParameter::ParseMaskAdaptation(ParameterMap &parsedArgs)
    {
      // The defaults are restored first: no adaptation, and a spacing of 1.0 that takes effect
      // only with resampleIsotropic.
      sameSpace = false;
      resampleMask = false;
      resampleIsotropic = false;
      isotropicSpacing = 1.0;
      // For these two switches the value counts, so an explicit false keeps them off.
      if (Has(parsedArgs, "resample-mask"))
        resampleMask = Get<bool>(parsedArgs, "resample-mask");
      if (Has(parsedArgs, "same-space"))
        sameSpace = Get<bool>(parsedArgs, "same-space");
      if (Has(parsedArgs, "fixed-isotropic"))
      {
        // Giving a spacing is what turns the isotropic resampling on; there is no separate switch.
        resampleIsotropic = true;
        isotropicSpacing = Get<float>(parsedArgs, "fixed-isotropic");
      }
    }

    void GlobalImageFeaturesParameter::ParseGlobalFeatureParameter(ParameterMap &parsedArgs)
    {
      // Separate flags are needed because each number is a possible setting: a minimum of 0 must
      // differ from no minimum at all. The limit keeps its old value when the option is absent, so
      // the flag has to be checked first.
      useMinimumIntensity = Has(parsedArgs, "minimum-intensity");
      if (useMinimumIntensity)
        minimumIntensity = Get<float>(parsedArgs, "minimum-intensity");
      useMaximumIntensity = Has(parsedArgs, "maximum-intensity");
      if (useMaximumIntensity)
        maximumIntensity = Get<float>(parsedArgs, "maximum-intensity");
      // The bin count follows the same rule: binCount is assigned only when the option is present.
      useBinCount = Has(parsedArgs, "bins");
      if (useBinCount)
        binCount = Get<int>(parsedArgs, "bins");
      // Present means on, whatever the value.
      encodeParameterInName = Has(parsedArgs, "encode-parameter-in-name");
    }
  } // namespace cl
} // namespace vexo
