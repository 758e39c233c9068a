// VexoCLMultiForestPrediction: applies several stored forests, one after the other, to the voxels
// of a test collection and evaluates each against a gold standard. The configuration is that of
// VexoCLVoxelClassification without the training entries, with the list "Forests".

#include <string>
#include <vector>

#include "classificationrun.h"
#include "usmoduleinitialization.h"
#include "vexodcutilities.h"
#include "vexoprogramframe.h"

US_INITIALIZE_MODULE("main")

namespace
{
  namespace cls = vexo::classification;

  // The separator goes in front of a name once there is text before it: {"a", "b"} gives "a, b",
  // and an empty list gives an empty text. Run uses it to name the test group in an error message.
  std::string Join(const std::vector<std::string> &names)
  {
    std::string joined;
    for (const std::string &name : names)
      joined += (joined.empty() ? "" : ", ") + name;
    return joined;
  }

  // Works in three stages: read the whole configuration, check what can be checked without image
  // data, then load the collection once and run each forest on it. Results gather in `outputs` and
  // are committed at the very end.
  int Run(const std::vector<std::string> &arguments)
  {
    if (const auto exitCode = cls::AnswerUsage(arguments, "VexoCLMultiForestPrediction"))
      return *exitCode;
    VEXO_PROGRAM_LOG << "Starting VEXO_Forest Mini-App";
    ConfigFileReader configuration = cls::ReadConfiguration(arguments);

    const int run = configuration.IntValue("General", "Run", 0);
    configuration.Value("General", "Forest Path");
    const std::string trainingFile = configuration.Value("General", "Patient Collection");
    // The training collection is only the fallback here: the program tests on it when no test
    // collection is configured.
    const std::string testFile = configuration.Value("General", "Patient Test Collection", trainingFile);
    configuration.List("Training Group", run);
    std::vector<std::string> testGroup = configuration.List("Test Group", run);
    const std::vector<std::string> modalities = configuration.List("Modalities", 0);
    const std::vector<std::string> outputFilter = configuration.List("Output Filter", 0);
    const std::string trainingMask = configuration.Value("Data", "Training Mask");
    const std::string completeTrainingMask = configuration.Value("Data", "Complete Training Mask");
    const std::string testMask = configuration.Value("Data", "Test Mask");
    const std::string resultMask = configuration.Value("Data", "Result Mask");
    const std::string resultProbability = configuration.Value("Data", "Result Propability");
    const std::string outputFolder = cls::RequiredPath(configuration, "General", "Output Folder");
    configuration.Value("Forest", "File to write data to");
    const int testSingle = configuration.IntValue("Data", "Test Single Dataset", 0);
    const std::string testSingleName = configuration.Value("Data", "Single Dataset Name", "none");
    const std::vector<std::string> forests = configuration.List("Forests", 0);
    const std::string statisticFile = cls::RequiredPath(configuration, "Evaluation", "Statistic output file");
    const std::string shortFile = cls::RequiredPath(configuration, "Evaluation", "Statistic short output file");
    const std::string index = configuration.Value("Evaluation", "Index for short file");
    const std::string goldName = configuration.Value("Evaluation", "Gold Standard Name", "GTV");
    configuration.List("LabelsA", 0);
    configuration.List("LabelsB", 0);

    if (testFile.empty())
      throw vexo::ProgramFailure(std::string(cls::EmptyPathText) + "General::Patient Test Collection");
    // The index also opens the timing text, whose fields are separated by ";" as well.
    if (index.find(';') != std::string::npos)
      vexo::ThrowInvalidOption("Evaluation::Index for short file", index, "\";\" separates the fields of the short report");
    for (const std::string &forest : forests)
      if (forest.empty())
        throw vexo::ProgramFailure(std::string(cls::EmptyPathText) + "a line of the list Forests");
    // These checks need only the configuration, so a wrong path or name is reported before the
    // collection is loaded and any forest is applied.
    cls::RequireExportFolder(outputFolder);
    cls::RequireReportFiles(statisticFile, shortFile);
    cls::RequireExportableResultNames(outputFilter, resultMask, resultProbability);
    cls::RunOutputs outputs;

    cls::Stopwatch clock;
    // The timing text starts with the index and the loading time, followed by three laps for each
    // forest: loading, prediction, evaluation. Two forests give "index;L;F0;P0;E0", a line break
    // and "F1;P1;E1", so only the first line carries the index.
    std::string timing = index + ";";
    std::vector<std::string> items = modalities;
    items.insert(items.end(), {trainingMask, completeTrainingMask, testMask, goldName});
    // A positive setting replaces the whole test group by a single data set. Its name falls back
    // to "none" if the configuration gives none.
    if (testSingle > 0)
      testGroup = {testSingleName};
    vexo::CollectionReader reader;
    reader.SetDataItemNames(items);
    reader.AddDataElementIds(testGroup);
    const vexo::DataCollection::Pointer test = cls::LoadCollection(reader, testFile);
    cls::RequireExportableNames(test, outputFilter, testFile);
    // The feature matrix is built from the voxels of the test mask, so an empty mask is refused
    // here, before the conversion.
    cls::RequireMaskVoxels(test, testMask, "classify", "the test group " + Join(testGroup), testFile);
    cls::RequireGoldStandard(test, goldName, testMask, testFile);
    timing += clock.Lap() + ";";

    VEXO_PROGRAM_LOG << "Convert Test data";
    // The matrix is built once and shared by all forests. Its features follow the order of
    // `modalities`, so that list must match the order in which the forests were trained.
    const Eigen::MatrixXd testFeatures = vexo::DCUtilities::DC3dDToMatrixXd(test, modalities, testMask);
    // The result collection of every forest would replace the one before: only the last one is
    // written, after every forest has been applied, so that a failing forest changes no file.
    for (std::size_t k = 0; k < forests.size(); ++k)
    {
      const vexo::VigraRandomForestClassifier::Pointer classifier = cls::LoadForest(forests[k], "Forests");
      // The forest is checked against the number of modalities before Predict sees the matrix.
      cls::CheckForest(*classifier, modalities.size(), "the list Modalities", forests[k]);
      // For the first forest this lap also contains the conversion of the test data, because the
      // lap before it was taken ahead of the conversion. No training happens here: the logged
      // duration is that of loading.
      const std::string loadingSeconds = clock.Lap();
      VEXO_PROGRAM_LOG << "Duration for Training: " << loadingSeconds;
      timing += loadingSeconds + ";";

      VEXO_PROGRAM_LOG << "Predict Test Data";
      const Eigen::MatrixXi predicted = classifier->Predict(testFeatures);
      // The probabilities belong to the latest prediction, so this call has to follow Predict. The
      // number of columns decides how many probability images are stored.
      const Eigen::MatrixXd probabilities = classifier->GetPointWiseProbabilities();
      // Probability images of an earlier forest with more classes would be evaluated and written
      // as if this forest had made them.
      cls::RemoveProbabilityItems(test, resultProbability, probabilities.cols());
      // The results go into the test collection itself, under the same names for each forest.
      // Evaluate reads them from there, so they must be stored before it is called.
      cls::StoreResults(test, predicted, probabilities, resultMask, cls::ProbabilityNames(resultProbability, probabilities.cols()), testMask);
      VEXO_PROGRAM_LOG << "Converted predicted data";
      timing += clock.Lap() + ";";

      // With three forests this holds for k = 2 only. Comparing k + 1 avoids subtracting from the
      // unsigned size.
      if (k + 1 == forests.size())
      {
        VEXO_PROGRAM_LOG << "Write Result to HDD";
        outputs.ExportCollection(test, outputFolder, outputFilter);
      }
      VEXO_PROGRAM_LOG << "Calculate Statistic....";
      // The position in the list Forests is added to the index to tell the reports apart: index
      // "7" with two forests gives "7_0" and "7_1".
      const cls::EvaluationReport report = cls::Evaluate(test, goldName, resultMask, testMask, index + "_" + std::to_string(k));
      outputs.Append(statisticFile, report.longReport);
      outputs.Append(shortFile, report.shortReport);
      timing += clock.Lap() + "\n";
    }
    outputs.Append(statisticFile + ".timing", timing);
    // An exception before this line skips the commit, and with it the export, both reports and the
    // timing.
    outputs.Commit();
    return 0;
  }
} // namespace

int main(int argc, char *argv[])
{
  // The copy includes the program name as its first element, as in argv.
  const std::vector<std::string> arguments(argv, argv + argc);
  return cls::RunReported([&] { return Run(arguments); });
}
