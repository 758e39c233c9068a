#ifndef VEXOPROGRAMFRAME_H
#define VEXOPROGRAMFRAME_H

// What every command-line program of the suite shares: parser set-up, the exit rule, reading the
// parse result, loading and checking inputs, and writing outputs so that a failed run leaves none.

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "quolog.h"
#include "usany.h"
#include "vexobasedata.h"
#include "vexocommandlineparser.h"
#include "vexocoreimage.h"
#include "vexostagedoutput.h"

/** A level-0 record of the program's log (progress and input failures), written with the program's
 *  source file and line and the function name "main": VEXO_PROGRAM_LOG << "Saving to " << path; */
#define VEXO_PROGRAM_LOG quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, "main")

namespace vexo
{
  /** Texts of the frame. */
  constexpr const char *ProgramContributor = "QUO";
  constexpr const char *HelpOptionName = "help";
  constexpr const char *HelpOptionShortName = "h";
  constexpr const char *HelpOptionLabel = "Help:";
  constexpr const char *HelpOptionText = "Show this help text";
  /** Starts every error line on standard error. */
  constexpr const char *ProgramErrorPrefix = "Error: ";
  constexpr const char *StandardOutputFailureText = "The log could not be written to standard output";
  constexpr const char *NothingLoadedDefaultText = "Nothing was loaded";
  constexpr const char *NotAnImageDefaultText = "The loaded data is not an image";
  constexpr const char *OptionCastFailureText = "Failed to convert between Any types";
  constexpr const char *ExtensionProblemPrefix = "Cannot write images with the extension \"";

  // ---- Parser set-up and the exit rule ------------------------------------------------------------

  /** What a program tells the parser about itself. Some programs use "-" as both prefixes. */
  struct ProgramInfo
  {
    std::string title;
    std::string category;
    std::string description;
    std::string contributor = ProgramContributor;
    std::string longPrefix = "--";
    std::string shortPrefix = "-";
  };

  /** setTitle, setCategory, setDescription, setContributor and setArgumentPrefix, in this order. */
  void SetUpParser(vexoCommandLineParser &parser, const ProgramInfo &info);

  /** Registers the switch "help" / "h" ("Help:", "Show this help text", optional, no default), which
   *  programs register first. A program need not: ParseCommandLine answers a help request anyway. */
  void AddHelpOption(vexoCommandLineParser &parser);

  /** True when the parse result asks for help ("help" or "h"). */
  bool IsHelpRequest(const ParameterMap &parsed);

  /** True when the only argument after the program's name is "-h" or "--help": how a program
   *  without an option parser is asked for its usage. A file of either name is then given as "./-h". */
  bool IsOnlyHelpArgument(const std::vector<std::string> &arguments);

  /** Parses the arguments (the program name first). Returns the exit code when the run ends here:
   *  1 when the parser gives an empty result (it has said why on standard error), 0 after writing
   *  the parser's help text unchanged to standard output on a help request, before anything is read
   *  or loaded. Otherwise returns nothing and `parsed` holds the result:
   *    if (const auto exitCode = vexo::ParseCommandLine(parser, argc, argv, parsed)) return *exitCode; */
  std::optional<int> ParseCommandLine(const vexoCommandLineParser &parser, int argc, char *argv[], ParameterMap &parsed);
  std::optional<int> ParseCommandLine(const vexoCommandLineParser &parser, const std::vector<std::string> &arguments, ParameterMap &parsed);

  /** An input or parameter failure that the program reports with a text of its own ("No Image
   *  Loaded"). RunMain writes the text as a level-0 log record, as the program's progress is
   *  written, then "Error: ", the text and the detail in brackets on standard error; exit code 1. */
  class ProgramFailure : public std::runtime_error
  {
  public:
    explicit ProgramFailure(const std::string &text, const std::string &detail = std::string());
    const std::string &Text() const { return m_Text; }
    const std::string &Detail() const { return m_Detail; }

  private:
    std::string m_Text;
    std::string m_Detail;
  };

  /** The text a user is shown for the exception: an ITK or toolkit exception's description, what()
   *  of any other std::exception (us::BadAnyCastException included), "unknown exception" else. */
  std::string ExceptionText(const std::exception_ptr &error);

  /** Runs the body of a program's main and returns its exit code: the body's, or 1 when it throws
   *  (the message on standard error after "Error: "; see ProgramFailure for its log record), or 1
   *  when the body returns 0 but standard output could not be written:
   *    int main(int argc, char *argv[]) { return vexo::RunMain([&] { return Run(argc, argv); }); } */
  int RunMain(const std::function<int()> &body) noexcept;

  /** Flushes standard output and throws std::runtime_error (StandardOutputFailureText) when it
   *  failed: the log is part of a program's output, so a lost log fails the run before the outputs
   *  are written. */
  void CheckStandardOutput();

  // ---- Reading the parse result -------------------------------------------------------------------

  /** False when the result does not hold `name` or holds something other than a bool. */
  bool ReadSwitch(const ParameterMap &parsed, const std::string &name);

  /** Throws std::invalid_argument: Invalid value "<value>" for "<name>": <reason>. */
  [[noreturn]] void ThrowInvalidOption(const std::string &name, const std::string &value, const std::string &reason);

  namespace programframe
  {
    [[noreturn]] void ThrowUnreadableOption(const std::string &name, bool present);
  }

  /** The value of `name` as exactly the type the parser stores (std::string, int, float, bool,
   *  std::vector<std::string>). Absent, or of another type: std::invalid_argument naming the option
   *  ('Option "sigma": Failed to convert between Any types', or '... is missing'). */
  template <class T>
  T ReadValue(const ParameterMap &parsed, const std::string &name)
  {
    const auto found = parsed.find(name);
    const T *value = found == parsed.end() ? nullptr : us::any_cast<T>(&found->second);
    if (value == nullptr)
      programframe::ThrowUnreadableOption(name, found != parsed.end());
    return *value;
  }

  /** As ReadValue, but nothing when the result does not hold `name`. */
  template <class T>
  std::optional<T> ReadOptionalValue(const ParameterMap &parsed, const std::string &name)
  {
    if (parsed.count(name) == 0)
      return std::nullopt;
    return ReadValue<T>(parsed, name);
  }

  /** An int option that counts something: a negative value is refused, naming the option, instead
   *  of reaching a library as a count near 2^32. */
  unsigned int ReadCount(const ParameterMap &parsed, const std::string &name);

  /** A float option widened to double; NaN and infinities are refused, naming the option. */
  double ReadFiniteNumber(const ParameterMap &parsed, const std::string &name);

  // ---- Inputs -------------------------------------------------------------------------------------

  /** The program's own failure texts for one input; an empty text takes the frame's default. */
  struct LoadTexts
  {
    std::string nothingLoaded;
    std::string notAnImage;
  };

  /** The first of `loaded`, what vexo::IOUtil::Load gave for `path` (given by the option `option`);
   *  ProgramFailure with `nothingLoaded` (the detail naming option and file) when it is empty. For
   *  programs that load several inputs before they test any. */
  BaseData::Pointer FirstLoadedObject(const std::vector<BaseData::Pointer> &loaded,
                                      const std::string &path,
                                      const std::string &option,
                                      const std::string &nothingLoaded = std::string());

  /** `data`, loaded from `path`, as an image; ProgramFailure with `notAnImage` when it is none. */
  Image::Pointer RequireImage(const BaseData::Pointer &data, const std::string &path, const std::string &option, const std::string &notAnImage = std::string());

  namespace programframe
  {
    [[noreturn]] void ThrowWrongClass(const std::string &wrongClass, const std::string &path, const std::string &option);
  }

  /** `data`, loaded from `path`, as a T of the toolkit (PointSet, PlanarFigure, Surface, ...);
   *  ProgramFailure with the program's `wrongClass` text and the detail naming option and file when
   *  it is something else. RequireImage is this for images, with a default text. */
  template <class T>
  typename T::Pointer RequireData(const BaseData::Pointer &data, const std::string &path, const std::string &option, const std::string &wrongClass)
  {
    typename T::Pointer typed = dynamic_cast<T *>(data.GetPointer());
    if (typed.IsNull())
      programframe::ThrowWrongClass(wrongClass, path, option);
    return typed;
  }

  /** Loads `path` (given by the option `option`) with vexo::IOUtil::Load and returns its first
   *  object. ProgramFailure when the loader gives nothing; the loader's own exceptions (no such
   *  file, no reader, a damaged file) pass unchanged and name the path. */
  BaseData::Pointer LoadFirstObject(const std::string &path, const std::string &option, const std::string &nothingLoaded = std::string());

  /** LoadFirstObject, which must be a vexo::Image (ProgramFailure with texts.notAnImage otherwise). */
  Image::Pointer LoadImage(const std::string &path, const std::string &option, const LoadTexts &texts = LoadTexts());

  // ---- Outputs ------------------------------------------------------------------------------------

  /** Empty when a one-voxel image of the input's pixel type and dimension (and a double one with
   *  `doubleImages`) can be saved to a file ending in `extension` (appended as it is: "nrrd" gives
   *  "probenrrd", which no writer takes); otherwise 'Cannot write images with the extension
   *  "<extension>": ' and the writer's reason. An image outside the dispatch's pixel types and
   *  dimensions raises vexo::AccessByItkException. Lets a program that builds its file names from an
   *  extension fail before it computes anything. */
  std::string ExtensionProblem(const Image *input, const std::string &extension, bool doubleImages);

  /** Throws vexo::Exception with ExtensionProblem's text when there is one. */
  void RequireWritableExtension(const Image *input, const std::string &extension, bool doubleImages);

  /** A one-voxel image of `component` in `dimension` dimensions, for probing writers with the kind
   *  of image a program will write before it has one. */
  Image::Pointer OneVoxelImage(itk::IOComponentEnum component, unsigned int dimension);

  /** RequireWritableExtension with a one-voxel 2-D image of unsigned char, which every image writer
   *  takes: refuses, before anything is loaded, an extension that no image writer takes. */
  void RequireImageExtension(const std::string &extension);

  /** Throws vexo::Exception naming `target` when no writer lists its extension (IOUtil::
   *  WriterExtension): 'Cannot write "out/pm.xyz": no writer takes the extension ".xyz"'. What
   *  StagedFiles::Add refuses, for a check before the targets can be added. */
  void RequireWriterExtension(const std::string &target);

  /** Empty when the writers of `target`'s extension take `data`; otherwise 'Cannot write
   *  "<target>": ' and why not ("a point set cannot be written as .nrrd"). An image is probed as
   *  ExtensionProblem does, with a one-voxel image of its pixel type and dimension saved under the
   *  target's file name into a temporary folder (an image outside the pixel-type dispatch is only
   *  offered to the writers); other data is offered to the writers (IOUtil::WriterProblem).
   *  Nothing is written beside the target. */
  std::string SaveProblem(const BaseData *data, const std::string &target);

  /** Throws vexo::Exception with SaveProblem's text when there is one: the check of a loaded object
   *  (or one of the kind a program writes) against its target before anything is computed. */
  void RequireSavable(const BaseData *data, const std::string &target);

  /** The one output file of a program: CheckStandardOutput, then vexo::IOUtil::Save (no partial
   *  file, an earlier file intact on failure). A path that exists and is neither a regular file nor a
   *  folder (a device such as /dev/full) is refused: saving replaces the target. */
  void SaveOutput(const BaseData *data, const std::string &path);

  /** Several output files of one run, published together or not at all (vexo::StagedOutput): Add
   *  every target before computing, Save (or write) each result, then Publish. Until Publish the
   *  results lie in hidden staging folders beside their targets; an object destroyed unpublished (a
   *  failure, an exception) removes them, so earlier files keep their content. Add and Save may run
   *  on several threads; Publish runs on one. */
  class StagedFiles
  {
  public:
    StagedFiles();
    ~StagedFiles();
    StagedFiles(const StagedFiles &) = delete;
    StagedFiles &operator=(const StagedFiles &) = delete;

    /** Registers `target`, to be written by Save, and returns the path to write it to. vexo::Exception
     *  naming the target when no writer takes its extension (RequireWriterExtension), its folder is
     *  missing or takes no files, its name is too long or given twice, or it exists and is not a
     *  regular file. */
    std::string Add(const std::string &target);

    /** As Add, whatever the extension: for a file the program writes itself to the returned path (a
     *  text table). Data saved with Save needs a writer of the extension all the same. */
    std::string AddAnyName(const std::string &target);

    /** Saves `data` with vexo::IOUtil::Save to the staged path of `target`, added before. Its errors
     *  name the target, not the staged path. */
    void Save(const BaseData *data, const std::string &target);

    /** CheckStandardOutput, then moves every file into place in the order of Add. */
    void Publish();

    /** The targets in the order of Add. */
    std::vector<std::string> Targets() const;

  private:
    StagedOutput m_Output;
    std::map<std::string, std::string> m_Staged;
    mutable std::mutex m_Mutex;
  };
} // namespace vexo

#endif
