/*
 * Checks how the shared image-feature options are registered with the command line parser and how
 * a parsed option map turns into the fields of a parameter object. One test registers the options
 * and reads the parser's argument list back, and another sends a real argument list through the
 * parser. The rest skip the parser and hand ParseParameter a hand-built map, which makes single
 * options and wrongly typed values easy to produce. Files and folders that the tests create lie in
 * a scratch folder owned by the fixture.
 */
#include "vexoglobalimagefeaturesparameter.h"

#include <gtest/gtest.h>

#include <itkMacro.h>

#include <filesystem>
#include <fstream>

#include "vexoprogramtesthelpers.h"

namespace
{
  namespace fs = std::filesystem;
  using vexo::cl::GlobalImageFeaturesParameter;

  // GoogleTest builds a new fixture object for each test, so each test constructs its own
  // ScratchFolder.
  class GlobalImageFeaturesParameterTest : public ::testing::Test
  {
  protected:
    /** `extra` completed by the three options a parse result always holds. */
    ParameterMap Required(ParameterMap extra = {}) const
    {
      // emplace leaves an existing key alone, so an entry passed in `extra` wins over the one
      // here; a test below relies on this to supply its own image path. The std::string is spelled
      // out because us::any_cast does not convert, and a bare literal would not be stored as one.
      extra.emplace("image", std::string("/data/case1/image.nrrd"));
      extra.emplace("mask", std::string("mask.nrrd"));
      extra.emplace("output", (m_Folder / "table.csv").string());
      return extra;
    }

    // Joining keeps a trailing slash in `name`, so Path("a/b/") still ends in a slash. The
    // screenshot test depends on that to tell a folder from a file prefix.
    std::string Path(const std::string &name) const { return (m_Folder / name).string(); }

    // Must stay declared before m_Folder: members are initialised in declaration order, and
    // m_Folder takes its value from this object.
    vexotest::ScratchFolder m_Scratch{"vexoglobalimagefeaturesparameter"};
    fs::path m_Folder = m_Scratch.Path();
  };

  // Pins names, order, value types and optional flags, since a change to one of them would alter
  // the command line that users of the options have to write.
  TEST_F(GlobalImageFeaturesParameterTest, RegistersTheSharedOptionsInOrder)
  {
    vexoCommandLineParser parser;
    GlobalImageFeaturesParameter().AddParameter(parser);
    const auto arguments = parser.getArgumentList();

    struct Row
    {
      const char *longName;
      const char *shortName;
      int type;
      bool optional;
    };
    // The position in this table is the position in the parser's list. The text checks at the end
    // of the test use the same positions, so a new option in the middle shifts them too.
    const Row expected[] = {
      {"image", "i", 9, false},
      {"mask", "m", 9, false},
      {"morph-mask", "morph", 9, true},
      {"output", "o", 8, false},
      {"logfile", "log", 6, true},
      {"save-image", "save-image", 8, true},
      {"save-mask", "save-mask", 8, true},
      {"save-image-screenshots", "save-screenshot", 8, true},
      {"header", "head", 1, true},
      {"first-line-header", "fl-head", 1, true},
      {"decimal-point", "decimal", 0, true},
      {"resample-mask", "rm", 1, true},
      {"same-space", "sp", 1, true},
      {"fixed-isotropic", "fi", 4, true},
      {"minimum-intensity", "minimum", 4, true},
      {"maximum-intensity", "maximum", 4, true},
      {"bins", "bins", 3, true},
      {"binsize", "binsize", 4, true},
      {"ignore-mask-for-histogram", "ignore-mask", 1, true},
      {"encode-parameter-in-name", "encode-parameter", 1, true},
    };
    // ASSERT rather than EXPECT: with differing sizes the loop would index past the end of
    // `expected`.
    ASSERT_EQ(arguments.size(), std::size(expected));
    for (std::size_t i = 0; i < arguments.size(); ++i)
    {
      const auto &argument = arguments[i];
      EXPECT_EQ(us::any_cast<std::string>(argument.at("longarg")), expected[i].longName);
      EXPECT_EQ(us::any_cast<std::string>(argument.at("shortarg")), expected[i].shortName);
      EXPECT_EQ(us::any_cast<int>(argument.at("valuetype")), expected[i].type) << expected[i].longName;
      EXPECT_EQ(us::any_cast<bool>(argument.at("optional")), expected[i].optional) << expected[i].longName;
      // An empty Any means that the option was registered without a default.
      EXPECT_TRUE(argument.at("defaultvalue").Empty()) << expected[i].longName;
      EXPECT_FALSE(us::any_cast<bool>(argument.at("ignorerest")));
      EXPECT_FALSE(us::any_cast<bool>(argument.at("deprecated")));
    }
    // Texts that are easy to "correct" by mistake: typos, trailing blanks, the Int label of a float.
    const auto text = [&](std::size_t i, const char *key) { return us::any_cast<std::string>(arguments[i].at(key)); };
    // Index 4 is "logfile" in the table above; likewise 7 is "save-image-screenshots", 8 "header",
    // 10 "decimal-point", 17 "binsize" and 19 "encode-parameter-in-name".
    EXPECT_EQ(text(4, "arghelp"), "Path to the location of the target log file. ");
    EXPECT_EQ(text(7, "arghelp"), "If spezified,  a screenshot of each slice is saved. Specify an EXISTING folder with "
                                  "prefix (for example ~/demo/ or ~/demo/image-");
    EXPECT_EQ(text(8, "arghelp"), "");
    EXPECT_EQ(text(10, "arglabel"), "Decima Point that is used in Conversion");
    EXPECT_EQ(text(17, "arglabel"), "Int");
    EXPECT_EQ(text(19, "arghelp"), "If true, the parameters used for each feature is encoded in its name. ");
  }

  TEST_F(GlobalImageFeaturesParameterTest, ParsesACommandLine)
  {
    vexoCommandLineParser parser;
    GlobalImageFeaturesParameter parameter;
    parameter.AddParameter(parser);
    const std::string output = Path("table.csv");
    bool ok = false;
    // The first element stands in for the program name. The list mixes short names with one dash
    // and a long name with two, and switches such as -head take no value. "-10.5" has to be read
    // as the value of -minimum although it starts with a dash.
    const ParameterMap parsed = parser.parseArguments(
      {"tool", "-i", "/data/case1/image.nrrd", "-m", "C:\\masks\\mask.nrrd", "-o", output, "-morph", "morph/m.nrrd",
       "--logfile", "run.log", "-save-image", "img.nrrd", "-save-mask", "msk.nrrd", "-save-screenshot",
       Path("shots/image-"), "-head", "-decimal", ",", "-rm", "-sp", "-fi", "0.5", "-minimum", "-10.5", "-maximum",
       "200", "-bins", "32", "-binsize", "2", "-ignore-mask", "-encode-parameter"},
      &ok);
    // The field checks make sense only after a successful parse, so a failure ends the test here.
    ASSERT_TRUE(ok);
    parameter.ParseParameter(parsed);

    EXPECT_EQ(parameter.imageFile, "/data/case1/image.nrrd");
    EXPECT_EQ(parameter.imageFileName, "image.nrrd");
    EXPECT_EQ(parameter.imageDirectory, "/data/case1");
    EXPECT_EQ(parameter.maskFileName, "mask.nrrd"); // a backslash separates too
    EXPECT_EQ(parameter.maskDirectory, "C:/masks");
    EXPECT_EQ(parameter.outputFile, output);
    EXPECT_TRUE(parameter.useMorphMask);
    EXPECT_EQ(parameter.morphMaskFile, "morph/m.nrrd");
    EXPECT_EQ(parameter.morphMaskFileName, "m.nrrd");
    EXPECT_TRUE(parameter.writeLogFile);
    EXPECT_EQ(parameter.logFile, "run.log");
    EXPECT_TRUE(parameter.saveImage);
    EXPECT_EQ(parameter.savedImageFile, "img.nrrd");
    EXPECT_TRUE(parameter.saveMask);
    EXPECT_EQ(parameter.savedMaskFile, "msk.nrrd");
    EXPECT_TRUE(parameter.saveScreenshots);
    EXPECT_TRUE(fs::is_directory(m_Folder / "shots")); // the folder part of a prefix is created
    EXPECT_FALSE(fs::exists(m_Folder / "shots" / "image-"));
    EXPECT_TRUE(parameter.writeHeader);
    // "-fl-head" was not passed, so "-head" alone decides about the header.
    EXPECT_FALSE(parameter.headerOnlyForNewFile);
    EXPECT_TRUE(parameter.useDecimalPoint);
    EXPECT_EQ(parameter.decimalPoint, ',');
    EXPECT_TRUE(parameter.resampleMask);
    EXPECT_TRUE(parameter.sameSpace);
    EXPECT_TRUE(parameter.resampleIsotropic);
    // The numbers travel as float and are compared as double. 0.5, -10.5 and 200 are exact in
    // both; a value such as 0.1 would differ after widening and fail.
    EXPECT_DOUBLE_EQ(parameter.isotropicSpacing, 0.5);
    EXPECT_TRUE(parameter.useMinimumIntensity);
    EXPECT_DOUBLE_EQ(parameter.minimumIntensity, -10.5);
    EXPECT_TRUE(parameter.useMaximumIntensity);
    EXPECT_DOUBLE_EQ(parameter.maximumIntensity, 200.0);
    EXPECT_TRUE(parameter.useBinCount);
    EXPECT_EQ(parameter.binCount, 32);
    EXPECT_TRUE(parameter.encodeParameterInName);
  }

  // Parses twice into the same object: the first map sets the options, the second leaves them out.
  // What remains shows that a value may be left over from an earlier parse, so a reader must look
  // at its flag first.
  TEST_F(GlobalImageFeaturesParameterTest, AbsentOptionsClearTheirFlagsAndKeepTheirValues)
  {
    GlobalImageFeaturesParameter parameter;
    parameter.ParseParameter(Required({{"logfile", std::string("a.log")},
                                       {"decimal-point", std::string(",")},
                                       {"fixed-isotropic", 2.0f},
                                       {"minimum-intensity", 1.0f},
                                       {"bins", 8},
                                       {"header", true},
                                       {"same-space", true}}));
    // This image entry replaces the default path of Required, because emplace there does not
    // overwrite it.
    parameter.ParseParameter(Required({{"image", std::string("image.nrrd")}}));
    // An image path without a separator: no folder, the whole path is the file name.
    EXPECT_EQ(parameter.imageFileName, "image.nrrd");
    EXPECT_EQ(parameter.imageDirectory, "");
    EXPECT_FALSE(parameter.writeLogFile);
    EXPECT_EQ(parameter.logFile, "a.log");
    EXPECT_FALSE(parameter.useDecimalPoint);
    EXPECT_EQ(parameter.decimalPoint, ',');
    EXPECT_FALSE(parameter.resampleIsotropic);
    EXPECT_DOUBLE_EQ(parameter.isotropicSpacing, 1.0); // reset, unlike the other values
    EXPECT_FALSE(parameter.useMinimumIntensity);
    EXPECT_DOUBLE_EQ(parameter.minimumIntensity, 1.0);
    EXPECT_FALSE(parameter.useBinCount);
    EXPECT_EQ(parameter.binCount, 8);
    EXPECT_FALSE(parameter.writeHeader);
    EXPECT_FALSE(parameter.sameSpace);
    EXPECT_FALSE(parameter.useMorphMask);
    EXPECT_FALSE(parameter.encodeParameterInName);
  }

  TEST_F(GlobalImageFeaturesParameterTest, OptionValuesWithSpecialMeanings)
  {
    GlobalImageFeaturesParameter parameter;
    parameter.ParseParameter(Required({{"decimal-point", std::string("")}, {"encode-parameter-in-name", false}}));
    EXPECT_FALSE(parameter.useDecimalPoint);      // an empty text gives no decimal point
    // Compare "first-line-header" in the next test, where the value false does switch the option
    // off.
    EXPECT_TRUE(parameter.encodeParameterInName); // present means on, even with the value false

    parameter.ParseParameter(Required({{"decimal-point", std::string(",;x")}}));
    EXPECT_TRUE(parameter.useDecimalPoint);
    EXPECT_EQ(parameter.decimalPoint, ','); // only the first character counts
  }

  // The outcome depends on the file system at the moment of parsing, so each case prepares the
  // output file before it calls ParseParameter.
  TEST_F(GlobalImageFeaturesParameterTest, FirstLineHeaderDependsOnTheOutputFile)
  {
    struct Case
    {
      bool outputExists;
      ParameterMap options;
      bool writeHeader;
    };
    const Case cases[] = {
      {true, {{"first-line-header", true}, {"header", true}}, false}, // existing file: no header at all
      {false, {{"first-line-header", true}}, true},                   // new file: a header without "header"
      {true, {{"first-line-header", false}, {"header", true}}, true}, // switched off: "header" decides
      {false, {{"first-line-header", false}}, false},
    };
    for (const auto &c : cases)
    {
      // The cases share one folder, so a table left by the case before must go first. Removing a
      // missing file is not an error.
      fs::remove(Path("table.csv"));
      if (c.outputExists)
        std::ofstream(Path("table.csv")) << "old\n";
      // A new object per case keeps flags of the previous case out of the result.
      GlobalImageFeaturesParameter parameter;
      parameter.ParseParameter(Required(c.options));
      EXPECT_EQ(parameter.writeHeader, c.writeHeader) << "output exists: " << c.outputExists;
    }
  }

  // Covers missing nested folders, a folder that already has content, and a path blocked by a
  // regular file.
  TEST_F(GlobalImageFeaturesParameterTest, ScreenshotFolderIsCreated)
  {
    GlobalImageFeaturesParameter parameter;
    parameter.ParseParameter(Required({{"save-image-screenshots", Path("a/b/")}}));
    EXPECT_TRUE(fs::is_directory(m_Folder / "a" / "b")); // a trailing slash names the folder itself
    EXPECT_EQ(parameter.screenshotPrefix, Path("a/b/"));

    std::ofstream(Path("a/b/keep.txt")) << "x";
    parameter.ParseParameter(Required({{"save-image-screenshots", Path("a/b/image-")}}));
    EXPECT_TRUE(fs::exists(m_Folder / "a" / "b" / "keep.txt")); // an existing folder is left alone

    // A folder that names an existing file cannot be created.
    std::ofstream(Path("file")) << "x";
    // A try block instead of EXPECT_THROW, because the description is checked as well. FAIL
    // returns from the test without throwing, so the handler below does not catch it.
    try
    {
      parameter.ParseParameter(Required({{"save-image-screenshots", Path("file/")}}));
      FAIL() << "no error";
    }
    catch (const itk::ExceptionObject &error)
    {
      EXPECT_STREQ(error.GetDescription(), "directory cannot be created");
    }
  }

  // The stored type must match exactly, even where C++ would convert implicitly: a float 3.0 is
  // refused for the whole number "bins", and an int 1 for the bool "header".
  TEST_F(GlobalImageFeaturesParameterTest, ValueOfAnotherTypeIsAConversionError)
  {
    GlobalImageFeaturesParameter parameter;
    EXPECT_THROW(parameter.ParseParameter(Required({{"bins", 3.0f}})), us::BadAnyCastException);
    EXPECT_THROW(parameter.ParseParameter(Required({{"header", 1}})), us::BadAnyCastException);
    try
    {
      parameter.ParseParameter(Required({{"logfile", 5}}));
    }
    catch (const us::BadAnyCastException &error)
    {
      EXPECT_STREQ(error.what(), "Failed to convert between Any types");
    }
  }
} // namespace
