/*
 * Carries a command-line program from parsing to saved outputs: it sets up the parser, turns the
 * parse result into an exit code or typed option values, loads and checks inputs, and writes
 * results directly or through staging. Failures travel as exceptions up to RunMain, which reports
 * them on standard error and returns 1. ParseCommandLine gives an exit code when the program has
 * to end there and nullopt when it should go on. Staged outputs are first added, then saved under
 * the same target string, then published together.
 */
#include "vexoprogramframe.h"

#include <itkMacro.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <locale>
#include <sstream>

#include "vexoexception.h"
#include "vexoioutil.h"
#include "vexoregularfile.h"

namespace vexo
{
  namespace
  {
    namespace fs = std::filesystem;

    std::string Quoted(const std::string &text) { return "\"" + text + "\""; }

    std::string WhereLoaded(const std::string &path, const std::string &option)
    {
      return "option " + Quoted(option) + ", file " + Quoted(path);
    }

    /** Saving moves a file onto its target, which would replace a device or a pipe of that name. */
    void RefuseSpecialTarget(const std::string &path)
    {
      const std::string kind = SpecialFileKind(path);
      if (!kind.empty())
        vexoThrow() << "Cannot save " << Quoted(path) << ": it exists and is not a regular file (" << kind << ")";
    }
  } // namespace

  void SetUpParser(vexoCommandLineParser &parser, const ProgramInfo &info)
  {
    parser.setTitle(info.title);
    parser.setCategory(info.category);
    parser.setDescription(info.description);
    parser.setContributor(info.contributor);
    parser.setArgumentPrefix(info.longPrefix, info.shortPrefix);
  }

  void AddHelpOption(vexoCommandLineParser &parser)
  {
    // Optional and without a default value, so a command line that leaves it out still parses.
    parser.addArgument(HelpOptionName, HelpOptionShortName, vexoCommandLineParser::Bool, HelpOptionLabel, HelpOptionText, us::Any(), true);
  }

  // Presence under either name is enough; the stored value is not looked at.
  bool IsHelpRequest(const ParameterMap &parsed) { return parsed.count(HelpOptionName) > 0 || parsed.count(HelpOptionShortName) > 0; }

  // Works on the raw arguments, before any parse, and with fixed prefixes: those of ProgramInfo
  // play no part. {"prog", "-h"} passes; {"prog", "-h", "b.nrrd"} has three entries and does not.
  bool IsOnlyHelpArgument(const std::vector<std::string> &arguments)
  {
    return arguments.size() == 2 && (arguments[1] == std::string("-") + HelpOptionShortName || arguments[1] == std::string("--") + HelpOptionName);
  }

  std::optional<int> ParseCommandLine(const vexoCommandLineParser &parser, int argc, char *argv[], ParameterMap &parsed)
  {
    std::vector<std::string> arguments;
    // A null entry becomes an empty string, because building a std::string from a null pointer is
    // undefined.
    for (int i = 0; i < argc; ++i)
      arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
    return ParseCommandLine(parser, arguments, parsed);
  }

  std::optional<int> ParseCommandLine(const vexoCommandLineParser &parser, const std::vector<std::string> &arguments, ParameterMap &parsed)
  {
    parsed = parser.parseArguments(arguments);
    // An empty result stands for a failed parse. Help is asked for afterwards, so an erroneous
    // line that still left a help entry ends with 0.
    if (parsed.empty())
      return 1;
    if (IsHelpRequest(parsed))
    {
      std::cout << parser.helpText();
      std::cout.flush();
      return 0;
    }
    return std::nullopt;
  }

  // what() joins both parts as "text (detail)", without brackets when the detail is empty. The
  // parts are also kept apart because RunMain logs the text alone.
  ProgramFailure::ProgramFailure(const std::string &text, const std::string &detail)
    : std::runtime_error(detail.empty() ? text : text + " (" + detail + ")"), m_Text(text), m_Detail(detail)
  {
  }

  // Rethrows the exception to find its type, so the pointer must not be null. The ITK handler has
  // to stand before the std::exception one, its base class, or it would never be reached.
  std::string ExceptionText(const std::exception_ptr &error)
  {
    try
    {
      std::rethrow_exception(error);
    }
    catch (const itk::ExceptionObject &exception)
    {
      // what() of a plain ITK exception adds the class, address, file and line.
      return exception.GetDescription();
    }
    catch (const std::exception &exception)
    {
      return exception.what();
    }
    catch (...)
    {
    }
    return "unknown exception";
  }

  // Nothing may leave this function, as an exception escaping noexcept ends the process. The inner
  // try reports what the body threw; the outer one is needed because handlers of the same try do
  // not catch what a sibling handler throws.
  int RunMain(const std::function<int()> &body) noexcept
  {
    try
    {
      try
      {
        const int exitCode = body();
        // Success alone is tested: a body returning 3 keeps its 3. A failed stream throws inside
        // the inner try and so turns the 0 into an error line and exit code 1.
        if (exitCode == 0)
          CheckStandardOutput();
        return exitCode;
      }
      catch (const ProgramFailure &failure)
      {
        quolog::PseudoStream(quolog::Info, __FILE__, __LINE__, "main") << failure.Text();
        std::cerr << ProgramErrorPrefix << failure.what() << std::endl;
      }
      catch (...)
      {
        std::cerr << ProgramErrorPrefix << ExceptionText(std::current_exception()) << std::endl;
      }
    }
    catch (...)
    {
      // Reporting failed (no memory for the message): the exit code still tells.
    }
    return 1;
  }

  void CheckStandardOutput()
  {
    // Buffered text may fail only when it is written out, so the state is read after the flush.
    std::cout.flush();
    if (!std::cout)
      throw std::runtime_error(StandardOutputFailureText);
  }

  bool ReadSwitch(const ParameterMap &parsed, const std::string &name)
  {
    const auto found = parsed.find(name);
    if (found == parsed.end())
      return false;
    // The pointer form of any_cast gives null for another type instead of throwing, so an int 1
    // counts as switched off.
    const bool *value = us::any_cast<bool>(&found->second);
    return value != nullptr && *value;
  }

  void ThrowInvalidOption(const std::string &name, const std::string &value, const std::string &reason)
  {
    throw std::invalid_argument("Invalid value " + Quoted(value) + " for " + Quoted(name) + ": " + reason);
  }

  namespace programframe
  {
    void ThrowUnreadableOption(const std::string &name, bool present)
    {
      if (!present)
        throw std::invalid_argument("Option " + Quoted(name) + " is missing");
      throw std::invalid_argument("Option " + Quoted(name) + ": " + OptionCastFailureText);
    }
  } // namespace programframe

  unsigned int ReadCount(const ParameterMap &parsed, const std::string &name)
  {
    const int value = ReadValue<int>(parsed, name);
    // Checked before the cast, which would turn -1 into 4294967295 with a 32-bit unsigned int.
    if (value < 0)
      ThrowInvalidOption(name, std::to_string(value), "a count cannot be negative");
    return static_cast<unsigned int>(value);
  }

  double ReadFiniteNumber(const ParameterMap &parsed, const std::string &name)
  {
    // The cast needs the stored type, float; asking for a double would throw. Widening keeps the
    // float's value: 0.1f comes back as 0.10000000149011612.
    const float value = ReadValue<float>(parsed, name);
    if (!std::isfinite(value))
    {
      std::ostringstream text;
      text.imbue(std::locale::classic());
      text << value;
      ThrowInvalidOption(name, text.str(), "not a finite number");
    }
    return static_cast<double>(value);
  }

  BaseData::Pointer FirstLoadedObject(const std::vector<BaseData::Pointer> &loaded,
                                      const std::string &path,
                                      const std::string &option,
                                      const std::string &nothingLoaded)
  {
    // Only the first object counts, and a null one is treated like an empty list. An empty text
    // selects the default message.
    if (loaded.empty() || loaded.front().IsNull())
      throw ProgramFailure(nothingLoaded.empty() ? NothingLoadedDefaultText : nothingLoaded, WhereLoaded(path, option));
    return loaded.front();
  }

  void programframe::ThrowWrongClass(const std::string &wrongClass, const std::string &path, const std::string &option)
  {
    throw ProgramFailure(wrongClass, WhereLoaded(path, option));
  }

  Image::Pointer RequireImage(const BaseData::Pointer &data, const std::string &path, const std::string &option, const std::string &notAnImage)
  {
    // The cast of a null pointer is null too, so missing data is reported as not being an image.
    Image::Pointer image = dynamic_cast<Image *>(data.GetPointer());
    if (image.IsNull())
      throw ProgramFailure(notAnImage.empty() ? NotAnImageDefaultText : notAnImage, WhereLoaded(path, option));
    return image;
  }

  BaseData::Pointer LoadFirstObject(const std::string &path, const std::string &option, const std::string &nothingLoaded)
  {
    return FirstLoadedObject(IOUtil::Load(path), path, option, nothingLoaded);
  }

  Image::Pointer LoadImage(const std::string &path, const std::string &option, const LoadTexts &texts)
  {
    return RequireImage(LoadFirstObject(path, option, texts.nothingLoaded), path, option, texts.notAnImage);
  }

  void RequireWritableExtension(const Image *input, const std::string &extension, bool doubleImages)
  {
    const std::string problem = ExtensionProblem(input, extension, doubleImages);
    if (!problem.empty())
      vexoThrow() << problem;
  }

  void RequireSavable(const BaseData *data, const std::string &target)
  {
    const std::string problem = SaveProblem(data, target);
    if (!problem.empty())
      vexoThrow() << problem;
  }

  void SaveOutput(const BaseData *data, const std::string &path)
  {
    // Comes first so that a run whose printed output was lost leaves an existing target untouched.
    CheckStandardOutput();
    RefuseSpecialTarget(path);
    IOUtil::Save(data, path);
  }

  StagedFiles::StagedFiles() = default;

  StagedFiles::~StagedFiles() = default;

  void RequireWriterExtension(const std::string &target)
  {
    if (!IOUtil::WriterExtension(target).empty())
      return;
    // Needed for the message only. A hidden file such as ".nrrd" has no extension by the rules of
    // std::filesystem.
    const std::string extension = fs::path(target).extension().string();
    vexoThrow() << "Cannot write " << Quoted(target) << ": no writer takes "
                << (extension.empty() ? std::string("files without an extension") : "the extension " + Quoted(extension));
  }

  std::string StagedFiles::Add(const std::string &target)
  {
    RefuseSpecialTarget(target);
    RequireWriterExtension(target);
    return this->AddAnyName(target);
  }

  std::string StagedFiles::AddAnyName(const std::string &target)
  {
    RefuseSpecialTarget(target);
    // May throw, and then the map gets no entry. The lock below guards the map.
    std::string staged = m_Output.Add(target);
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Staged[target] = staged;
    return staged;
  }

  void StagedFiles::Save(const BaseData *data, const std::string &target)
  {
    // Copied out under the lock, which is released before the slow write, so saves of different
    // targets need not wait for each other. The lookup compares strings: "./a.nrrd" does not find
    // "a.nrrd".
    std::string staged;
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      const auto found = m_Staged.find(target);
      if (found == m_Staged.end())
        vexoThrow() << "Cannot save " << Quoted(target) << ": it was not registered as an output of the run";
      staged = found->second;
    }
    try
    {
      IOUtil::Save(data, staged);
    }
    catch (...)
    {
      // The staging folder is the run's own business: the message names the file the user asked for.
      vexoThrow() << m_Output.ShownText(ExceptionText(std::current_exception()));
    }
  }

  void StagedFiles::Publish()
  {
    // Same order as in SaveOutput: a broken standard output throws before any target is replaced.
    CheckStandardOutput();
    m_Output.Publish();
  }

  std::vector<std::string> StagedFiles::Targets() const { return m_Output.Targets(); }
} // namespace vexo
