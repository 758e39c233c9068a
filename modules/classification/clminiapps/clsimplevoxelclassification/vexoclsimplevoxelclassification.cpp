// VexoCLSimpleVoxelClassification: trains a random forest on the labelled voxels of some patients
// of a data collection and classifies the labelled voxels of other patients; the test patients get
// the items RESULT, prob0 and prob1 and are exported as a result collection.

#include <algorithm>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "classificationrun.h"
#include "usmoduleinitialization.h"
#include "vexodcutilities.h"
#include "vexoprogramframe.h"

// Run does the whole job in one pass, and main only wraps it. Options are read and checked first,
// then the test and the training collection are loaded in turn through one reader, and only after
// both have been checked is the forest trained and applied. The label item named by classmap
// serves both as the training target and as the mask, so the rows of each matrix and the voxels
// written back are picked by the same item. Results are collected in one RunOutputs object, whose
// Commit is the last step.
US_INITIALIZE_MODULE("main")

namespace
{
  namespace cls = vexo::classification;
  using Parser = vexoCommandLineParser;

  /** The items the run adds to every test patient. */
  constexpr const char *ResultItem = "RESULT";
  constexpr const char *ProbabilityPrefix = "prob";
  constexpr const char *OneClassWarning = "The training labels hold one class: only its probability, prob0, is written";
  constexpr const char *NoCollectionFileText = "No data collection file given (option \"loadFile\")";

  // The last argument registers each option as optional, so the parser does not reject a command
  // line without loadFile, classmap or features. Run has to test for those itself before it uses
  // them.
  void SetUpParser(Parser &parser)
  {
    vexo::SetUpParser(parser, {"Simple Random Forest Classifier", "Classification", "Learns and predicts classes"});
    parser.addArgument("help", "h", Parser::Bool, "Show options", "", us::Any(), true);
    parser.addArgument("loadFile", "l", Parser::File, "DataCollection File", "", us::Any(), true);
    parser.addArgument("colIds", "c", Parser::String, "Patient Identifiers from DataCollection used for training", "", us::Any(), true);
    parser.addArgument("testId", "t", Parser::String, "Patient Identifier from DataCollection used for testing", "", us::Any(), true);
    parser.addArgument("features", "b", Parser::String, "Features", "", us::Any(), true);
    parser.addArgument("stats", "s", Parser::String, "Output file for stats", "", us::Any(), true);
    parser.addArgument("treeDepth", "d", Parser::Int, "limits tree depth", "", us::Any(), true);
    parser.addArgument("forestSize", "f", Parser::Int, "number of trees", "", us::Any(), true);
    parser.addArgument("configName", "n", Parser::String, "human readable name for configuration", "", us::Any(), true);
    parser.addArgument("output", "o", Parser::Image, "output folder for results", "", us::Any(), true);
    parser.addArgument("classmap", "m", Parser::String, "name of class that is to be learnt", "", us::Any(), true);
  }

  /** The pieces of `text` between its ","s; an empty text gives none and a "," at the end adds none. */
  std::vector<std::string> SplitList(const std::string &text)
  {
    std::vector<std::string> pieces;
    std::istringstream stream(text);
    std::string piece;
    // Pieces are kept as they stand: "a,,b" gives "a", "" and "b", and "a, b" gives "a" and " b"
    // with its blank, so item names and patient ids must be listed without spaces.
    while (std::getline(stream, piece, ','))
      pieces.push_back(piece);
    return pieces;
  }

  // Wording for the mask checks in Run: the ids 3 and 7 give "the patients 3, 7", while an empty
  // list, which an absent option leads to, gives "all patients".
  std::string Patients(const std::vector<std::string> &ids)
  {
    if (ids.empty())
      return "all patients";
    std::string joined;
    for (const std::string &id : ids)
      joined += (joined.empty() ? "" : ", ") + id;
    return "the patients " + joined;
  }

  int Run(int argc, char *argv[])
  {
    Parser parser;
    SetUpParser(parser);
    if (argc < 2)
    {
      std::cout << parser.helpText();
      return 0;
    }
    ParameterMap parsed;
    // A value here means that the program ends now, with that exit code. The help text goes to the
    // error stream only for a failure, so a code of 0 returns without it.
    if (const auto exitCode = vexo::ParseCommandLine(parser, argc, argv, parsed))
    {
      if (*exitCode != 0)
        std::cerr << parser.helpText();
      return *exitCode;
    }

    const std::vector<std::string> trainingIds = SplitList(vexo::ReadOptionalValue<std::string>(parsed, "colIds").value_or(""));
    const std::string outputFolder = vexo::ReadOptionalValue<std::string>(parsed, "output").value_or("");
    const std::string classMap = vexo::ReadOptionalValue<std::string>(parsed, "classmap").value_or("");
    const std::vector<std::string> features = SplitList(vexo::ReadOptionalValue<std::string>(parsed, "features").value_or(""));
    // The defaults, depth 10 and 8 trees, apply only when the option is absent. A given 0 is kept
    // as 0, which the check on forestSize below then rejects.
    const unsigned int treeDepth = parsed.count("treeDepth") != 0 ? vexo::ReadCount(parsed, "treeDepth") : 10;
    const unsigned int forestSize = parsed.count("forestSize") != 0 ? vexo::ReadCount(parsed, "forestSize") : 8;
    const std::optional<std::string> statisticFile = vexo::ReadOptionalValue<std::string>(parsed, "stats");
    const std::vector<std::string> testIds = SplitList(vexo::ReadOptionalValue<std::string>(parsed, "testId").value_or(""));
    if (parsed.count("loadFile") == 0)
    {
      QUOLOG_ERROR << parser.helpText();
      throw vexo::ProgramFailure(NoCollectionFileText);
    }
    const std::string collectionFile = vexo::ReadValue<std::string>(parsed, "loadFile");
    if (classMap.empty())
      vexo::ThrowInvalidOption("classmap", classMap, "the name of the label item is needed");
    if (features.empty())
      vexo::ThrowInvalidOption("features", "", "at least one feature item is needed");
    if (forestSize < 1)
      vexo::ThrowInvalidOption("forestSize", std::to_string(forestSize), "a forest needs at least one tree");
    // SetMaximumTreeDepth is given an int below, so a larger unsigned value would not survive the
    // cast.
    if (treeDepth > static_cast<unsigned int>(std::numeric_limits<int>::max()))
      vexo::ThrowInvalidOption("treeDepth", std::to_string(treeDepth), "too deep");
    // Without an output option the collection goes to the current directory. The folder is checked
    // here, ahead of the loading and training, so that an unusable one is reported early.
    const std::string exportFolder = outputFolder.empty() ? std::string(".") : outputFolder;
    cls::RequireExportFolder(exportFolder);
    cls::RunOutputs outputs;
    if (statisticFile)
    {
      cls::RequireWritableFile(*statisticFile, "statistic file", "stats");
      outputs.Append(*statisticFile, ""); // created, when missing, by a successful run only
    }
    // The label item is loaded along with the features because the matrices below need it as mask,
    // for the test patients too.
    std::vector<std::string> items = features;
    items.push_back(classMap);

    vexo::CollectionReader reader;
    reader.SetDataItemNames(items);
    reader.AddSubColIds(testIds);
    const vexo::DataCollection::Pointer test = cls::LoadCollection(reader, collectionFile);
    cls::RequireExportableNames(test, {}, collectionFile);
    // The reader is used a second time. AddSubColIds adds to a list, so the test patients' ids
    // have to be cleared before the training ids go in, or both groups would be selected.
    reader.ClearDataElementIds();
    reader.ClearSubColIds();
    reader.SetDataItemNames(items);
    reader.AddSubColIds(trainingIds);
    const vexo::DataCollection::Pointer training = cls::LoadCollection(reader, collectionFile);
    cls::CheckTrainingLabels(training, classMap, collectionFile);
    cls::RequireMaskVoxels(training, classMap, "train on", Patients(trainingIds), collectionFile);
    cls::RequireMaskVoxels(test, classMap, "classify", Patients(testIds), collectionFile);

    auto classifier = vexo::VigraRandomForestClassifier::New();
    classifier->SetTreeCount(static_cast<int>(forestSize));
    classifier->SetMaximumTreeDepth(static_cast<int>(treeDepth));
    // Both calls use classMap as mask, so row i of the features and row i of the labels belong to
    // the same voxel. A different mask in one of them would pair features with foreign labels.
    const Eigen::MatrixXd trainingFeatures = vexo::DCUtilities::DC3dDToMatrixXd(training, features, classMap);
    const Eigen::MatrixXi trainingLabels = vexo::DCUtilities::DC3dDToMatrixXi(training, classMap, classMap);
    classifier->Train(trainingFeatures, trainingLabels);

    const Eigen::MatrixXd testFeatures = vexo::DCUtilities::DC3dDToMatrixXd(test, features, classMap);
    const Eigen::MatrixXi predicted = classifier->Predict(testFeatures);
    vexo::DCUtilities::MatrixToDC3d(predicted, test, ResultItem, classMap);
    // This call takes no features: the probabilities belong to the Predict call above, which
    // therefore has to come first.
    const Eigen::MatrixXd probabilities = classifier->GetPointWiseProbabilities();
    if (probabilities.cols() < 2)
      QUOLOG_WARN << OneClassWarning;
    // At most two columns are written: three classes give min(3, 2) = 2, so the third column is
    // left out, and one class gives 1. Without the limit, leftCols(2) would reach past a matrix of
    // one column.
    const Eigen::Index written = std::min<Eigen::Index>(probabilities.cols(), 2);
    // The number of names must equal the number of columns, so both are derived from `written`.
    // The block is turned into a MatrixXd of its own before it is handed over.
    vexo::DCUtilities::MatrixToDC3d(Eigen::MatrixXd(probabilities.leftCols(written)), test, cls::ProbabilityNames(ProbabilityPrefix, written),
                                    classMap);

    outputs.ExportCollection(test, exportFolder, {});
    outputs.Commit();
    return 0;
  }
} // namespace

int main(int argc, char *argv[])
{
  return cls::RunReported([&] { return Run(argc, argv); });
}
