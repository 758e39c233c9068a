/*
 * Checks the command line parser by building parsers with known options, feeding them whole
 * command lines and comparing the returned maps, the success flag and the text on stderr.
 * Arguments splits a line into the vector form, with a program name in front, since parsing starts
 * at the second element. Two factories supply the usual parsers: one with required text options,
 * one with optional typed options and a single default. Tests that expect errors capture stderr
 * around the call, because the parser prints its message there. Most tests are tables of command
 * lines, and each failure prints the line concerned.
 */
#include "vexocommandlineparser.h"

#include <gtest/gtest.h>

#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Splits at white space only, without quoting, so no argument in these tests can contain a space
// or be empty.
std::vector<std::string> Arguments(const std::string& line)
{
  std::vector<std::string> arguments{"program"};
  std::istringstream words(line);
  for (std::string word; words >> word;)
  {
    arguments.push_back(word);
  }
  return arguments;
}

// The options of the voxel-feature program, registered exactly as it does.
vexoCommandLineParser MakeVoxelFeatureParser()
{
  vexoCommandLineParser parser;
  parser.setArgumentPrefix("--", "-");
  // This and "output" are registered with optional set to false, so a line without either is
  // rejected unless it asks for help. No option here has a default, so an accepted map holds just
  // what was typed.
  parser.addArgument("image", "i", vexoCommandLineParser::InputImage, "Input Image", "Path to the input VTK polydata", us::Any(), false, false, false);
  parser.addArgument("output", "o", vexoCommandLineParser::OutputFile, "Output text file", "Target file. The output statistic is appended to this file.", us::Any(), false, false, false);
  // The type affects the hint in the help text; the value is stored as a string like that of the
  // String options.
  parser.addArgument("extension", "e", vexoCommandLineParser::OutputFile, "Extension", "File extension. Default is .nii.gz", us::Any(), true, false, false);
  parser.addArgument("gaussian", "g", vexoCommandLineParser::String, "Gaussian Filtering of the input images", "Gaussian Filter. Followed by the used variances seperated by ';' ", us::Any(), true, false, false);
  // A short name may have several letters. "-dog" is compared as a whole and never split into
  // separate switches.
  parser.addArgument("difference-of-gaussian", "dog", vexoCommandLineParser::String, "Difference of Gaussian Filtering of the input images", "Difference of Gaussian Filter. Followed by the used variances seperated by ';' ", us::Any(), true, false, false);
  parser.addArgument("laplace-of-gauss", "log", vexoCommandLineParser::String, "Laplacian of Gaussian Filtering", "Laplacian of Gaussian Filter. Followed by the used variances seperated by ';' ", us::Any(), true, false, false);
  parser.addArgument("hessian-of-gauss", "hog", vexoCommandLineParser::String, "Hessian of Gaussian Filtering", "Hessian of Gaussian Filter. Followed by the used variances seperated by ';' ", us::Any(), true, false, false);
  parser.addArgument("local-histogram", "lh", vexoCommandLineParser::String, "Local Histograms", "Calculate the local histogram based feature. Specify Offset and Delta, for exampel -3;0.6 ", us::Any(), true, false, false);
  parser.addArgument("local-histogram2", "lh2", vexoCommandLineParser::String, "Local Histograms", "Calculate the local histogram based feature. Specify Minimum;Maximum;Bins, for exampel -3;3;6 ", us::Any(), true, false, false);
  parser.addArgument("local-statistic", "ls", vexoCommandLineParser::String, "Local Histograms", "Calculate the local histogram based feature. Specify Offset and Delta, for exampel -3;0.6 ", us::Any(), true, false, false);
  parser.setCategory("Classification Tools");
  parser.setTitle("Global Image Feature calculator");
  parser.setDescription("Calculates different global statistics for a given segmentation / image combination");
  parser.setContributor("QUO");
  return parser;
}

// One command line with the complete map it should produce, so that a surplus key fails the
// comparison as well as a missing one.
struct TextCase
{
  const char* commandLine;
  std::map<std::string, std::string> expected; // empty: the parser rejects the line
};

TEST(VexoCommandLineParser, VoxelFeatureProgramCommandLines)
{
  const TextCase cases[] = {
    {"-i in.nrrd -o out", {{"image", "in.nrrd"}, {"output", "out"}}},
    // short names give long keys; a value starting with "-" is still the value
    {"--image in.nrrd --output out -lh -3;0.6", {{"image", "in.nrrd"}, {"output", "out"}, {"local-histogram", "-3;0.6"}}},
    {"-i a -o b --gaussian -1", {{"image", "a"}, {"output", "b"}, {"gaussian", "-1"}}},
    {"-i a -o b -dog 1;2 -log 3 -hog 4 -lh2 -3;3;6 -ls 2.9;3 -e .nrrd",
     {{"image", "a"}, {"output", "b"}, {"difference-of-gaussian", "1;2"}, {"laplace-of-gauss", "3"},
      {"hessian-of-gauss", "4"}, {"local-histogram2", "-3;3;6"}, {"local-statistic", "2.9;3"}, {"extension", ".nrrd"}}},
    {"-i a -i b -o c", {{"image", "b"}, {"output", "c"}}}, // last value wins
    {"-o -h -i a", {{"image", "a"}, {"output", "-h"}}},    // "-h" is the value of -o, not a help request
    {"", {}},                                              // both required options missing
    {"-i a", {}},                                          // "output" missing
    {"-i a -o b --bogus 1", {}},                           // unknown option
    {"-i a -o b extra", {}},                               // argument that belongs to no option
    {"-i a -o", {}},                                       // value missing
    {"--i a -o b", {}},                                    // short name after the long prefix
    {"-image a -o b", {}},                                 // long name after the short prefix
  };
  const vexoCommandLineParser parser = MakeVoxelFeatureParser();
  for (const TextCase& c : cases)
  {
    // Rejected lines print an error; capturing it keeps the test output readable. The text itself
    // is checked in another test.
    testing::internal::CaptureStderr();
    const ParameterMap result = parser.parseArguments(Arguments(c.commandLine));
    testing::internal::GetCapturedStderr();
    std::map<std::string, std::string> texts;
    for (const auto& [key, value] : result)
    {
      // The cast throws if the stored type is not std::string, so this also verifies that String,
      // InputImage and OutputFile values are all kept as strings.
      texts[key] = us::any_cast<std::string>(value);
    }
    EXPECT_EQ(texts, c.expected) << c.commandLine;
  }
}

TEST(VexoCommandLineParser, HelpRequestBypassesRequiredOptionsAndErrors)
{
  // Covers help before, between and after other arguments. In "-i a --bogus -h" the parser stops
  // at the unknown option and finds "-h" in the rest; in "--gaussian 1 -h -o" it returns before it
  // reaches the "-o" without a value.
  const char* const lines[] = {"--help", "-h", "-i a -h", "-i a --bogus -h", "-h extra words", "--gaussian 1 -h -o"};
  const vexoCommandLineParser parser = MakeVoxelFeatureParser();
  for (const char* line : lines)
  {
    // Starts with the opposite of the expected value, so the test fails if the parser leaves the
    // flag untouched.
    bool ok = false;
    testing::internal::CaptureStderr();
    const ParameterMap result = parser.parseArguments(Arguments(line), &ok);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << line;
    EXPECT_TRUE(ok) << line;
    // The map holds "help" alone: "image" from "-i a" is discarded. A failed assertion ends the
    // test before at() can throw on a missing key.
    ASSERT_EQ(result.size(), 1u) << line;
    EXPECT_TRUE(us::any_cast<bool>(result.at("help"))) << line;
  }
}

TEST(VexoCommandLineParser, ArgcArgvFormSkipsTheProgramName)
{
  const vexoCommandLineParser parser = MakeVoxelFeatureParser();
  // Modifiable arrays, because argv takes char* and string literals do not convert to it. The
  // image name starts with "-" to show that this form, too, takes the token after an option as its
  // value.
  char program[] = "VexoCLVoxelFeatures", i[] = "-i", image[] = "-in.nrrd", o[] = "-o", out[] = "out";
  char* argv[] = {program, i, image, o, out};
  bool ok = false;
  const ParameterMap result = parser.parseArguments(5, argv, &ok);
  EXPECT_TRUE(ok);
  // Two entries from five arguments: the program name is skipped and each option uses up its
  // value.
  EXPECT_EQ(result.size(), 2u);
  EXPECT_EQ(result.at("image").ToString(), "-in.nrrd");
}

TEST(VexoCommandLineParser, ErrorGivesEmptyResultFalseFlagAndOneLineNamingTheCause)
{
  struct ErrorCase
  {
    const char* commandLine;
    const char* named; // what the message must mention
  };
  // One line for each kind of error: unknown option, stray argument, missing value and missing
  // required option. The last has no token to quote, so its message is built from the long prefix
  // and long name, "--output".
  const ErrorCase cases[] = {
    {"-i a -o b --bogus", "--bogus"},
    {"-i a -o b stray", "stray"},
    {"-i a -o", "-o"},
    {"-i a", "--output"},
  };
  const vexoCommandLineParser parser = MakeVoxelFeatureParser();
  for (const ErrorCase& c : cases)
  {
    // Starts true so that the false expected below must come from the parser.
    bool ok = true;
    testing::internal::CaptureStderr();
    const ParameterMap result = parser.parseArguments(Arguments(c.commandLine), &ok);
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(result.empty()) << c.commandLine;
    EXPECT_FALSE(ok) << c.commandLine;
    EXPECT_NE(message.find(c.named), std::string::npos) << message;
    // Needed before the next check: for an empty message, find returns npos and size() - 1 wraps
    // round to the same number, so the comparison would pass.
    ASSERT_FALSE(message.empty());
    // The first line break is also the last character, hence the message is exactly one line.
    EXPECT_EQ(message.find('\n'), message.size() - 1) << message;
  }
}

// A parser with one option of every kind.
vexoCommandLineParser MakeTypedParser()
{
  // No prefixes are set, so those of the constructor apply, "--" and "-".
  vexoCommandLineParser parser;
  parser.addArgument("count", "c", vexoCommandLineParser::Int, "Int");
  parser.addArgument("ratio", "r", vexoCommandLineParser::Float, "Float");
  parser.addArgument("flag", "f", vexoCommandLineParser::Bool, "Bool");
  parser.addArgument("images", "is", vexoCommandLineParser::StringList, "Images");
  parser.addArgument("folder", "d", vexoCommandLineParser::Directory, "Folder");
  parser.addArgument("file", "fi", vexoCommandLineParser::File, "File");
  parser.addArgument("grid", "gr", vexoCommandLineParser::Image, "Grid");
  // The only option with a default. It makes every accepted result non-empty, which lets the tests
  // below tell acceptance from rejection by the map alone.
  parser.addArgument("as-double", "double", vexoCommandLineParser::Bool, "Double", "", us::Any(false));
  // Names may contain colons; "-fo::min" is stored under the long name "fo::minimum".
  parser.addArgument("fo::minimum", "fo::min", vexoCommandLineParser::Float, "Float");
  return parser;
}

TEST(VexoCommandLineParser, NumbersAreReadWhole)
{
  struct NumberCase
  {
    const char* commandLine;
    bool accepted;
    int count;   // expected when "--count" is given and accepted
    float ratio; // expected when "--ratio" is given and accepted
  };
  // The int cases include the largest 32-bit value and the one above it. The float cases cover a
  // missing leading zero, an exponent and a value out of range. Text left over after a number
  // rejects the line in both groups.
  const NumberCase cases[] = {
    {"--count 3", true, 3, 0},
    {"--count +3", true, 3, 0},
    {"-c -7", true, -7, 0},
    {"--count 2147483647", true, 2147483647, 0},
    {"--count 3x", false, 0, 0},
    {"--count 3.5", false, 0, 0},
    {"--count 2147483648", false, 0, 0}, // one past the int range
    {"--count +-3", false, 0, 0},
    {"--count 0x10", false, 0, 0},
    {"--ratio 0.1", true, 0, 0.1f},
    {"-r -1.5e2", true, 0, -150.0f},
    {"--ratio .5", true, 0, 0.5f},
    {"--ratio 1,5", false, 0, 0}, // decimal comma: not the "C" format
    {"--ratio 2.5abc", false, 0, 0},
    {"--ratio 1e39", false, 0, 0}, // beyond the largest float
    {"--ratio abc", false, 0, 0},
  };
  const vexoCommandLineParser parser = MakeTypedParser();
  for (const NumberCase& c : cases)
  {
    testing::internal::CaptureStderr();
    const ParameterMap result = parser.parseArguments(Arguments(c.commandLine));
    testing::internal::GetCapturedStderr();
    // A rejected line must not even return the default of "as-double", as an error empties the
    // map.
    if (!c.accepted)
    {
      EXPECT_TRUE(result.empty()) << c.commandLine;
      continue;
    }
    ASSERT_FALSE(result.empty()) << c.commandLine;
    // Neither number has a default, so its key is present only if the line gave it; the unused
    // expected field is then ignored.
    if (result.count("count"))
    {
      EXPECT_EQ(us::any_cast<int>(result.at("count")), c.count) << c.commandLine;
    }
    if (result.count("ratio"))
    {
      // Exact comparison is intended: the text "0.1" has to give the float nearest to it, the same
      // one the literal 0.1f denotes.
      EXPECT_EQ(us::any_cast<float>(result.at("ratio")), c.ratio) << c.commandLine;
    }
  }
}

// Number punctuation with a comma as decimal point, so the test does not depend on the locales
// installed on the machine.
struct CommaDecimalPoint : std::numpunct<char>
{
  char do_decimal_point() const override { return ','; }
};

TEST(VexoCommandLineParser, FloatIsSinglePrecisionInAnyLocale)
{
  // The new locale takes ownership of the facet and deletes it with its last reference. The
  // previous global locale is kept for restoring.
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimalPoint));
  const ParameterMap result = MakeTypedParser().parseArguments(Arguments("--ratio 2.5 -fo::min 0.1"));
  // Restored before the first assertion, because a failing ASSERT leaves the function and the
  // comma would then affect later tests.
  std::locale::global(previous);
  ASSERT_EQ(result.count("ratio"), 1u);
  EXPECT_EQ(result.at("ratio").Type(), typeid(float));
  EXPECT_EQ(us::any_cast<float>(result.at("ratio")), 2.5f);
  EXPECT_EQ(us::any_cast<float>(result.at("fo::minimum")), 0.1f);
  // any_cast does not convert between number types: a caller has to ask for float, and asking for
  // double throws.
  EXPECT_THROW(us::any_cast<double>(result.at("ratio")), us::BadAnyCastException);
}

TEST(VexoCommandLineParser, SwitchesListsPathsAndDefaults)
{
  const vexoCommandLineParser parser = MakeTypedParser();

  // A switch takes no value; a list runs up to the next prefixed argument.
  ParameterMap result = parser.parseArguments(Arguments("--flag --images a.nrrd b.nrrd c.nrrd --count 1 -d in -fi f -gr g"));
  // "--flag" is followed by "--images", which shows that a switch leaves the next token alone.
  EXPECT_TRUE(us::any_cast<bool>(result.at("flag")));
  EXPECT_EQ(us::any_cast<std::vector<std::string>>(result.at("images")),
            (std::vector<std::string>{"a.nrrd", "b.nrrd", "c.nrrd"}));
  // The text form of a list joins its elements with commas and no spaces.
  EXPECT_EQ(result.at("images").ToString(), "a.nrrd,b.nrrd,c.nrrd");
  EXPECT_EQ(us::any_cast<int>(result.at("count")), 1);
  EXPECT_EQ(us::any_cast<std::string>(result.at("folder")), "in");
  EXPECT_EQ(us::any_cast<std::string>(result.at("file")), "f");
  EXPECT_EQ(us::any_cast<std::string>(result.at("grid")), "g");
  // The registered default appears although "as-double" was not given.
  EXPECT_FALSE(us::any_cast<bool>(result.at("as-double")));
  EXPECT_EQ(result.size(), 7u); // six given options and the default

  // The first list element is taken even when it looks like an option.
  result = parser.parseArguments(Arguments("-is -x.nrrd y.nrrd -double"));
  // "-double" ends the list because it starts with the short prefix, and is then parsed as an
  // option of its own.
  EXPECT_EQ(us::any_cast<std::vector<std::string>>(result.at("images")), (std::vector<std::string>{"-x.nrrd", "y.nrrd"}));
  EXPECT_TRUE(us::any_cast<bool>(result.at("as-double")));

  // Only defaults: the result holds them and nothing else.
  result = parser.parseArguments(Arguments(""));
  // An empty line is accepted, since none of the options of this parser is required.
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result.count("as-double"), 1u);
}

TEST(VexoCommandLineParser, SamePrefixForLongAndShortNames)
{
  // As the X-ray projection program registers its options.
  vexoCommandLineParser parser;
  parser.setTitle("Dicom Loader");
  // With equal prefixes a token can be a long or a short name. "-input" is found among the long
  // names; "-zero" is not, and is then found as the short name of "zero_value".
  parser.setArgumentPrefix("-", "-");
  // Here help is a registered option, so the request is recognised by its long name "help" rather
  // than by the built-in names.
  parser.addArgument("help", "h", vexoCommandLineParser::Bool, "Help:", "Show this help text", us::Any(), true, false, false);
  parser.addArgument("input", "i", vexoCommandLineParser::Directory, "Input image:", "Input folder", us::Any(), false, false, false);
  parser.addArgument("mask", "m", vexoCommandLineParser::Directory, "Input mask:", "Input folder", us::Any(), false, false, false);
  parser.addArgument("output", "o", vexoCommandLineParser::OutputFile, "Output file:", "Output file", us::Any(), false, false, false);
  // Long and short name are the same, which is allowed: uniqueness is checked only among long
  // names.
  parser.addArgument("invert", "invert", vexoCommandLineParser::Bool, "Input mask:", "Input folder", us::Any(), true, false, false);
  parser.addArgument("zero_value", "zero", vexoCommandLineParser::Float, "Output file:", "Output file", us::Any(), true, false, false);

  const ParameterMap result = parser.parseArguments(Arguments("-input ct -m mask -output out -zero -1000 -invert"));
  EXPECT_EQ(us::any_cast<std::string>(result.at("input")), "ct");
  EXPECT_EQ(us::any_cast<std::string>(result.at("mask")), "mask");
  // "-1000" starts with the prefix but directly follows "-zero", so it is read as its number.
  EXPECT_EQ(us::any_cast<float>(result.at("zero_value")), -1000.0f);
  EXPECT_TRUE(us::any_cast<bool>(result.at("invert")));
  // Help succeeds although the three required options are absent.
  EXPECT_EQ(parser.parseArguments(Arguments("-help")).count("help"), 1u);
  EXPECT_EQ(parser.parseArguments(Arguments("-h -i x")).count("help"), 1u);
}

TEST(VexoCommandLineParser, IgnoreRestStopsTheParse)
{
  vexoCommandLineParser parser;
  // The last argument sets ignoreRest: parsing ends once this option has its value.
  parser.addArgument("command", "c", vexoCommandLineParser::String, "Command", "", us::Any(), true, true);
  parser.addArgument("count", "n", vexoCommandLineParser::Int, "Int");
  bool ok = false;
  // "-n 2" comes before the stopping option and is kept. "--bogus" and "stray" would both be
  // errors, but the parser never gets to them.
  const ParameterMap result = parser.parseArguments(Arguments("-n 2 -c run --bogus stray"), &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(us::any_cast<std::string>(result.at("command")), "run");
  EXPECT_EQ(us::any_cast<int>(result.at("count")), 2);
}

TEST(VexoCommandLineParser, RegistrationRejectsDuplicateOrEmptyNamesAndUnknownTypes)
{
  vexoCommandLineParser parser;
  parser.addArgument("image", "i", vexoCommandLineParser::InputImage, "Image");
  // Registration throws before anything is stored, so the parser stays usable for the lines that
  // follow.
  EXPECT_THROW(parser.addArgument("image", "x", vexoCommandLineParser::String, "Again"), std::invalid_argument);
  EXPECT_THROW(parser.addArgument("", "y", vexoCommandLineParser::String, "No name"), std::invalid_argument);
  // The value 10 lies above InputImage, the last type accepted.
  EXPECT_THROW(parser.addArgument("code", "z", static_cast<vexoCommandLineParser::Type>(10), "Bad"), std::invalid_argument);

  // A short name used twice: the first registration is parsed.
  parser.addArgument("input", "i", vexoCommandLineParser::String, "Input");
  const ParameterMap result = parser.parseArguments(Arguments("-i a"));
  // "-i" goes to "image" alone; "input" can still be given by its long name.
  EXPECT_EQ(result.count("image"), 1u);
  EXPECT_EQ(result.count("input"), 0u);
}

TEST(VexoCommandLineParser, ArgumentListReadsBackEveryRegistration)
{
  vexoCommandLineParser parser;
  parser.addArgument("first-order", "fo", vexoCommandLineParser::Bool, "Use First Order Features", "calculates first order based features", us::Any(), true, false, false);
  parser.addArgument("fo::minimum", "fo::min", vexoCommandLineParser::Float, "Minimum", "", us::Any(), true, false, false);
  // Has the opposite of all three flags of the other two options, and an int default, so values
  // that are hard-wired or left out of the list show up.
  parser.addArgument("bins", "b", vexoCommandLineParser::Int, "Int", "bins", us::Any(32), false, true, true);

  const std::vector<ParameterMap> list = parser.getArgumentList();
  // Guards the indexed access below, which would be undefined on a shorter list.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].at("longarg").ToString(), "first-order");
  EXPECT_EQ(list[0].at("shortarg").ToString(), "fo");
  // Compared with the bare number, so a reordering of the type enumerators fails here; 1 is Bool,
  // and 4 further down is Float.
  EXPECT_EQ(us::any_cast<int>(list[0].at("valuetype")), 1);
  EXPECT_EQ(list[0].at("arglabel").ToString(), "Use First Order Features");
  EXPECT_EQ(list[0].at("arghelp").ToString(), "calculates first order based features");
  // The entry exists even without a default; it then holds an empty Any instead of being absent.
  EXPECT_TRUE(list[0].at("defaultvalue").Empty());
  EXPECT_TRUE(us::any_cast<bool>(list[0].at("optional")));
  EXPECT_FALSE(us::any_cast<bool>(list[0].at("ignorerest")));
  EXPECT_FALSE(us::any_cast<bool>(list[0].at("deprecated")));

  EXPECT_EQ(list[1].at("longarg").ToString(), "fo::minimum");
  EXPECT_EQ(us::any_cast<int>(list[1].at("valuetype")), 4);

  // The default comes back with its own type, an int, and not wrapped in a second Any.
  EXPECT_EQ(us::any_cast<int>(list[2].at("defaultvalue")), 32);
  EXPECT_FALSE(us::any_cast<bool>(list[2].at("optional")));
  EXPECT_TRUE(us::any_cast<bool>(list[2].at("ignorerest")));
  EXPECT_TRUE(us::any_cast<bool>(list[2].at("deprecated")));
}

TEST(VexoCommandLineParser, HelpTextShowsDescriptionAndEveryOption)
{
  const std::string text = MakeVoxelFeatureParser().helpText();
  // Fragments to be found anywhere in the text, not the whole of it. They fix the indentation, the
  // order of long and short name, the value hint and the "(required)" mark, which "--extension"
  // must not have.
  const char* const expectedLines[] = {
    "Global Image Feature calculator\n",
    "Calculates different global statistics for a given segmentation / image combination\n",
    "Category: Classification Tools\n",
    "Contributor: QUO\n",
    "  --image, -i <input image> (required)\n      Input Image: Path to the input VTK polydata\n",
    "  --extension, -e <output file>\n      Extension: File extension. Default is .nii.gz\n",
    "  --local-histogram2, -lh2 <text>\n",
  };
  for (const char* line : expectedLines)
  {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
  }
  EXPECT_LT(text.find("--image"), text.find("--output")); // registration order

  // A switch shows no value hint, a label without help text gets no colon, and a false default is
  // printed as 0.
  vexoCommandLineParser withDefault;
  withDefault.addArgument("as-double", "double", vexoCommandLineParser::Bool, "Double", "", us::Any(false));
  EXPECT_NE(withDefault.helpText().find("  --as-double, -double\n      Double\n      Default: 0\n"), std::string::npos)
    << withDefault.helpText();
}

} // namespace
