// VexoCLVoxelClassification: trains a random forest on the voxels of a data collection (or loads
// one), classifies the voxels of a test collection, writes the result collection and appends the
// overlap statistics against a gold standard. Every setting comes from configuration files and
// lines (configfilereader.h).

#include <string>
#include <vector>

#include "classificationrun.h"
#include "usmoduleinitialization.h"
#include "vexodcutilities.h"
#include "vexolrdensityestimation.h"
#include "vexoprogramframe.h"

// Runs one train-and-classify pass from settings alone. Run reads the whole configuration, rejects
// unusable values and output targets, then loads the patients and either trains a forest or loads
// a stored one. The voxels under the test mask become a feature matrix, and the predicted labels
// and probabilities go back into the same in-memory collection, which is then exported and
// evaluated. Output files go through one RunOutputs object, whose Commit comes last, so an
// exception on the way skips it. main hands Run to RunReported, through which such exceptions
// leave.
US_INITIALIZE_MODULE("main")

namespace
{
  namespace cls = vexo::classification;

  /** The item that holds the importance weights of the training voxels. */
  constexpr const char *WeightItem = "calculated_weight";

  // The separator goes in only once the result holds text, so {pat1, pat2} gives "pat1, pat2" and
  // an empty list gives an empty string. The mask checks use the result to describe the patient
  // group.
  std::string Join(const std::vector<std::string> &names)
  {
    std::string joined;
    for (const std::string &name : names)
      joined += (joined.empty() ? "" : ", ") + name;
    return joined;
  }

  int Run(const std::vector<std::string> &arguments)
  {
    // The condition tests whether there is an exit code at all, not its value, so an exit code of
    // 0 also ends the program here.
    if (const auto exitCode = cls::AnswerUsage(arguments, "VexoCLVoxelClassification"))
      return *exitCode;
    VEXO_PROGRAM_LOG << "Starting VEXO_Forest Mini-App";
    ConfigFileReader configuration = cls::ReadConfiguration(arguments);

    // Every entry is read, and echoed, before anything else happens.
    const int run = configuration.IntValue("General", "Run", 0);
    const bool doTraining = configuration.IntValue("General", "Do Training", 1) != 0;
    const std::string forestPath = cls::RequiredPath(configuration, "General", "Forest Path");
    const std::string trainingFile = cls::RequiredPath(configuration, "General", "Patient Collection");
    // Defaults to the training collection, so one file can hold both groups, told apart by their
    // patient lists.
    const std::string testFile = configuration.Value("General", "Patient Test Collection", trainingFile);
    // The run number picks the patient lists, so one configuration can describe several splits;
    // Modalities and Output Filter are read with a fixed 0 and stay the same for each run.
    std::vector<std::string> trainingGroup = configuration.List("Training Group", run);
    std::vector<std::string> testGroup = configuration.List("Test Group", run);
    const std::vector<std::string> modalities = configuration.List("Modalities", 0);
    const std::vector<std::string> outputFilter = configuration.List("Output Filter", 0);
    const std::string trainingMask = configuration.Value("Data", "Training Mask");
    const std::string completeTrainingMask = configuration.Value("Data", "Complete Training Mask");
    const std::string testMask = configuration.Value("Data", "Test Mask");
    const std::string resultMask = configuration.Value("Data", "Result Mask");
    const std::string resultProbability = configuration.Value("Data", "Result Propability");
    const std::string outputFolder = cls::RequiredPath(configuration, "General", "Output Folder");
    // The value is not used; the call is there so that the entry is read and echoed like the
    // others. The same holds for LabelsA and LabelsB below.
    configuration.Value("Forest", "File to write data to");
    const int testSingle = configuration.IntValue("Data", "Test Single Dataset", 0);
    const std::string testSingleName = configuration.Value("Data", "Single Dataset Name", "none");
    const int trainSingle = configuration.IntValue("Data", "Train Single Dataset", 0);
    const std::string trainSingleName = configuration.Value("Data", "Train Single Dataset Name", "none");
    const int minimumSplitNodeSize = configuration.IntValue("Forest", "Minimum split node size", 1);
    const int treeCount = configuration.IntValue("Forest", "Number of Trees", 255);
    double samplesPerTree = configuration.DoubleValue("Forest", "Samples per Tree");
    // Zero, negative and tiny values mean the full share: 0 becomes 1.0, while 0.5 stays as it is.
    if (samplesPerTree <= 1e-7)
      samplesPerTree = 1.0;
    VEXO_PROGRAM_LOG << "Samples per Tree: " << samplesPerTree;
    const bool withReplacement = configuration.IntValue("Forest", "Sample with replacement", 1) != 0;
    double precision = configuration.DoubleValue("Forest", "Precision");
    if (precision <= 1e-10)
      precision = 0.0;
    double weightLambda = configuration.DoubleValue("Forest", "Weight Lambda");
    if (weightLambda <= 1e-10)
      weightLambda = 0.0;
    const int maximumTreeDepth = configuration.IntValue("Forest", "Maximum Tree Depth", 10000);
    const std::string statisticFile = cls::RequiredPath(configuration, "Evaluation", "Statistic output file");
    const std::string shortFile = cls::RequiredPath(configuration, "Evaluation", "Statistic short output file");
    const std::string index = configuration.Value("Evaluation", "Index for short file");
    const std::string goldName = configuration.Value("Evaluation", "Gold Standard Name", "GTV");
    configuration.List("LabelsA", 0);
    configuration.List("LabelsB", 0);
    const bool pointWeights = configuration.IntValue("Forest", "Use point-based weighting", 0) != 0;
    const std::string weightName = configuration.Value("Forest", "Importance weight name", "");

    // This path is read with a default instead of through RequiredPath, so an entry that is
    // present but empty has to be caught here.
    if (testFile.empty())
      throw vexo::ProgramFailure(std::string(cls::EmptyPathText) + "General::Patient Test Collection");
    if (treeCount < 1)
      vexo::ThrowInvalidOption("Forest::Number of Trees", std::to_string(treeCount), "a forest needs at least one tree");
    // The index opens the timing row too, where a semicolon inside it would shift the fields after
    // it.
    if (index.find(';') != std::string::npos)
      vexo::ThrowInvalidOption("Evaluation::Index for short file", index, "\";\" separates the fields of the short report");
    // Every output and every name the result collection takes from the configuration is checked
    // before anything is read or computed.
    if (doTraining)
    {
      // Applies to training only: without it the forest path is an input, which LoadForest reads
      // later.
      cls::RequireWritableFile(forestPath, "forest file", "General::Forest Path");
      // The forest writer writes ".forest" and ".hdf5" files only.
      vexo::RequireSavable(vexo::VigraRandomForestClassifier::New(), forestPath);
    }
    cls::RequireExportFolder(outputFolder);
    cls::RequireReportFiles(statisticFile, shortFile);
    cls::RequireExportableResultNames(outputFilter, resultMask, resultProbability);
    cls::RunOutputs outputs;
    if (doTraining)
      outputs.Add(forestPath);

    cls::Stopwatch clock;
    // The row gets five fields: the index, then the laps for loading, for training or loading the
    // forest, for classifying, and for export plus evaluation.
    std::string timing = index + ";";
    std::vector<std::string> items = modalities;
    items.insert(items.end(), {trainingMask, completeTrainingMask, testMask, goldName, weightName});
    // A positive switch replaces the whole group by the single name, so the messages of the mask
    // check below name that patient too.
    if (trainSingle > 0)
      trainingGroup = {trainSingleName};
    vexo::CollectionReader reader;
    reader.AddDataElementIds(trainingGroup);
    reader.SetDataItemNames(items);
    // Stays null when no training is asked for; the code that uses it is inside the doTraining
    // branches.
    vexo::DataCollection::Pointer training;
    if (doTraining)
    {
      training = cls::LoadCollection(reader, trainingFile);
      cls::CheckTrainingLabels(training, trainingMask, trainingFile);
      cls::RequireMaskVoxels(training, trainingMask, "train on", "the training group " + Join(trainingGroup), trainingFile);
    }
    if (testSingle > 0)
      testGroup = {testSingleName};
    // The reader is reused with its item names kept, but the training patients must be dropped
    // first, or they would be loaded and classified along with the test group.
    reader.ClearDataElementIds();
    reader.AddDataElementIds(testGroup);
    const vexo::DataCollection::Pointer test = cls::LoadCollection(reader, testFile);
    cls::RequireExportableNames(test, outputFilter, testFile);
    cls::RequireMaskVoxels(test, testMask, "classify", "the test group " + Join(testGroup), testFile);
    cls::RequireGoldStandard(test, goldName, testMask, testFile);
    timing += clock.Lap() + ";";

    // These settings matter for training only; otherwise the pointer is replaced by the loaded
    // forest further down.
    auto classifier = vexo::VigraRandomForestClassifier::New();
    classifier->SetSamplesPerTree(samplesPerTree);
    classifier->SetMinimumSplitNodeSize(minimumSplitNodeSize);
    classifier->SetTreeCount(treeCount);
    classifier->UseSampleWithReplacement(withReplacement);
    classifier->SetPrecision(precision);
    classifier->SetMaximumTreeDepth(maximumTreeDepth);
    classifier->SetWeightLambda(weightLambda);
    if (doTraining)
    {
      const Eigen::MatrixXd features = vexo::DCUtilities::DC3dDToMatrixXd(training, modalities, trainingMask);
      // The training mask is both the source of the labels and the selection of voxels. Using the
      // same mask for features, labels and weights keeps row i of each about the same voxel.
      const Eigen::MatrixXi labels = vexo::DCUtilities::DC3dDToMatrixXi(training, trainingMask, trainingMask);
      if (pointWeights)
      {
        VEXO_PROGRAM_LOG << "Activated Point-based weighting...";
        classifier->UsePointWiseWeight(true);
        vexo::LRDensityEstimation weighting;
        // The weighting sees the training collection only, so the test mask it uses is the one
        // drawn on the training patients, marking the part that resembles the test data.
        weighting.SetCollection(training);
        weighting.SetTrainMask(trainingMask);
        weighting.SetTestMask(testMask);
        weighting.SetModalities(modalities);
        weighting.SetWeightName(WeightItem);
        weighting.Update();
        // Update must have run before the weight item is read, and the weights must be set before
        // Train.
        classifier->SetPointWiseWeight(vexo::DCUtilities::DC3dDToMatrixXd(training, WeightItem, trainingMask));
      }
      VEXO_PROGRAM_LOG << "Start training the forest";
      classifier->Train(features, labels);
      VEXO_PROGRAM_LOG << "Save Forest";
      outputs.Save(classifier, forestPath);
    }
    else
      classifier = cls::LoadForest(forestPath, "General::Forest Path");
    // Checks a new forest and a loaded one alike, because prediction feeds either with features
    // built from the Modalities list.
    cls::CheckForest(*classifier, modalities.size(), "the list Modalities", forestPath);
    const std::string trainingSeconds = clock.Lap();
    VEXO_PROGRAM_LOG << "Duration for Training: " << trainingSeconds;
    timing += trainingSeconds + ";";

    VEXO_PROGRAM_LOG << "Convert Test data";
    const Eigen::MatrixXd testFeatures = vexo::DCUtilities::DC3dDToMatrixXd(test, modalities, testMask);
    VEXO_PROGRAM_LOG << "Predict Test Data";
    const Eigen::MatrixXi predicted = classifier->Predict(testFeatures);
    // Takes no features of its own, so it must follow the Predict call whose voxels it describes.
    const Eigen::MatrixXd probabilities = classifier->GetPointWiseProbabilities();
    // One name per probability column; with the prefix "prob" and labels 1 and 2, the test reads
    // the probability of class 2 from prob1.
    const std::vector<std::string> probabilityNames = cls::ProbabilityNames(resultProbability, probabilities.cols());
    for (const std::string &name : probabilityNames)
      VEXO_PROGRAM_LOG << name;
    // Needs the same mask as the feature extraction, so that each row returns to its voxel. Export
    // and evaluation both depend on the items stored here.
    cls::StoreResults(test, predicted, probabilities, resultMask, probabilityNames, testMask);
    VEXO_PROGRAM_LOG << "Converted predicted data";
    timing += clock.Lap() + ";";

    VEXO_PROGRAM_LOG << "Write Result to HDD";
    outputs.ExportCollection(test, outputFolder, outputFilter);
    VEXO_PROGRAM_LOG << "Calculate Statistic....";
    // Compares the result mask held in memory with the gold standard, so the output filter does
    // not affect the statistics.
    const cls::EvaluationReport report = cls::Evaluate(test, goldName, resultMask, testMask, index);
    // The last field ends in a newline instead of a semicolon, which closes the row for the
    // appended timing file.
    timing += clock.Lap() + "\n";
    outputs.Append(statisticFile, report.longReport);
    outputs.Append(shortFile, report.shortReport);
    outputs.Append(statisticFile + ".timing", timing);
    // Must stay after the last output has been handed over.
    outputs.Commit();
    return 0;
  }
} // namespace

int main(int argc, char *argv[])
{
  const std::vector<std::string> arguments(argv, argv + argc);
  return cls::RunReported([&] { return Run(arguments); });
}
