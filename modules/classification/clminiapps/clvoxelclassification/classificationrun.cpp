/*
 * Holds the steps shared by programs that train or apply a forest on image collections: reading
 * the configuration, refusing unusable input and output paths, storing predictions, evaluating
 * them and writing the results. The checks return nothing when all is well and throw
 * ProgramFailure otherwise, which RunReported passes on to RunMain. Output goes through
 * RunOutputs, whose State keeps the staged files, the hidden export folders, the folders made and
 * the texts waiting to be appended. Nothing reaches its final place before Commit, which appends
 * first and publishes second. If Commit does not succeed, the destructor of State clears away what
 * was staged.
 */
#include "classificationrun.h"

#include "vexoregularfile.h"

#include <unistd.h>

#include <itkImageRegionConstIterator.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <system_error>
#include <utility>

#include "vexocollectionstatistic.h"
#include "vexocollectionwalkcheck.h"
#include "vexocollectionwriter.h"
#include "vexodcutilities.h"
#include "vexoexception.h"
#include "vexoimageaccessbyitk.h"
#include "vexoioutil.h"

namespace vexo
{
  namespace classification
  {
    namespace
    {
      namespace fs = std::filesystem;

      std::string Quoted(const std::string &text) { return "\"" + text + "\""; }

      /** The text of errno after a failed system call, e.g. "Permission denied". */
      std::string SystemReason() { return std::strerror(errno); }

      /** The column k of a name that ProbabilityNames(prefix, ...) writes (prefix and k in decimal,
       *  no leading zero); nothing for any other name. */
      std::optional<long long> ProbabilityColumn(const std::string &name, const std::string &prefix)
      {
        // The bare prefix is refused too, so at least one character is left below; std::stoll
        // would throw on an empty text.
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
          return std::nullopt;
        const std::string number = name.substr(prefix.size());
        // Eighteen digits fit into a long long (its maximum has nineteen), so std::stoll cannot
        // overflow. The digit test refuses signs and blanks, which std::stoll would accept.
        if (number.size() > 18 || number.find_first_not_of("0123456789") != std::string::npos)
          return std::nullopt;
        const long long column = std::stoll(number);
        // Writing the number back finds leading zeros: "07" gives 7, which is written "7" and
        // differs, while "0" stays "0" and passes.
        if (std::to_string(column) != number)
          return std::nullopt;
        return column;
      }

      /** Calls f(image, "sub/data/item") for every image stored under `name` in the tree. */
      template <typename F>
      void ForEachImage(DataCollection *collection, const std::string &name, const std::string &path, F &&f)
      {
        // Sub-collections are entered whatever their name is, and one that is itself called `name`
        // is not handed to f. An item of that name that yields no image is passed over without an
        // error.
        for (std::size_t i = 0; i < collection->Size(); ++i)
        {
          const std::string itemName = collection->IndexToName(i);
          const std::string itemPath = path.empty() ? itemName : path + "/" + itemName;
          if (auto *sub = dynamic_cast<DataCollection *>(collection->GetData(i).GetPointer()))
            ForEachImage(sub, name, itemPath, f);
          else if (itemName == name)
          {
            const Image::Pointer image = collection->GetVexoImage(i);
            if (image.IsNotNull())
              f(image.GetPointer(), itemPath);
          }
        }
      }

      /** The first value of the image that is neither 0 nor a whole number from 1 to 255. */
      template <typename TImage>
      bool FindBadLabel(const TImage *image, double &bad)
      {
        itk::ImageRegionConstIterator<TImage> it(image, image->GetBufferedRegion());
        for (; !it.IsAtEnd(); ++it)
        {
          const double value = static_cast<double>(it.Get());
          // The range test is negated as a whole so that NaN, for which every comparison in it is
          // false, counts as bad. 256 fails the upper bound and 2.5 the comparison with its floor.
          if (value != 0.0 && !(value >= 1.0 && value <= 255.0 && value == std::floor(value)))
          {
            bad = value;
            return true;
          }
        }
        return false;
      }
    } // namespace

    int RunReported(const std::function<int()> &body) noexcept
    {
      return RunMain([&body] {
        try
        {
          return body();
        }
        catch (const ProgramFailure &)
        {
          // Passed on as it is; the handler below would wrap it in a new ProgramFailure made from
          // its text alone.
          throw;
        }
        catch (...)
        {
          throw ProgramFailure(ExceptionText(std::current_exception()));
        }
      });
    }

    ConfigFileReader ReadConfiguration(const std::vector<std::string> &arguments)
    {
      for (const std::string &argument : arguments)
        VEXO_PROGRAM_LOG << "-----" << argument << "------";
      // at() throws std::out_of_range when only the program's name is given; AnswerUsage answers
      // that case with the usage text, so it has to come first.
      ConfigFileReader configuration(arguments.at(1));
      std::size_t next = 1;
      for (; next < arguments.size() && arguments[next].rfind('+', 0) != 0; ++next)
        configuration.ReadFile(arguments[next]);
      std::string lines;
      // The argument that begins with "+" only separates, so reading starts behind it. Without
      // such an argument `next` equals the number of arguments and the loop body does not run.
      for (std::size_t k = next + 1; k < arguments.size(); ++k)
      {
        std::string line = arguments[k];
        // Values are changed like keys: "Index_for_short_file=second" becomes "Index for short
        // file=second", and a file name run_1.xml would arrive as "run 1.xml".
        std::replace(line.begin(), line.end(), '_', ' ');
        lines += line + "\n";
      }
      std::istringstream stream(lines);
      // All lines go in as one text, so that a "[General]" argument covers the "Run=1" argument
      // behind it. Being read last, they replace values from the files.
      configuration.ReadStream(stream);
      return configuration;
    }

    std::string ConfigurationUsage(const std::string &program)
    {
      return "Usage: " + program +
             " CONFIGURATION [MORE CONFIGURATION FILES...] [+ CONFIGURATION LINES...]\n"
             "  CONFIGURATION             the configuration file: [Section] lines, Key = Value lines, {List} headers and their lines\n"
             "  MORE CONFIGURATION FILES  further configuration files, read after it in order; a later value replaces an earlier one\n"
             "  + [Section] Key=Value     every argument after the first one that begins with \"+\" is one configuration line, each \"_\" read as a blank\n"
             "  -h, --help                as the only argument: this text on standard output (a configuration file of that name is given as ./-h)\n"
             "Example: " +
             program + " run.ini + [General] Run=1 [Evaluation] Index_for_short_file=second\n";
    }

    std::optional<int> AnswerUsage(const std::vector<std::string> &arguments, const std::string &program)
    {
      if (IsOnlyHelpArgument(arguments))
      {
        std::cout << ConfigurationUsage(program);
        return 0;
      }
      // The first argument is the program's name, so fewer than two means that no configuration
      // file was given.
      if (arguments.size() < 2)
      {
        std::cerr << ConfigurationUsage(program);
        return 1;
      }
      return std::nullopt;
    }

    std::string RequiredPath(ConfigFileReader &configuration, const std::string &section, const std::string &key)
    {
      const std::string path = configuration.Value(section, key);
      if (path.empty())
        throw ProgramFailure(EmptyPathText + section + "::" + key);
      return path;
    }

    void RequireFolderOf(const std::string &path, const std::string &entry)
    {
      const FolderCheck check = CheckFolderOfFile(path);
      if (check.missing)
        throw ProgramFailure(MissingFolderText + check.folder.string(), entry + " is " + Quoted(path));
      if (!check.problem.empty())
        throw ProgramFailure(Quoted(check.folder.string()) + " " + check.problem, entry + " is " + Quoted(path));
    }

    void RequireWritableFile(const std::string &path, const std::string &what, const std::string &entry)
    {
      RequireFolderOf(path, entry);
      const std::string refusal = CannotWriteText + what + " " + Quoted(path) + ": ";
      std::error_code error;
      // Links are followed, so a link is judged by what it leads to. A link that leads nowhere, or
      // a status that cannot be read, counts as not existing and ends in the folder test below.
      // With the error argument the call reports through `error` instead of throwing.
      const fs::file_status status = fs::status(path, error);
      if (fs::is_directory(status))
        throw ProgramFailure(refusal + IsAFolderText);
      if (fs::exists(status))
      {
        if (!fs::is_regular_file(status))
          throw ProgramFailure(refusal + "it " + RegularFileProblem(path));
        // access() asks for the permission without opening the file, which therefore stays
        // untouched. SystemReason reads errno, so no other system call may come between the two.
        if (::access(path.c_str(), W_OK) != 0)
          throw ProgramFailure(refusal + SystemReason());
        return;
      }
      // A bare name such as "short.csv" has an empty parent path, which access() would refuse as
      // not found; the file would be made in the working folder.
      fs::path folder = fs::path(path).parent_path();
      if (folder.empty())
        folder = ".";
      // Adding an entry to a folder takes both the write and the search permission on it.
      if (::access(folder.c_str(), W_OK | X_OK) != 0)
        throw ProgramFailure(refusal + "the folder " + Quoted(folder.string()) + " takes no new file (" + SystemReason() + ")");
    }

    void RequireReportFiles(const std::string &statisticFile, const std::string &shortFile)
    {
      RequireWritableFile(statisticFile, "statistic file", "Evaluation::Statistic output file");
      // The timing file has no configuration entry of its own. Its path is derived from the
      // statistic file, so the same entry is named.
      RequireWritableFile(statisticFile + ".timing", "timing file", "Evaluation::Statistic output file");
      RequireWritableFile(shortFile, "short report", "Evaluation::Statistic short output file");
    }

    void RequireExportFolder(const std::string &folder)
    {
      const std::string refusal = CannotWriteText + std::string("result collection into ") + Quoted(folder) + ": ";
      // The run makes the missing folders below the nearest one that exists (or anything else).
      fs::path existing = folder;
      std::error_code error;
      // For "out/a/b" with only "out" present this climbs to "out". symlink_status does not follow
      // links, so a link that leads nowhere ends the climb and is refused below; otherwise it
      // would pass for a missing folder.
      while (!existing.empty() && !fs::exists(fs::symlink_status(existing, error)))
        existing = existing.parent_path();
      // No part of a relative path exists, so its first folder would be made in the working
      // folder.
      if (existing.empty())
        existing = ".";
      // The message says "it" when the output folder itself is the obstacle and names the folder
      // above it otherwise.
      const std::string where = existing == fs::path(folder) ? std::string("it ") : Quoted(existing.string()) + " ";
      // Links followed, as the run would make its folders; a link that leads nowhere is no folder
      // either, of no kind to name.
      if (const FolderCheck check = CheckFolder(existing.string()); !check.problem.empty())
        throw ProgramFailure(refusal + where + (check.missing ? std::string(NotAFolderText) : check.problem));
      // The permission matters on the nearest existing folder, because the first new entry, a
      // missing folder or the hidden export folder, is made there.
      if (::access(existing.c_str(), W_OK | X_OK) != 0)
        throw ProgramFailure(refusal + where + "takes no new file (" + SystemReason() + ")");
      const fs::path collectionFile = fs::path(folder) / ResultCollectionName;
      // A missing collection file and an existing regular one both pass; anything else in that
      // place is refused.
      const fs::file_status status = fs::status(collectionFile, error);
      if (fs::exists(status) && !fs::is_regular_file(status))
        throw ProgramFailure(CannotWriteText + std::string("result collection ") + Quoted(collectionFile.string()) + ": " +
                             (fs::is_directory(status) ? std::string(IsAFolderText) : "it " + RegularFileProblem(collectionFile.string())));
    }

    void RequireExportableNames(DataCollection *collection, const std::vector<std::string> &itemFilter, const std::string &file)
    {
      const std::string name = CollectionWriter::UnexportableName(collection, itemFilter);
      if (!name.empty())
        throw ProgramFailure(UnexportableNameText + name + " of " + file);
    }

    void RequireExportableResultNames(const std::vector<std::string> &outputFilter, const std::string &resultName,
                                      const std::string &probabilityPrefix)
    {
      for (const std::string &name : outputFilter)
      {
        if (name == resultName && !CollectionWriter::IsPlainName(name))
          throw ProgramFailure(UnexportableNameText + std::string("the item ") + Quoted(name) + " of Data::Result Mask");
        // The optional is tested, not the number in it, so column 0 counts as a match as well.
        if (ProbabilityColumn(name, probabilityPrefix) && !CollectionWriter::IsPlainName(name))
          throw ProgramFailure(UnexportableNameText + std::string("the item ") + Quoted(name) + " of Data::Result Propability");
      }
    }

    DataCollection::Pointer LoadCollection(CollectionReader &reader, const std::string &file)
    {
      DataCollection::Pointer collection = reader.LoadCollection(file);
      if (collection.IsNull())
        throw ProgramFailure(NoCollectionText + file);
      return collection;
    }

    void RequireMaskVoxels(DataCollection *collection, const std::string &mask, const std::string &purpose, const std::string &elements,
                           const std::string &file)
    {
      if (DCUtilities::VoxelInMask(collection, mask) == 0)
        throw ProgramFailure(NoVoxelText + purpose + ": the mask " + Quoted(mask) + " is 0 everywhere in " + elements + " of " + file);
    }

    void RequireGoldStandard(DataCollection *collection, const std::string &gold, const std::string &mask, const std::string &file)
    {
      try
      {
        // The statistics walk the gold standard's images and read the mask beside each one; an
        // element with the mask but without the gold standard they would pass over.
        CollectionWalkCheck::Leading<unsigned char>(collection, gold).With<unsigned char>(mask).Run();
        // The same check with the roles exchanged: the first walk is led by the gold standard and
        // does not come to an element that has only the mask.
        CollectionWalkCheck::Leading<unsigned char>(collection, mask).With<unsigned char>(gold).Run();
      }
      catch (const Exception &error)
      {
        throw ProgramFailure(GoldStandardText + Quoted(gold) + " beside the mask " + Quoted(mask) + " in " + file, error.GetDescription());
      }
    }

    void CheckTrainingLabels(DataCollection *collection, const std::string &labels, const std::string &file)
    {
      ForEachImage(collection, labels, "", [&](const Image *image, const std::string &where) {
        double bad = 0.0;
        bool found = false;
        // The function receives the image in its own pixel type, three-dimensional images being
        // the only ones instantiated. A label 257 is therefore seen as 257 and refused, not as the
        // 1 that its low eight bits would give.
        AccessByItk<ScalarPixelTypes>(image, [&](auto *view) { found = FindBadLabel(view, bad); }, std::integer_sequence<unsigned int, 3>{});
        if (found)
        {
          std::ostringstream value;
          // A stream writes 2.5 as "2.5", where std::to_string would give "2.500000".
          value << bad;
          throw ProgramFailure(TrainingLabelText + value.str() + " in " + where + " of " + file);
        }
      });
    }

    VigraRandomForestClassifier::Pointer LoadForest(const std::string &path, const std::string &entry)
    {
      const BaseData::Pointer loaded = LoadFirstObject(path, entry, NoForestText + path);
      // The cast gives null for an object of any other class, which is refused next. The forest
      // pointer takes its own reference while `loaded` still holds the object, so the forest
      // outlives this function.
      VigraRandomForestClassifier::Pointer forest = dynamic_cast<VigraRandomForestClassifier *>(loaded.GetPointer());
      if (forest.IsNull())
        throw ProgramFailure(NoForestText + path);
      return forest;
    }

    void CheckForest(const VigraRandomForestClassifier &forest, std::size_t features, const std::string &featureSource,
                     const std::string &forestName)
    {
      const auto &trained = forest.GetRandomForest();
      if (static_cast<std::size_t>(trained.feature_count()) != features)
        throw ProgramFailure(ForestFeaturesText + forestName + " was trained on " + std::to_string(trained.feature_count()) +
                             " features, " + featureSource + " names " + std::to_string(features));
      // A forest predicts only the classes it was trained on, so testing these covers every later
      // prediction. 0 is refused here, although CheckTrainingLabels lets it pass in a label image.
      for (const int label : trained.ext_param_.classes)
        if (label < 1 || label > 255)
          throw ProgramFailure(ForestLabelText + std::to_string(label) + " in " + forestName);
    }

    std::vector<std::string> ProbabilityNames(const std::string &prefix, Eigen::Index count)
    {
      std::vector<std::string> names;
      // A count of 3 gives the prefix followed by 0, 1 and 2; a count of 0 gives no name.
      // ProbabilityColumn reads this format back, so a change here needs the same change there.
      for (Eigen::Index k = 0; k < count; ++k)
        names.push_back(prefix + std::to_string(k));
      return names;
    }

    void RemoveProbabilityItems(DataCollection *collection, const std::string &prefix, Eigen::Index first)
    {
      // The names are gathered first and removed after the loop, as removing an item while walking
      // by index would shift the ones behind it.
      std::vector<std::string> removed;
      for (std::size_t i = 0; i < collection->Size(); ++i)
      {
        if (auto *sub = dynamic_cast<DataCollection *>(collection->GetData(i).GetPointer()))
        {
          // A sub-collection is searched but not listed for removal itself, even when its name
          // fits the pattern.
          RemoveProbabilityItems(sub, prefix, first);
          continue;
        }
        const std::string name = collection->IndexToName(i);
        const std::optional<long long> column = ProbabilityColumn(name, prefix);
        // With `first` 3 the columns 3 and 10 go and 2 stays; the comparison is by number, not by
        // text.
        if (column && *column >= first)
          removed.push_back(name);
      }
      // Removal goes by name and repeats until no item of that name is left. A name gathered twice
      // does no harm, since its second turn finds nothing.
      for (std::string &name : removed)
        while (collection->HasElement(name))
          collection->RemoveElement(name);
    }

    void StoreResults(DataCollection::Pointer collection, const Eigen::MatrixXi &labels, const Eigen::MatrixXd &probabilities,
                      const std::string &resultName, const std::vector<std::string> &probabilityNames, const std::string &mask)
    {
      DCUtilities::MatrixToDC3d(labels, collection, resultName, mask);
      // Each column is stored under the name at its position, so `probabilityNames` needs one
      // entry per column, as ProbabilityNames gives for a count equal to the number of columns.
      DCUtilities::MatrixToDC3d(probabilities, collection, probabilityNames, mask);
    }

    EvaluationReport Evaluate(DataCollection::Pointer collection, const std::string &gold, const std::string &result, const std::string &mask,
                              const std::string &label)
    {
      // Declared before the statistic, which is given only its address, so that it is destroyed
      // after it.
      const BinaryValueminusOneToIndexMapper mapper;
      CollectionStatistic statistic;
      statistic.SetCollection(collection);
      // The classes 0 to 4 stand for the labels 1 to 5.
      statistic.SetClassCount(5);
      statistic.SetGoldName(gold);
      statistic.SetTestName(result);
      statistic.SetMaskName(mask);
      statistic.SetGroundTruthValueToIndexMapper(&mapper);
      statistic.SetTestValueToIndexMapper(&mapper);
      // Update computes what Print writes below, so it has to follow all the setters and come
      // before Print.
      if (!statistic.Update())
        throw ProgramFailure(EvaluationFailedText + Quoted(result) + " against " + Quoted(gold));
      std::ostringstream longReport;
      std::ostringstream shortReport;
      statistic.Print(longReport, shortReport, true, label);
      return {longReport.str(), shortReport.str()};
    }

    std::string Stopwatch::Lap()
    {
      // The clock is read once, and that reading ends this lap and starts the next, so no time is
      // lost between laps. A start at 100 with readings at 103 and 110 gives "3" and "7". A
      // calendar clock that is set back gives a negative lap.
      const std::time_t now = std::time(nullptr);
      std::ostringstream seconds;
      seconds << std::difftime(now, m_Start);
      m_Start = now;
      return seconds.str();
    }

    // What a run has pending and what it must undo. The destructor does the whole clean-up, so it
    // also happens when an exception ends the run.
    struct RunOutputs::State
    {
      // Held by pointer so that the destructor can release the staged files at a chosen point,
      // before it removes the folders around them.
      std::unique_ptr<StagedFiles> files = std::make_unique<StagedFiles>();
      /** Hidden export folders, removed with the state. */
      std::vector<fs::path> exports;
      /** The folders the run made, in the order made. */
      std::vector<fs::path> madeFolders;
      /** Texts to append, by path, in the order first named. */
      std::vector<std::pair<std::string, std::string>> appends;
      // Set only after publishing has succeeded; until then the destructor treats the run as
      // failed.
      bool committed = false;

      ~State()
      {
        // The overloads with an error code do not throw. The destructor may run while another
        // exception is on its way, and a second one leaving it would end the program.
        std::error_code ignored;
        // Done after a successful run too: the exported files have been moved out by then, and
        // what is left of the hidden folders is of no use.
        for (const fs::path &folder : exports)
          fs::remove_all(folder, ignored);
        files.reset(); // the staged files and their staging folders, unless published
        // After a commit the folders made hold the outputs and stay. Otherwise they go in reverse
        // order, "out/a/b" before "out/a", because fs::remove takes a folder only when it is
        // empty.
        if (committed)
          return;
        // Emptied now; a folder that holds anything else stays.
        for (auto folder = madeFolders.rbegin(); folder != madeFolders.rend(); ++folder)
          fs::remove(*folder, ignored);
      }

      /** Makes the folder and the missing ones above it, remembering each one made. */
      void MakeFolders(const fs::path &folder)
      {
        // Filled from the innermost folder outwards: "out/a/b" with only "out" present gives
        // "out/a/b", "out/a". The second loop runs backwards because a folder can be made only
        // inside an existing one.
        std::vector<fs::path> missing;
        std::error_code error;
        for (fs::path above = folder; !above.empty() && !fs::exists(fs::symlink_status(above, error)); above = above.parent_path())
          missing.push_back(above);
        for (auto made = missing.rbegin(); made != missing.rend(); ++made)
        {
          // False without an error means that the folder is there already, as for "out/" right
          // after "out" or when another process made it. It is not remembered then, so a failed
          // run does not try to remove it.
          if (fs::create_directory(*made, error))
            madeFolders.push_back(*made);
          else if (error)
            throw ProgramFailure("Cannot make the folder " + Quoted(made->string()) + ": " + error.message());
        }
      }
    };

    RunOutputs::RunOutputs() : m_State(std::make_unique<State>()) {}
    // Defined here and not in the class, because deleting the State needs its complete type, which
    // the header only declares.
    RunOutputs::~RunOutputs() = default;

    void RunOutputs::Add(const std::string &target) { m_State->files->Add(target); }

    void RunOutputs::Save(const BaseData *data, const std::string &target) { m_State->files->Save(data, target); }

    void RunOutputs::ExportCollection(DataCollection *collection, const fs::path &folder, const std::vector<std::string> &itemFilter)
    {
      // mkdtemp makes only the last folder of its path, so the output folder has to exist first.
      m_State->MakeFolders(folder);
      // mkdtemp needs the six X at the end and overwrites them in place, so afterwards the string
      // holds the real name. Being inside the output folder, the files can later be renamed
      // instead of copied.
      std::string pattern = (folder / ".vexo-export-XXXXXX").string();
      if (::mkdtemp(pattern.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "Cannot create a staging folder in " + folder.string());
      const fs::path hidden = pattern;
      // Remembered before the export starts, so that a failing export is cleared away as well.
      m_State->exports.push_back(hidden);
      const fs::path xmlFile = hidden / ResultCollectionName;
      if (!CollectionWriter::ExportCollectionToFolder(collection, xmlFile.string(), itemFilter))
        throw ProgramFailure(ExportFailedText + (folder / ResultCollectionName).string());

      // The list is complete before any file is moved, as the loop below empties the folders that
      // the iterator walks.
      std::vector<fs::path> written;
      for (const auto &entry : fs::recursive_directory_iterator(hidden))
        if (entry.is_regular_file() && entry.path() != xmlFile)
          written.push_back(entry.path());
      // The iterator gives the files in no fixed order; sorting makes the order the same in every
      // run.
      std::sort(written.begin(), written.end());
      written.push_back(xmlFile); // published last: it links the images
      for (const fs::path &file : written)
      {
        const fs::path target = folder / file.lexically_relative(hidden);
        // The export checked its links inside the hidden folder; the final place may hold others.
        if (!CollectionWriter::ResolvesInside(target.string(), folder.string()))
          throw ProgramFailure(CannotWriteText + std::string("result collection into ") + Quoted(folder.string()) +
                               ": a link leads outside it: " + Quoted(target.string()));
        // Comes after the link test, so that no folder is made outside the output folder. The
        // target's folder must exist before the file is staged beside it.
        m_State->MakeFolders(target.parent_path());
        const std::string staged = m_State->files->AddAnyName(target.string());
        // The file is written already, so it is moved to its staged path instead of going through
        // Save.
        fs::rename(file, staged);
      }
    }

    void RunOutputs::Append(const std::string &path, const std::string &text)
    {
      // One entry per path keeps the cut-back in Commit right. Two entries for one file could
      // record the ends 100 and 150, and cutting back to 100 and then to 150 would fill the gap
      // with zero bytes.
      for (auto &append : m_State->appends)
        if (append.first == path)
        {
          append.second += text;
          return;
        }
      m_State->appends.emplace_back(path, text);
    }

    void RunOutputs::Commit()
    {
      // Where each appended file ended before, to cut it back; -1 for a file that did not exist.
      std::vector<std::pair<std::string, std::intmax_t>> ends;
      // Undoes the appends made so far: a file that did not exist is removed, any other is cut to
      // its earlier length. Errors are ignored so that the remaining files still get their turn
      // and the first failure is the one reported.
      auto cutBack = [&ends] {
        std::error_code ignored;
        for (const auto &end : ends)
          if (end.second < 0)
            fs::remove(end.first, ignored);
          else
            fs::resize_file(end.first, static_cast<std::uintmax_t>(end.second), ignored);
      };
      try
      {
        for (const auto &append : m_State->appends)
        {
          std::error_code error;
          std::intmax_t end = -1;
          if (fs::exists(append.first, error))
          {
            const std::uintmax_t size = fs::file_size(append.first, error);
            if (error)
              throw ProgramFailure(AppendFailedText + Quoted(append.first) + ": " + error.message());
            end = static_cast<std::intmax_t>(size);
          }
          // Recorded before the file is opened, so that a file just created or only partly written
          // is undone too.
          ends.emplace_back(append.first, end);
          std::ofstream file(append.first, std::ios::binary | std::ios::app);
          file << append.second;
          // Closed before the test, because buffered text may reach the disk only now and a full
          // disk would show up only here.
          file.close();
          if (!file)
            throw ProgramFailure(AppendFailedText + append.first);
        }
        // Comes after all the appends, since those can be undone by cutting the files back. A
        // failure here still ends in the handler below.
        m_State->files->Publish();
        m_State->committed = true;
      }
      catch (...)
      {
        cutBack();
        throw;
      }
    }
  } // namespace classification
} // namespace vexo
