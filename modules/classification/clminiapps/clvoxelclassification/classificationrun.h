#ifndef CLASSIFICATIONRUN_H
#define CLASSIFICATIONRUN_H

// What the collection classification programs share: the configuration from the command line, the
// checks of collections, labels and forests, storing predictions in a collection, the evaluation
// report, and the outputs of a run, written so that a failed run changes no file.

#include <Eigen/Dense>

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "configfilereader.h"
#include "vexocollectionreader.h"
#include "vexodatacollection.h"
#include "vexoprogramframe.h"
#include "vexovigrarandomforestclassifier.h"

namespace vexo
{
  namespace classification
  {
    /** Texts of the runs' errors. */
    constexpr const char *NoCollectionText = "The file holds no data collection: ";
    constexpr const char *NoVoxelText = "No voxel to ";
    constexpr const char *GoldStandardText = "The gold standard cannot be evaluated: ";
    constexpr const char *TrainingLabelText = "A training label must be a whole number from 1 to 255: ";
    constexpr const char *ForestLabelText = "The forest predicts a label outside 1 to 255, which a result image cannot hold: ";
    constexpr const char *ForestFeaturesText = "The forest does not fit the features: ";
    constexpr const char *NoForestText = "The file holds no forest: ";
    constexpr const char *EmptyPathText = "An empty path: ";
    constexpr const char *MissingFolderText = "The folder does not exist: ";
    constexpr const char *ExportFailedText = "The result collection could not be written: ";
    constexpr const char *EvaluationFailedText = "The statistics could not be computed for ";
    constexpr const char *AppendFailedText = "Cannot append to ";
    /** Starts the refusal of an output path: "Cannot write the short report \"out/short.csv\": it is a folder". */
    constexpr const char *CannotWriteText = "Cannot write the ";
    constexpr const char *IsAFolderText = "it is a folder";
    /** For a link in the place of the output folder that leads nowhere. */
    constexpr const char *NotAFolderText = "is not a folder";
    constexpr const char *UnexportableNameText = "Not a plain file or folder name for the result collection: ";
    /** The name of the result collection in the output folder. */
    constexpr const char *ResultCollectionName = "result_collection.xml";

    /** vexo::RunMain for the classification programs: every failure, not only a ProgramFailure, is
     *  written to the log as well as to standard error. */
    int RunReported(const std::function<int()> &body) noexcept;

    /** The configuration of a configuration-driven run. Argument 1 and every later argument up to
     *  the first one that begins with "+" are configuration files, read in order (the first one
     *  therefore twice); every argument after that "+" one is a configuration line in which each
     *  "_" is a blank, read together as one further text. Every argument, the program's name first,
     *  is logged as "-----", the argument and "------". Throws std::runtime_error for a file that
     *  cannot be read. */
    ConfigFileReader ReadConfiguration(const std::vector<std::string> &arguments);

    /** The usage of a configuration-driven program: its arguments, one line each, and an example. */
    std::string ConfigurationUsage(const std::string &program);

    /** The start of a configuration-driven program: with "-h" or "--help" as the only argument the
     *  usage on standard output and 0, without arguments the usage on standard error and 1;
     *  nothing when the run goes on. */
    std::optional<int> AnswerUsage(const std::vector<std::string> &arguments, const std::string &program);

    /** The entry's path; refused when empty. */
    std::string RequiredPath(ConfigFileReader &configuration, const std::string &section, const std::string &key);
    /** Refuses a path whose folder (the working folder for a bare name) does not exist
     *  (MissingFolderText) or is something else ("\"out\" is not a folder (a named pipe)", in the
     *  words of vexo::CheckFolderOfFile), naming the entry. */
    void RequireFolderOf(const std::string &path, const std::string &entry);

    /** Refuses an output file that the run could not write, naming `what` ("short report") and the
     *  path: a missing folder (as RequireFolderOf, naming `entry`), a folder or anything else than a
     *  regular file in its place, no permission to write it or to add a file to its folder. Call it
     *  for every output before anything is computed. */
    void RequireWritableFile(const std::string &path, const std::string &what, const std::string &entry);

    /** RequireWritableFile for the reports of a configuration-driven run: the statistic file, its
     *  timing file (its name followed by ".timing") and the short report. */
    void RequireReportFiles(const std::string &statisticFile, const std::string &shortFile);

    /** Refuses an output folder of the result collection that the run could neither make nor write
     *  into (a file, a pipe or a device in its place or in the place of a folder above it, named as
     *  vexo::CheckFolder names it; no permission), and a folder or anything else than a regular
     *  file in the place of its collection file. */
    void RequireExportFolder(const std::string &folder);

    /** Refuses a collection (read from `file`) with a sub-collection, data element or item name (of
     *  the items `itemFilter` selects, all when it is empty) that the export cannot use as a folder
     *  or file name (vexo::CollectionWriter::UnexportableName). */
    void RequireExportableNames(DataCollection *collection, const std::vector<std::string> &itemFilter, const std::string &file);

    /** The same for the items a configuration-driven run adds: "Data::Result Mask" and the
     *  probability names that "Data::Result Propability" begins, where "Output Filter" selects them. */
    void RequireExportableResultNames(const std::vector<std::string> &outputFilter, const std::string &resultName,
                                      const std::string &probabilityPrefix);

    /** The collection of `file` as the reader's filters select it; ProgramFailure naming the file when
     *  it holds none. */
    DataCollection::Pointer LoadCollection(CollectionReader &reader, const std::string &file);

    /** Refuses a collection in which the mask has no voxel other than 0 (`purpose` says what they
     *  are for: "train on", "classify"), naming the mask, the selected elements and the file. */
    void RequireMaskVoxels(DataCollection *collection, const std::string &mask, const std::string &purpose, const std::string &elements,
                           const std::string &file);

    /** Refuses a test collection in which an element that holds the mask lacks the gold standard,
     *  or holds it in another size, naming the item and the file: the evaluation would skip that
     *  element and report a run without it (no line at all when every element lacks it). */
    void RequireGoldStandard(DataCollection *collection, const std::string &gold, const std::string &mask, const std::string &file);

    /** Refuses, in the images' own pixel types, a voxel of the training label images (the items
     *  `labels`) whose value is not 0 and not a whole number from 1 to 255: the matrices keep eight
     *  bits of a label. Call it before anything walks the collection under that name. */
    void CheckTrainingLabels(DataCollection *collection, const std::string &labels, const std::string &file);

    /** The first object of the file (named by the configuration entry `entry`) as a forest
     *  classifier; ProgramFailure naming the file when it is none. The loader's own errors pass
     *  unchanged. */
    VigraRandomForestClassifier::Pointer LoadForest(const std::string &path, const std::string &entry);

    /** Refuses a forest that was trained on another number of features than `features` (prediction
     *  would read the first columns only) or that predicts a label a result image cannot hold. */
    void CheckForest(const VigraRandomForestClassifier &forest, std::size_t features, const std::string &featureSource,
                     const std::string &forestName);

    /** `prefix` followed by 0, 1, ... count - 1. */
    std::vector<std::string> ProbabilityNames(const std::string &prefix, Eigen::Index count);

    /** Removes the items named `prefix` followed by a number from `first` on (in decimal, as
     *  ProbabilityNames writes it) from every collection of the tree. */
    void RemoveProbabilityItems(DataCollection *collection, const std::string &prefix, Eigen::Index first);

    /** Writes the labels (8-bit images under `resultName`) and each probability column (double
     *  images under its name) into the collection at the mask's voxels. */
    void StoreResults(DataCollection::Pointer collection, const Eigen::MatrixXi &labels, const Eigen::MatrixXd &probabilities,
                      const std::string &resultName, const std::vector<std::string> &probabilityNames, const std::string &mask);

    /** The two texts of one evaluation. */
    struct EvaluationReport
    {
      std::string longReport;
      std::string shortReport;
    };

    /** The overlap statistics of the result against the gold standard at the mask's voxels, label
     *  1 being class 0 (five classes), as a table per image and a ";"-separated line per image with
     *  its header, labelled `label`. */
    EvaluationReport Evaluate(DataCollection::Pointer collection, const std::string &gold, const std::string &result, const std::string &mask,
                              const std::string &label);

    /** Seconds of the calendar clock between readings, whole as the clock gives them. */
    class Stopwatch
    {
    public:
      Stopwatch() : m_Start(std::time(nullptr)) {}
      /** The seconds since the last lap (or the start), written as a number. */
      std::string Lap();

    private:
      std::time_t m_Start;
    };

    /** The files of one run, written so that a failed run changes no file. Outputs are registered
     *  before anything is computed (a missing folder fails there), written into hidden staging
     *  folders beside their targets, and moved into place together by Commit(), which also appends
     *  the reports: the appends are made first and cut back to the earlier file ends should moving
     *  the outputs fail. Destroyed without a successful Commit(), it removes everything staged and
     *  every folder it made. */
    class RunOutputs
    {
    public:
      RunOutputs();
      ~RunOutputs();
      RunOutputs(const RunOutputs &) = delete;
      RunOutputs &operator=(const RunOutputs &) = delete;

      /** Registers an output file to be saved with Save; see vexo::StagedFiles::Add (refused
       *  when no writer lists its extension). */
      void Add(const std::string &target);
      /** Saves the data to a target added before (vexo::IOUtil::Save). */
      void Save(const BaseData *data, const std::string &target);
      /** Makes `folder` and exports the collection into a hidden folder inside it
       *  (vexo::CollectionWriter::ExportCollectionToFolder with the item filter); every file written
       *  there becomes an output below `folder`, the collection file last. */
      void ExportCollection(DataCollection *collection, const std::filesystem::path &folder, const std::vector<std::string> &itemFilter);
      /** Text to append to `path` at Commit(); several texts for one path are appended at once. */
      void Append(const std::string &path, const std::string &text);
      /** Appends the texts, then moves every output into place. */
      void Commit();

    private:
      struct State;
      std::unique_ptr<State> m_State;
    };
  } // namespace classification
} // namespace vexo

#endif
