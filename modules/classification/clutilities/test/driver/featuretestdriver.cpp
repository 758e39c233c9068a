/*
 * Run works in one pass: the global parameters and every class register their arguments, one parse
 * fills a dictionary, and that dictionary then configures both the parameters and the classes
 * whose long name was given. The switched-on classes append to a single value list, which becomes
 * one table row. Options, images and mask sizes are checked before a class calculates, and
 * failures of these checks leave as std::runtime_error carrying the path or text at fault.
 */
#include "featuretestdriver.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "usany.h"
#include "vexocommandlineparser.h"
#include "vexofeatureresultwritter.h"
#include "vexoglobalimagefeaturesparameter.h"
#include "vexoioutil.h"
#include "vexomasksize.h"

namespace featuretestdriver
{
  namespace
  {
    vexo::Image::Pointer LoadImage(const std::string &path)
    {
      vexo::Image::Pointer image = vexo::IOUtil::Load<vexo::Image>(path);
      // Turning a null result into an error here lets Run dereference the returned pointers
      // without further checks.
      if (image.IsNull())
        throw std::runtime_error(NoImageMessage + path);
      return image;
    }

    std::string SizeText(const vexo::Image &image)
    {
      return vexo::masksize::SizeText(image.GetDimensions(), image.GetDimension());
    }

    void CheckMaskFitsImage(const vexo::Image &image, const vexo::Image &mask, const std::string &maskFile)
    {
      // The number of dimensions is compared first, so the loop only asks both images for axes
      // they share. It stops at the first difference: 2x2x2 against 2x2x3 fails at axis 2.
      bool fits = image.GetDimension() == mask.GetDimension();
      for (unsigned int axis = 0; fits && axis < image.GetDimension(); ++axis)
        fits = image.GetDimension(static_cast<int>(axis)) == mask.GetDimension(static_cast<int>(axis));
      if (!fits)
        throw std::runtime_error(MaskMismatchMessage + maskFile + " has size " + SizeText(mask) + ", the image " +
                                 SizeText(image));
    }
  } // namespace

  int Run(const std::vector<std::string> &arguments, const FeatureClassList &classes, std::ostream &out)
  {
    vexoCommandLineParser parser;
    parser.setArgumentPrefix("--", "-");
    parser.setTitle("Feature class test driver");
    parser.setDescription("Runs the feature classes switched on on one image and mask and appends their values to a table");
    vexo::cl::GlobalImageFeaturesParameter parameter;
    parameter.AddParameter(parser);
    parser.addArgument(SliceWiseKey, SliceWiseKey, vexoCommandLineParser::Int, "Int",
                       "Computes the features slice by slice along this axis and reports their means and variances",
                       us::Any(), true);
    // Classes that stay switched off register too, so their options are known to the parser and
    // appear in the help.
    for (const auto &feature : classes)
      feature->AddArguments(parser);

    bool ok = false;
    const ParameterMap parsed = parser.parseArguments(arguments, &ok);
    if (!ok)
      return EXIT_FAILURE;
    // Help is answered before the parameters are read, so it needs no image, mask or output file.
    if (parsed.count("help"))
    {
      out << parser.helpText();
      return EXIT_SUCCESS;
    }
    parameter.ParseParameter(parsed);
    // A separator used as decimal point would split one value over two cells: 3.5 would become
    // 3;5.
    if (parameter.useDecimalPoint && !vexo::cl::FeatureResultWritter::IsUsableDecimalPoint(parameter.decimalPoint))
      throw std::runtime_error(DecimalPointMessage + ("\"" + us::any_cast<std::string>(parsed.at("decimal-point")) + "\""));

    FeatureClassList switchedOn;
    std::string known;
    for (const auto &feature : classes)
    {
      // Selection follows the order of the class list, not of the command line, and so do the
      // table's columns.
      known += " --" + feature->GetLongName();
      if (parsed.count(feature->GetLongName()))
        switchedOn.push_back(feature);
    }
    if (switchedOn.empty())
      throw std::runtime_error(NoFeatureClassMessage + (known.empty() ? std::string(" none") : known));

    const vexo::Image::Pointer image = LoadImage(parameter.imageFile);
    const vexo::Image::Pointer mask = LoadImage(parameter.maskFile);
    CheckMaskFitsImage(*image, *mask, parameter.maskFile);
    vexo::Image::Pointer morphMask;
    if (parameter.useMorphMask)
    {
      morphMask = LoadImage(parameter.morphMaskFile);
      CheckMaskFitsImage(*image, *morphMask, parameter.morphMaskFile);
    }

    // Called as the radiomics view calls them: the whole dictionary, the mask given as both masks.
    vexo::FeatureValueList features;
    for (const auto &feature : switchedOn)
    {
      feature->SetParameter(parsed);
      if (parameter.encodeParameterInName)
        feature->SetEncodeParameters(true);
      if (morphMask.IsNotNull())
        feature->SetMorphMask(morphMask);
      // The key is present only if the option was given; its presence alone selects the slice-wise
      // calculation.
      if (parsed.count(SliceWiseKey))
        feature->CalculateFeaturesSliceWiseUsingParameters(image, mask, us::any_cast<int>(parsed.at(SliceWiseKey)),
                                                           features);
      else
        feature->CalculateFeaturesUsingParameters(image, mask, mask, features);
    }

    // The table is written only after every class has succeeded, so a failed run leaves the file as it was.
    vexo::cl::FeatureResultWritter writer(parameter.outputFile, 0);
    // Set before the row is added, so that with "," the value 3.5 is written as 3,5.
    if (parameter.useDecimalPoint)
      writer.SetDecimalPoint(parameter.decimalPoint);
    writer.AddHeader("", -1, features, parameter.writeHeader, true);
    writer.AddResult(parameter.imageFileName, -1, features, parameter.writeHeader, true);
    // Closing before the return lets a failed write surface as an exception instead of a success
    // code.
    writer.Close();
    return EXIT_SUCCESS;
  }
} // namespace featuretestdriver
