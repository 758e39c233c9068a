// The program frame in process: parsing and the exit rule, reading options, loading and checking
// inputs with readers of the test's own, the extension probe and the outputs.

#include "vexoprogramframe.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>

#include <usmodule.h>
#include <usmoduleregistry.h>

#include "vexoabstractfilereader.h"
#include "vexoaccessbyitkexception.h"
#include "vexocustommimetype.h"
#include "vexoexception.h"
#include "vexoiomimetypes.h"
#include "vexoioutil.h"
#include "vexopixeltypetraits.h"
#include "vexoplanarfigure.h"
#include "vexopointset.h"
#include "vexoprogramtesthelpers.h"

namespace fs = std::filesystem;

namespace
{
  /** Data that is not an image. */
  class NotAnImage : public vexo::BaseData
  {
  public:
    using Self = NotAnImage;
    using Pointer = itk::SmartPointer<Self>;
    itkNewMacro(Self);
    itkTypeMacro(NotAnImage, vexo::BaseData);

  protected:
    NotAnImage() = default;
  };

  // Two voxels along each axis. The size array has four entries, so the dimension must not exceed
  // 4.
  vexo::Image::Pointer MakeImage(unsigned int dimension, const vexo::PixelType &type = vexo::ScalarPixelTypeOf<unsigned char>())
  {
    const unsigned int sizes[4] = {2, 2, 2, 2};
    auto image = vexo::Image::New();
    image->InitializeLayout(type, dimension, sizes);
    return image;
  }

  /** Reads files ending in ".frametest" as the objects it is told to make: 'i' an image, 'o' other data. */
  class ScriptedReader : public vexo::AbstractFileReader
  {
  public:
    // One character stands for one object, in order: "oi" gives other data followed by an image,
    // and an empty string gives an empty list, the case of a file that loads as nothing.
    explicit ScriptedReader(const std::string &objects) : AbstractFileReader(MimeType(), "scripted reader"), m_Objects(objects) {}

    std::vector<vexo::BaseData::Pointer> Read() override
    {
      std::vector<vexo::BaseData::Pointer> result;
      for (char object : m_Objects)
      {
        // Every character other than 'i' makes a NotAnImage, so a typing error in a script does
        // not show up as an error here.
        if (object == 'i')
          result.push_back(MakeImage(2).GetPointer());
        else
          result.push_back(NotAnImage::New().GetPointer());
      }
      return result;
    }

    // The copy takes m_Objects along, so a clone returns the same objects as the reader it came
    // from.
    ScriptedReader *Clone() const override { return new ScriptedReader(*this); }

  private:
    // Static because the constructor calls it to build the argument of the base class, before the
    // object's own members exist.
    static vexo::CustomMimeType MimeType()
    {
      vexo::CustomMimeType mimeType(vexo::IOMimeTypes::DEFAULT_BASE_NAME() + ".frametest");
      mimeType.AddExtension("frametest");
      return mimeType;
    }
    std::string m_Objects;
  };

  // Google Test builds a new fixture for each test, so every test starts with its own scratch
  // folder object and the entry counts below see no files of another test.
  class ProgramFrame : public ::testing::Test
  {
  protected:
    std::string PathOf(const std::string &name) const { return (m_Scratch.Path() / name).string(); }

    vexotest::ScratchFolder m_Scratch{"programframe-test"};
  };

  // Help is registered before the input, and the first test relies on that order when it indexes
  // the argument list. The input is required (last argument false), which a parser test can use to
  // provoke a failed parse.
  vexoCommandLineParser ParserWithHelp(const vexo::ProgramInfo &info)
  {
    vexoCommandLineParser parser;
    vexo::SetUpParser(parser, info);
    vexo::AddHelpOption(parser);
    parser.addArgument("input", "i", vexoCommandLineParser::File, "Input file:", "Input File", us::Any(), false);
    return parser;
  }
} // namespace

TEST_F(ProgramFrame, ParserSetUpAndHelpOption)
{
  // Title and category alone are given; the remaining fields keep their defaults. The "--input,
  // -i" looked for in the help text depends on the default prefixes.
  vexoCommandLineParser parser = ParserWithHelp({"File Converter", "Basic Image Processing"});
  const std::vector<ParameterMap> options = parser.getArgumentList();
  // An assertion that stops the test, since options[0] is read right after it.
  ASSERT_EQ(2u, options.size());
  EXPECT_EQ("help", options[0].at("longarg").ToString());
  EXPECT_EQ("h", options[0].at("shortarg").ToString());
  // The parser stores the value type as an int, so the cast has to name int and not the
  // enumeration.
  EXPECT_EQ(vexoCommandLineParser::Bool, us::any_cast<int>(options[0].at("valuetype")));
  EXPECT_EQ("Help:", options[0].at("arglabel").ToString());
  EXPECT_EQ("Show this help text", options[0].at("arghelp").ToString());
  EXPECT_TRUE(options[0].at("defaultvalue").Empty());
  EXPECT_TRUE(us::any_cast<bool>(options[0].at("optional")));
  const std::string help = parser.helpText();
  for (const char *text : {"File Converter", "Basic Image Processing", "QUO", "--input, -i"})
    EXPECT_NE(std::string::npos, help.find(text)) << text;
}

TEST_F(ProgramFrame, ExitRuleOfTheParse)
{
  // Program name first; what the parse ends with and what it prints on standard output.
  struct Case
  {
    const char *label;
    bool registerHelp;
    bool dashOnly; // "-" as long and short prefix
    std::vector<std::string> arguments;
    // nullopt means that the program is to go on with its work.
    std::optional<int> exitCode;
    bool printsHelp;
  };
  // Two pairs carry the rule. "--bogus" alone leaves an empty parse result and gives 1, while
  // "--bogus -h" still leaves a help entry and gives 0. The rows without a registered help option
  // also expect 0, so help has to work for programs that never call AddHelpOption.
  const Case cases[] = {
    {"nothing given, input required", true, false, {"prog"}, 1, false},
    {"unknown option", true, false, {"prog", "-i", "a", "--bogus"}, 1, false},
    {"long help, input missing", true, false, {"prog", "--help"}, 0, true},
    {"short help among other options", true, false, {"prog", "-i", "missing.nrrd", "-h"}, 0, true},
    {"help after an error", true, false, {"prog", "--bogus", "-h"}, 0, true},
    {"help of a program that registers none", false, false, {"prog", "-h"}, 0, true},
    {"one-dash long help", true, true, {"prog", "-help"}, 0, true},
    {"one-dash short help, no help registered", false, true, {"prog", "-h"}, 0, true},
    {"a run", true, false, {"prog", "-i", "a.nrrd"}, std::nullopt, false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.label);
    vexoCommandLineParser parser;
    // The description is empty and the prefixes come last, long before short. With "-" for both,
    // "-help" is the long form.
    vexo::SetUpParser(parser, {"Title", "Category", "", vexo::ProgramContributor, c.dashOnly ? "-" : "--", "-"});
    if (c.registerHelp)
      vexo::AddHelpOption(parser);
    parser.addArgument("input", "i", vexoCommandLineParser::File, "Input file:", "Input File", us::Any(), false);
    ParameterMap parsed;
    // Capturing starts after the set-up and ends straight after the parse, so the comparison below
    // covers what the parse printed and nothing else. Standard error is captured to keep it out of
    // the test log, and its text is dropped.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const std::optional<int> exitCode = vexo::ParseCommandLine(parser, c.arguments, parsed);
    const std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.exitCode, exitCode);
    // The help text exactly as the parser gives it: nothing before or after.
    EXPECT_EQ(c.printsHelp ? parser.helpText() : std::string(), out);
    // Holds for the last row alone. The parsed values are meant for use only when no exit code was
    // given.
    if (!exitCode)
      EXPECT_EQ("a.nrrd", vexo::ReadValue<std::string>(parsed, "input"));
  }
}

// The comparison is exact in text and count: "-H", "--h" and "./-h" differ in text, while {"prog",
// "-h", "b.nrrd"} has three entries instead of two.
TEST_F(ProgramFrame, OnlyHelpArgumentIsTheOneArgumentMinusHOrMinusMinusHelp)
{
  EXPECT_TRUE(vexo::IsOnlyHelpArgument({"prog", "-h"}));
  EXPECT_TRUE(vexo::IsOnlyHelpArgument({"prog", "--help"}));
  // a file of that name is given with its folder; beside other arguments it is no help request
  for (const std::vector<std::string> &arguments : std::vector<std::vector<std::string>>{
         {"prog"}, {"prog", "./-h"}, {"prog", "-help"}, {"prog", "--h"}, {"prog", "-h", "b.nrrd"}, {"prog", "a.ini", "-h"}, {"prog", "-H"}})
    EXPECT_FALSE(vexo::IsOnlyHelpArgument(arguments)) << arguments.back();
}

TEST_F(ProgramFrame, RunMainTurnsEveryExceptionIntoAMessageAndExitOne)
{
  struct Case
  {
    const char *label;
    std::function<int()> body;
    int exitCode;
    // The whole of standard error, prefix and line end included, so an extra line would fail the
    // comparison too.
    std::string err;
  };
  // Bodies that only throw spell out "-> int": without it the lambda would return void and not
  // convert to std::function<int()>. The last row throws an int, which has no message of its own
  // and ends in the text for unknown exceptions.
  const Case cases[] = {
    {"exit code of the body", [] { return 3; }, 3, ""},
    {"success", [] { return 0; }, 0, ""},
    {"std::exception", []() -> int { throw std::runtime_error("disk on fire"); }, 1, "Error: disk on fire\n"},
    // An ITK exception is shown by its description, without class, address, file and line.
    {"itk::ExceptionObject", []() -> int { throw itk::ExceptionObject("f.cxx", 7, "Sigma must be greater than zero.", "loc"); }, 1,
     "Error: Sigma must be greater than zero.\n"},
    {"vexo::Exception", []() -> int { vexoThrow() << "Cannot load \"x\""; }, 1, "Error: Cannot load \"x\"\n"},
    {"vexo::AccessByItkException", []() -> int { throw vexo::AccessByItkException("Dimension 4 is not in (2)(3)"); }, 1,
     "Error: Dimension 4 is not in (2)(3)\n"},
    {"us::BadAnyCastException", []() -> int { throw us::BadAnyCastException(); }, 1, "Error: Failed to convert between Any types\n"},
    {"anything else", []() -> int { throw 42; }, 1, "Error: unknown exception\n"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.label);
    testing::internal::CaptureStderr();
    const int exitCode = vexo::RunMain(c.body);
    EXPECT_EQ(c.exitCode, exitCode);
    EXPECT_EQ(c.err, testing::internal::GetCapturedStderr());
  }
}

TEST_F(ProgramFrame, ProgramFailureIsALevelZeroRecordAndAnErrorLine)
{
  // Has to exist before RunMain is called, as it collects the records written while it lives.
  quolog::ScopedCapture log;
  testing::internal::CaptureStderr();
  // The two parts take different ways: the error line shows text and detail, the log record the
  // text alone.
  const int exitCode = vexo::RunMain([]() -> int { throw vexo::ProgramFailure("No Image Loaded", "option \"i\", file \"a\""); });
  EXPECT_EQ(1, exitCode);
  EXPECT_EQ("Error: No Image Loaded (option \"i\", file \"a\")\n", testing::internal::GetCapturedStderr());
  // Stops the test when there is no record, because the next lines index the first one.
  ASSERT_EQ(1u, log.Messages().size());
  EXPECT_EQ(0, log.Messages()[0].level);
  EXPECT_EQ("main", log.Messages()[0].function);
  EXPECT_EQ("No Image Loaded", log.Messages()[0].text);

  testing::internal::CaptureStderr();
  // Without a detail the line ends after the text, with no empty brackets.
  EXPECT_EQ(1, vexo::RunMain([]() -> int { throw vexo::ProgramFailure("No limit specified. Specify either lower or upper limit"); }));
  EXPECT_EQ("Error: No limit specified. Specify either lower or upper limit\n", testing::internal::GetCapturedStderr());
}

TEST_F(ProgramFrame, ReadingTheParseResult)
{
  // The type of each literal matters, as the reads cast to the exact type held: 1 is an int, 0.1f
  // a float and the quoted "1" a std::string. That is why "number" is no switch and "sigma" cannot
  // be read as a double.
  const ParameterMap parsed{{"on", us::Any(true)},       {"off", us::Any(false)},   {"number", us::Any(1)},
                            {"text", us::Any(std::string("1"))}, {"sigma", us::Any(0.1f)}, {"count", us::Any(-1)},
                            {"zero", us::Any(0)},        {"nan", us::Any(std::numeric_limits<float>::quiet_NaN())},
                            {"inf", us::Any(std::numeric_limits<float>::infinity())}};
  // A switch is true only when it holds the bool true.
  const std::pair<const char *, bool> switches[] = {{"on", true}, {"off", false}, {"absent", false}, {"number", false}, {"text", false}};
  for (const auto &[name, expected] : switches)
    EXPECT_EQ(expected, vexo::ReadSwitch(parsed, name)) << name;

  EXPECT_EQ("1", vexo::ReadValue<std::string>(parsed, "text"));
  EXPECT_EQ(0.1f, vexo::ReadValue<float>(parsed, "sigma"));
  // Absence is a normal result for an optional value. A value of the wrong type is not: reading
  // "text" as an int throws, as the failures below show.
  EXPECT_EQ(std::nullopt, vexo::ReadOptionalValue<int>(parsed, "absent"));
  EXPECT_EQ(std::optional<int>(1), vexo::ReadOptionalValue<int>(parsed, "number"));
  EXPECT_EQ(0u, vexo::ReadCount(parsed, "zero"));
  // Widened from the float the parser stored, not the double nearest to 0.1.
  EXPECT_EQ(0.10000000149011612, vexo::ReadFiniteNumber(parsed, "sigma"));

  struct Failure
  {
    std::function<void()> read;
    const char *message;
  };
  // The messages are compared in full. For "nan" and "inf" the option name and the printed value
  // happen to be the same word, the first being the value.
  const Failure failures[] = {
    {[&] { vexo::ReadValue<std::string>(parsed, "absent"); }, "Option \"absent\" is missing"},
    {[&] { vexo::ReadValue<double>(parsed, "sigma"); }, "Option \"sigma\": Failed to convert between Any types"},
    {[&] { vexo::ReadOptionalValue<int>(parsed, "text"); }, "Option \"text\": Failed to convert between Any types"},
    {[&] { vexo::ReadCount(parsed, "count"); }, "Invalid value \"-1\" for \"count\": a count cannot be negative"},
    {[&] { vexo::ReadFiniteNumber(parsed, "nan"); }, "Invalid value \"nan\" for \"nan\": not a finite number"},
    {[&] { vexo::ReadFiniteNumber(parsed, "inf"); }, "Invalid value \"inf\" for \"inf\": not a finite number"},
  };
  for (const Failure &failure : failures)
  {
    try
    {
      // Must throw. ADD_FAILURE only records a failure and goes on, and an exception of a type
      // other than std::invalid_argument leaves the test and fails it as well.
      failure.read();
      ADD_FAILURE() << "no exception for " << failure.message;
    }
    catch (const std::invalid_argument &error)
    {
      EXPECT_STREQ(failure.message, error.what());
    }
  }
}

TEST_F(ProgramFrame, LoadImageTakesTheFirstObjectAndNamesOptionAndFile)
{
  // The readers below are registered through this module's context, so it has to outlive the loop.
  us::Module *module = us::ModuleRegistry::Register({"programFrameTestModule", ""});
  struct Case
  {
    const char *objects; // what the reader returns
    vexo::LoadTexts texts;
    const char *failure; // empty: an image is returned
  };
  // "io" succeeds and "oi" fails although both hold an image, since the first object decides. The
  // last two rows pass no texts and so expect the default messages.
  const Case cases[] = {
    {"i", {}, ""},
    {"io", {}, ""},
    {"", {"No Image Loaded", "Loaded data is not of type image"}, "No Image Loaded"},
    {"o", {"No Image Loaded", "Loaded data is not of type image"}, "Loaded data is not of type image"},
    {"oi", {"No Mask Loaded", "Loaded data (mask) is not of type image"}, "Loaded data (mask) is not of type image"},
    {"", {}, vexo::NothingLoadedDefaultText},
    {"o", {}, vexo::NotAnImageDefaultText},
  };
  const std::string path = PathOf("input.frametest");
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // loaded. ScriptedReader::Read does not look at the content; the file just has to exist with the
  // right extension.
  std::ofstream(path) << "content";
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.objects);
    // A new reader for each row, because the script is fixed at construction.
    ScriptedReader reader(c.objects);
    reader.RegisterService(module->GetModuleContext());
    try
    {
      const vexo::Image::Pointer image = vexo::LoadImage(path, "mask", c.texts);
      // Getting here means that an image came back, so a row that names a failure fails at this
      // line.
      EXPECT_STREQ("", c.failure);
      EXPECT_TRUE(image.IsNotNull());
    }
    catch (const vexo::ProgramFailure &failure)
    {
      EXPECT_EQ(c.failure, failure.Text());
      EXPECT_EQ("option \"mask\", file \"" + path + "\"", failure.Detail());
    }
    // Taken out before the next row, which would otherwise find two readers for the same
    // extension.
    reader.UnregisterService();
  }
  us::ModuleRegistry::Unregister(module);

  // The loader's own failures name the file.
  try
  {
    // A missing file raises the loader's own vexo::Exception, which LoadImage passes on unchanged,
    // so the file name is looked for in what() and not in a detail.
    vexo::LoadImage(PathOf("missing.nrrd"), "image");
    ADD_FAILURE() << "no exception";
  }
  catch (const vexo::Exception &error)
  {
    EXPECT_NE(std::string::npos, std::string(error.what()).find("missing.nrrd")) << error.what();
  }
}

TEST_F(ProgramFrame, ExtensionProblemProbesTheWriters)
{
  const vexo::Image::Pointer slice = MakeImage(2);
  EXPECT_EQ("", vexo::ExtensionProblem(slice, ".nrrd", false));
  EXPECT_EQ("", vexo::ExtensionProblem(slice, ".nii.gz", true));
  // The extension is taken as given: "nrrd" without its dot is refused just like an unknown or an
  // empty one.
  for (const char *extension : {"nrrd", ".xyz", ""})
  {
    const std::string problem = vexo::ExtensionProblem(slice, extension, true);
    // Position 0 means that the problem begins with this prefix and the extension. The reason
    // after it is left open.
    EXPECT_EQ(0u, problem.find(std::string(vexo::ExtensionProblemPrefix) + extension + "\": ")) << problem;
    EXPECT_EQ(std::string::npos, problem.find("probe")) << "the probe's file name is an inner detail: " << problem;
    EXPECT_THROW(vexo::RequireWritableExtension(slice, extension, false), vexo::Exception);
  }
  // Images the dispatch does not take are refused by the dispatch, before anything is saved.
  EXPECT_THROW(vexo::ExtensionProblem(MakeImage(4), ".nrrd", false), vexo::AccessByItkException);
}

TEST_F(ProgramFrame, SaveOutputRefusesDevicesAndPipes)
{
  const vexo::Image::Pointer slice = MakeImage(2);
  // An ordinary target first, to show that the refusals below come from the pipe and not from the
  // image or the folder.
  vexo::SaveOutput(slice, PathOf("out.nrrd"));
  EXPECT_TRUE(fs::is_regular_file(PathOf("out.nrrd")));

  // Saving replaces its target: a pipe (or a device) of that name must stay what it is.
  const std::string pipe = PathOf("pipe.nrrd");
  // Without the pipe the checks below would prove nothing, so a failure to make it ends the test.
  ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
  EXPECT_THROW(vexo::SaveOutput(slice, pipe), vexo::Exception);
  vexo::StagedFiles staged;
  // Staging refuses the pipe when it is added, so a program learns of it before computing its
  // result.
  EXPECT_THROW(staged.Add(pipe), vexo::Exception);
  EXPECT_TRUE(fs::is_fifo(pipe));
}

TEST_F(ProgramFrame, StagedFilesArePublishedTogetherOrNotAtAll)
{
  const vexo::Image::Pointer slice = MakeImage(2);
  const std::string first = PathOf("out0.nrrd");
  const std::string second = PathOf("out1.nrrd");
  // Gives the first target a content that can be recognised later; the second does not exist yet.
  // Both kinds of target are thereby covered.
  std::ofstream(first) << "earlier";
  {
    // The inner scope ends the object's life without a call of Publish, and it is this destruction
    // that is tested.
    vexo::StagedFiles files;
    files.Add(first);
    files.Add(second);
    files.Save(slice, first);
    EXPECT_THROW(files.Save(slice, PathOf("out2.nrrd")), vexo::Exception); // never added
    EXPECT_THROW(files.Add(second), vexo::Exception);                     // added twice
    // Destroyed unpublished: the earlier file keeps its content and no new file appears.
  }
  EXPECT_EQ("earlier", vexotest::ReadFile(first));
  EXPECT_FALSE(fs::exists(second));
  // One entry, the earlier file: neither the second output nor a staging folder is left behind.
  EXPECT_EQ(1, std::distance(fs::directory_iterator(m_Scratch.Path()), fs::directory_iterator()));

  vexo::StagedFiles files;
  EXPECT_EQ((std::vector<std::string>{}), files.Targets());
  files.Add(first);
  files.Add(second);
  // Both saves go to the staged paths, which is why the first target still reads "earlier" just
  // below. Publish is the step that changes it.
  files.Save(slice, first);
  files.Save(slice, second);
  EXPECT_EQ("earlier", vexotest::ReadFile(first));
  files.Publish();
  // Targets keep the order in which they were added and can still be asked for after publishing.
  EXPECT_EQ((std::vector<std::string>{first, second}), files.Targets());
  EXPECT_TRUE(vexo::IOUtil::Load(first).at(0).IsNotNull());
  EXPECT_TRUE(vexo::IOUtil::Load(second).at(0).IsNotNull());

  // A target in a folder that does not exist fails at Add, before anything is computed.
  vexo::StagedFiles missing;
  // A new object is used because the one above has already been published.
  EXPECT_THROW(missing.Add(PathOf("nofolder/out.nrrd")), vexo::Exception);
}

TEST_F(ProgramFrame, StagedFilesRefuseNamesNoWriterTakesBeforeStagingAnything)
{
  // The reason is the end of the message, after the quoted target. "out0nrrd" lacks the dot and
  // ".nrrd" is all stem, so both count as having no extension.
  const struct
  {
    const char *name;
    const char *reason;
  } refused[] = {
    {"out.xyz", "no writer takes the extension \".xyz\""},
    {"out", "no writer takes files without an extension"},
    {"out0nrrd", "no writer takes files without an extension"},
    {".nrrd", "no writer takes files without an extension"}, // a hidden file
  };
  vexo::StagedFiles files;
  for (const auto &c : refused)
  {
    const std::string target = PathOf(c.name);
    try
    {
      // The writer check in Add comes before the staging, so a refused name leaves neither a
      // folder nor a target.
      files.Add(target);
      ADD_FAILURE() << "added " << target;
    }
    catch (const vexo::Exception &error)
    {
      EXPECT_EQ("Cannot write \"" + target + "\": " + c.reason, error.GetDescription());
    }
  }
  // Not even a staging folder was made.
  EXPECT_EQ(0, std::distance(fs::directory_iterator(m_Scratch.Path()), fs::directory_iterator()));
  // A refused name is not kept, so the same object can go on to take valid outputs.
  EXPECT_EQ((std::vector<std::string>{}), files.Targets());

  // A file the program writes itself may have any name.
  const std::string table = PathOf("weights.txt");
  // AddAnyName returns the staged path, and the program writes there itself. The temporary stream
  // is closed at the semicolon, so the content is on file before Publish moves it.
  std::ofstream(files.AddAnyName(table)) << "1\n";
  files.Publish();
  EXPECT_EQ("1\n", vexotest::ReadFile(table));
}

TEST_F(ProgramFrame, StagedSaveErrorsNameTheTargetNotTheStagingFolder)
{
  const std::string target = PathOf("out.xyz");
  vexo::StagedFiles files;
  // Add would refuse ".xyz" at once. AddAnyName lets the name through, so that it is the save
  // itself that fails.
  files.AddAnyName(target);
  try
  {
    files.Save(MakeImage(2), target);
    ADD_FAILURE() << "saved an image as .xyz";
  }
  catch (const vexo::Exception &error)
  {
    // Compared in full: a staged path left anywhere in the message would break the match.
    EXPECT_EQ("Cannot save Image data to \"" + target + "\": no writer for the extension \".xyz\"", error.GetDescription());
  }
}

TEST_F(ProgramFrame, SaveProblemAsksTheWritersOfTheTargetsExtension)
{
  auto figure = vexo::PlanarFigure::New();
  auto points = vexo::PointSet::New();
  const vexo::Image::Pointer bytes = MakeImage(2);
  const vexo::Image::Pointer doubles = MakeImage(2, vexo::ScalarPixelTypeOf<double>());
  // Four dimensions make ExtensionProblem throw, as tested above, whereas SaveProblem has to
  // accept this image.
  const vexo::Image::Pointer series = MakeImage(4);
  const struct
  {
    // A plain pointer: the smart pointers declared above keep the objects alive while the table is
    // used.
    const vexo::BaseData *data;
    const char *name;
    std::string problem; // after 'Cannot write "<target>": '; empty when it can be written
  } cases[] = {
    {bytes, "a.nrrd", ""},
    {doubles, "a.nii.gz", ""},
    {series, "a.nrrd", ""},       // outside the dispatch: only the writers are asked
    {figure, "a.pf", ""},
    // the planar-figure writer, which looks at the data only, writes ".pf" files only
    {figure, "a.nrrd", "a planar figure cannot be written as .nrrd"},
    {figure, "a.nii.gz", "a planar figure cannot be written as .nii.gz"},
    {figure, "a.xyz", "a planar figure cannot be written as .xyz"},
    {points, "a.nrrd", "a point set cannot be written as .nrrd"},
    {points, "a", "a point set cannot be written to a file without an extension"},
    {bytes, "a.xyz", "an image cannot be written as .xyz (no writer for the extension \".xyz\")"},
    {nullptr, "a.nrrd", "there is no data"},
  };
  for (const auto &c : cases)
  {
    const std::string target = PathOf(c.name);
    const std::string problem = vexo::SaveProblem(c.data, target);
    EXPECT_EQ(c.problem.empty() ? "" : "Cannot write \"" + target + "\": " + c.problem, problem) << c.name;
    // RequireSavable has to agree with the text: it throws exactly for the rows that name a
    // problem.
    if (c.problem.empty())
      EXPECT_NO_THROW(vexo::RequireSavable(c.data, target));
    else
      EXPECT_THROW(vexo::RequireSavable(c.data, target), vexo::Exception);
  }
  // A pixel type the format does not hold: the writer's reason, without the probe's path.
  const std::string png = vexo::SaveProblem(doubles, PathOf("a.png"));
  // Checked up to the opening bracket only, as the reason inside comes from the writer and its
  // wording is not fixed here.
  EXPECT_EQ(0u, png.find("Cannot write \"" + PathOf("a.png") + "\": an image cannot be written as .png (")) << png;
  EXPECT_EQ(std::string::npos, png.find(fs::temp_directory_path().string() + "/vexo-extension-probe")) << png;
  // Nothing is written beside the targets.
  EXPECT_EQ(0, std::distance(fs::directory_iterator(m_Scratch.Path()), fs::directory_iterator()));
}

TEST_F(ProgramFrame, OneVoxelImageHasTheKindAskedFor)
{
  // One voxel along each of the three axes, with the component type translated into the matching
  // scalar pixel type.
  const vexo::Image::Pointer image = vexo::OneVoxelImage(itk::IOComponentEnum::DOUBLE, 3);
  EXPECT_EQ(3u, image->GetDimension());
  for (unsigned int d = 0; d < 3; ++d)
    EXPECT_EQ(1u, image->GetDimension(d));
  EXPECT_EQ(vexo::ScalarPixelTypeOf<double>(), image->GetPixelType(0));
  // Takes no image from the caller, so a program can check an output extension before it has
  // loaded anything.
  EXPECT_NO_THROW(vexo::RequireImageExtension(".png"));
  EXPECT_THROW(vexo::RequireImageExtension(".vtk"), vexo::Exception);
}
