// VexoRandomForestTraining: trains a random forest on the voxels of a class mask, one feature per
// image of a folder, stores it and writes the class probabilities of those voxels.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "imagefolderfiles.h"
#include "usmoduleinitialization.h"
#include "vexoclutil.h"
#include "vexoeps.h"
#include "vexoprogramframe.h"
#include "vexovigrarandomforestclassifier.h"

US_INITIALIZE_MODULE("main")

namespace
{
  namespace fs = std::filesystem;

  constexpr const char *ForestFileName = "RandomForest.hdf5";
  // Upper limit for the probability images. A mask with more classes still trains on all its
  // labels, but only the first three probability columns can be written.
  constexpr unsigned int ProbabilityImages = 3;

  // The long names given here are the keys that ReadSettings and Run look up, so a spelling,
  // "replacment" included, can only change in all those places at once. The closing false marks
  // the two folders and the mask as required; the other options may be left out.
  void SetUpOptions(vexoCommandLineParser &parser)
  {
    using P = vexoCommandLineParser;
    vexo::SetUpParser(parser, {"Random Forest Training", "Classification Tools", "Vigra RF impl."});
    parser.addArgument("inputdir", "i", P::Directory, "Input Directory", "Contains input feature files.", us::Any(), false);
    parser.addArgument("outputdir", "o", P::Image, "Output Directory", "Destination of output files.", us::Any(), false);
    parser.addArgument("classmask", "m", P::File, "Class mask image", "Contains several classes.", us::Any(), false);
    parser.addArgument("select", "s", P::String, "Item selection",
                       "Using Regular expression, seperated by space e.g.: '*.nrrd *.vtk *test*'", us::Any(std::string("*.nrrd")));
    parser.addArgument("treecount", "tc", P::Int, "Treecount", "Number of trees.", us::Any(50));
    parser.addArgument("treedepth", "td", P::Int, "Treedepth", "Maximal tree depth.", us::Any(50));
    parser.addArgument("minsplitnodesize", "min", P::Int, "Minimum split node size.", "Minimum split node size.", us::Any(2));
    parser.addArgument("precision", "p", P::Float, "Split precision.", "Precision.", us::Any(static_cast<float>(vexo::eps)));
    parser.addArgument("fraction", "f", P::Float, "Fraction of samples per tree.", "Fraction of samples per tree.", us::Any(0.6f));
    parser.addArgument("replacment", "r", P::Bool, "Sample with replacement.", "Sample with replacement.", us::Any(true));
  }

  /** The forest's settings, each the option's value or the program's own default. */
  struct ForestSettings
  {
    // These values repeat the defaults registered in SetUpOptions. The two lists must agree, or
    // the help would show another value than the one used when an option is absent.
    int treeCount = 50;
    int treeDepth = 50;
    int minimumSplitNodeSize = 2;
    float precision = static_cast<float>(vexo::eps);
    float fraction = 0.6f;
    bool replacement = true;
  };

  /** The settings, checked before anything is read: at least one tree, a fraction above 0. */
  ForestSettings ReadSettings(const ParameterMap &parsed)
  {
    ForestSettings settings;
    if (parsed.count("treecount"))
      settings.treeCount = vexo::ReadValue<int>(parsed, "treecount");
    if (settings.treeCount < 1)
      vexo::ThrowInvalidOption("treecount", std::to_string(settings.treeCount), "at least one tree is needed");
    if (parsed.count("treedepth"))
      settings.treeDepth = static_cast<int>(vexo::ReadCount(parsed, "treedepth"));
    if (parsed.count("minsplitnodesize"))
      settings.minimumSplitNodeSize = static_cast<int>(vexo::ReadCount(parsed, "minsplitnodesize"));
    if (parsed.count("precision"))
      settings.precision = static_cast<float>(vexo::ReadFiniteNumber(parsed, "precision"));
    if (parsed.count("fraction"))
      settings.fraction = static_cast<float>(vexo::ReadFiniteNumber(parsed, "fraction"));
    // The negated comparison also refuses NaN. The value has already been narrowed to float, so a
    // positive number too small for float, such as 1e-60, is 0 by now and is refused as well.
    if (!(settings.fraction > 0.0f))
    {
      // The stream writes 0 as "0", where std::to_string would write "0.000000".
      std::ostringstream value;
      value << settings.fraction;
      vexo::ThrowInvalidOption("fraction", value.str(), "the fraction of samples per tree must be above 0");
    }
    if (parsed.count("replacment"))
      settings.replacement = vexo::ReadValue<bool>(parsed, "replacment");
    return settings;
  }

  /** Throws unless `image` lies on the mask's grid (sizes, origin, spacing and direction): a feature
   *  read on another grid would describe other places than the mask's voxels. */
  void RequireMaskGrid(const vexo::Image &image, const vexo::Image &mask, const std::string &name)
  {
    // Once `same` is false it stops each later loop, so single sizes are compared only while the
    // numbers of dimensions agree.
    bool same = image.GetDimension() == mask.GetDimension();
    for (unsigned int d = 0; same && d < mask.GetDimension(); ++d)
      same = image.GetDimension(static_cast<int>(d)) == mask.GetDimension(static_cast<int>(d));
    const vexo::BaseGeometry *a = image.GetGeometry(0);
    const vexo::BaseGeometry *b = mask.GetGeometry(0);
    // The tolerance is relative above 1 and absolute below it. Origins 1000 and 1000.0005 count as
    // equal, since the limit there is about 0.001, but 0 and 0.0005 do not, since the limit there
    // is 1e-6. A NaN makes the comparison false and so counts as another grid.
    const auto close = [](double x, double y) { return std::abs(x - y) <= 1e-6 * std::max(1.0, std::max(std::abs(x), std::abs(y))); };
    for (unsigned int i = 0; same && i < 3; ++i)
    {
      same = close(a->GetOrigin()[i], b->GetOrigin()[i]) && close(a->GetSpacing()[i], b->GetSpacing()[i]);
      for (unsigned int j = 0; same && j < 3; ++j)
        same = close(a->GetDirection()[i][j], b->GetDirection()[i][j]);
    }
    if (!same)
      throw vexo::ProgramFailure("The feature image \"" + name + "\" does not lie on the class mask's grid", "option \"inputdir\"");
  }

  // Goes from the cheap checks to the costly work: options, folders, file list, mask, labels, one
  // feature column per file, training, prediction. Problems leave as exceptions through RunMain,
  // and the outputs are published in one call at the very end.
  int Run(int argc, char *argv[])
  {
    vexoCommandLineParser parser;
    SetUpOptions(parser);
    ParameterMap parsed;
    // An exit code comes back when the program is to end here, such as 0 after the help or 1 when
    // a required option is absent. No value means that the run goes on.
    if (const auto exitCode = vexo::ParseCommandLine(parser, argc, argv, parsed))
      return *exitCode;

    const ForestSettings settings = ReadSettings(parsed);
    const fs::path inputFolder = vexo::imagefolder::ExistingFolder(vexo::ReadValue<std::string>(parsed, "inputdir"), "inputdir");
    const fs::path outputFolder = vexo::imagefolder::ExistingFolder(vexo::ReadValue<std::string>(parsed, "outputdir"), "outputdir");
    const std::string maskPath = vexo::ReadValue<std::string>(parsed, "classmask");
    const std::string selection = vexo::ReadOptionalValue<std::string>(parsed, "select").value_or("*.nrrd");

    // The order of this list becomes the order of the feature columns. As it is sorted by name,
    // the same set of files gives the same columns on every run.
    const std::vector<std::string> files =
      vexo::imagefolder::ListMatchingFiles(inputFolder, vexo::imagefolder::SplitSelection(selection));
    if (files.empty())
      throw vexo::ProgramFailure("No file of the input folder matches the selection \"" + selection + "\"", "option \"inputdir\"");

    vexo::Image::Pointer mask = vexo::LoadImage(maskPath, "classmask");
    // CountVoxel fills this through its reference parameter. It becomes the row count of the
    // feature matrix, so 0 would leave nothing to train on.
    unsigned int samples = 0;
    vexo::CLUtil::CountVoxel(mask, samples);
    if (samples == 0)
      throw vexo::ProgramFailure("The class mask has no voxel above 0", "option \"classmask\", file \"" + maskPath + "\"");

    // The labels first: their classes decide which probability images there are.
    const Eigen::MatrixXi labels = vexo::CLUtil::Transform<int>(mask, mask);
    // The set keeps each label once, so its size is the number of different labels. A mask with
    // labels 1 and 2 gives 2: probs_1 and probs_2 are planned, and probs_3 gets only a warning.
    const std::set<int> classes(labels.data(), labels.data() + labels.size());

    vexo::StagedFiles outputs;
    // Save must later name the same target that was added, so the path strings are kept here and
    // in probabilityTargets instead of being built twice.
    const std::string forestTarget = (outputFolder / ForestFileName).string();
    outputs.Add(forestTarget);
    std::vector<std::string> probabilityTargets;
    for (unsigned int k = 1; k <= ProbabilityImages; ++k)
    {
      const std::string target = (outputFolder / ("probs_" + std::to_string(k) + ".nrrd")).string();
      // k counts from 1 as the file names do, while probabilityTargets and the probability columns
      // count from 0.
      if (k <= classes.size())
      {
        outputs.Add(target);
        probabilityTargets.push_back(target);
      }
      else
        quolog::PseudoStream(quolog::Warn, __FILE__, __LINE__, "main")
          << "No class " << k << " in the class mask (" << classes.size() << " classes): " << target << " is not written";
    }

    // One row per mask voxel, one column per file. Row r of every column must belong to the same
    // voxel as row r of `labels`, which is why all of them are taken through the same mask.
    Eigen::MatrixXd features(static_cast<Eigen::Index>(samples), static_cast<Eigen::Index>(files.size()));
    // Lets fs::equivalent answer false for a path it cannot resolve instead of throwing. The code
    // itself is not looked at, because the answer only decides about a warning.
    std::error_code ignored;
    for (std::size_t i = 0; i < files.size(); ++i)
    {
      const fs::path file = inputFolder / files[i];
      // The column stays: a stored forest's column count must not depend on where the mask lies.
      if (fs::equivalent(file, maskPath, ignored))
        quolog::PseudoStream(quolog::Warn, __FILE__, __LINE__, "main")
          << "The class mask " << file.string() << " matches the selection and is read as a feature";
      vexo::Image::Pointer image = vexo::LoadImage(file.string(), "inputdir");
      // Has to come before the transform, which reads the image at the mask's voxels. A mismatch
      // ends the run before anything has been saved.
      RequireMaskGrid(*image, *mask, files[i]);
      features.col(static_cast<Eigen::Index>(i)) = vexo::CLUtil::Transform<double>(image, mask);
    }

    auto classifier = vexo::VigraRandomForestClassifier::New();
    classifier->SetTreeCount(settings.treeCount);
    classifier->SetMaximumTreeDepth(settings.treeDepth);
    classifier->SetMinimumSplitNodeSize(settings.minimumSplitNodeSize);
    classifier->SetPrecision(settings.precision);
    classifier->SetSamplesPerTree(settings.fraction);
    classifier->UseSampleWithReplacement(settings.replacement);
    classifier->PrintParameter(std::cout);
    classifier->Train(features, labels);
    VEXO_PROGRAM_LOG << classifier->IsEmpty();
    outputs.Save(classifier, forestTarget);

    // Predict has to run first: GetPointWiseProbabilities takes no samples and gives the
    // probabilities of that prediction. The samples are the training voxels themselves, so the
    // values show the fit to them and not how the forest does on other data.
    const Eigen::MatrixXi predicted = classifier->Predict(features);
    const Eigen::MatrixXd probabilities = classifier->GetPointWiseProbabilities();
    VEXO_PROGRAM_LOG << predicted.rows() << " " << predicted.cols();
    VEXO_PROGRAM_LOG << probabilities.rows() << " " << probabilities.cols();

    // The second condition keeps col() inside the matrix should there be fewer columns than
    // planned images.
    for (std::size_t k = 0; k < probabilityTargets.size() && static_cast<Eigen::Index>(k) < probabilities.cols(); ++k)
    {
      const Eigen::MatrixXd column = probabilities.col(static_cast<Eigen::Index>(k));
      // Here Transform works the other way round: a column with one value per mask voxel becomes
      // an image on the mask's grid, 0 off the mask.
      outputs.Save(vexo::CLUtil::Transform<double>(column, mask), probabilityTargets[k]);
    }
    // Any exception above skips this call, so it must stay behind the last Save.
    outputs.Publish();
    return 0;
  }
} // namespace

int main(int argc, char *argv[])
{
  return vexo::RunMain([&] { return Run(argc, argv); });
}
