// The options of VexoCLRandomSampling in process: the splitting of rates and counts, the choice of
// the way of sampling with its usage messages, and the sampler's settings.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "samplingoptions.h"
#include "vexoexception.h"

namespace
{
  namespace sampling = vexo::sampling;

  // The accepted texts, among them both ends of the range: 0 and 4294967295, the largest 32-bit
  // count.
  TEST(SamplingCounts, AreReadAsUnsigned32BitNumbersWithTheRatesCutting)
  {
    struct Case
    {
      const char *text;
      std::vector<unsigned int> counts;
    };
    const Case cases[] = {
      {"", {}},
      {"5", {5}},
      {"4;", {4}},          // a final separator adds no piece
      {" 7abc", {7}},       // leading blanks skipped, trailing text ignored
      {"3.9", {3}},         // the number ends at the dot
      {"+3;0", {3, 0}},
      {"0;2;3", {0, 2, 3}},
      {"4294967295", {std::numeric_limits<unsigned int>::max()}},
    };
    for (const Case &c : cases)
    {
      // The trace adds the text to any failure message, which would otherwise not tell which case
      // of the loop it came from.
      SCOPED_TRACE(c.text);
      EXPECT_EQ(c.counts, sampling::splitCounts(c.text, ';'));
    }
  }

  // The three large values take two paths: 4294967296 and 5000000000 fit into 64 bits and fail the
  // comparison, while the 23-digit number already fails in the stream.
  TEST(SamplingCounts, RefuseWhatAStreamWouldReadAsAnotherCount)
  {
    struct Case
    {
      const char *text;
      const char *reason;
    };
    // An empty piece is refused while the text is cut, with its own wording, before any number is
    // read. Positions count from 1, so "1;;2" names entry 2.
    const Case cases[] = {
      {";", "Empty entry 1"},
      {"1;;2", "Empty entry 2"},
      {"1; ", "Empty entry 2"},
      {"abc", "Entry 1 (\"abc\") in the list \"abc\" does not start with a number"},
      // A stream reads "-5" as 4294967291.
      {"5;-5", "Entry 2 (\"-5\") in the list \"5;-5\" is negative"},
      {"4294967296", "is beyond 32 bits"},
      {"5000000000", "is beyond 32 bits"},
      {"99999999999999999999999", "is beyond 32 bits"},
    };
    for (const Case &c : cases)
    {
      SCOPED_TRACE(c.text);
      try
      {
        sampling::splitCounts(c.text, ';');
        // ADD_FAILURE records the failure without leaving the test, so the remaining cases still
        // run.
        ADD_FAILURE() << "accepted";
      }
      catch (const vexo::Exception &error)
      {
        EXPECT_NE(std::string::npos, std::string(error.what()).find(c.reason)) << error.what();
      }
    }
  }

  // Rates follow the same cutting rules as counts: a final separator adds no piece, an empty piece
  // in the middle is refused, and text after the number is ignored. Unlike counts they may be
  // negative, so -2 is accepted.
  TEST(SamplingRates, AreSplitAsTheFeatureToolsSplitThem)
  {
    EXPECT_EQ(std::vector<double>{}, sampling::splitRates("", ';'));
    EXPECT_EQ(std::vector<double>{0.5}, sampling::splitRates("0.5abc", ';'));
    EXPECT_EQ(std::vector<double>{0.3}, sampling::splitRates("0.3;", ';'));
    EXPECT_EQ((std::vector<double>{0.3, -2}), sampling::splitRates("0.3;-2", ';'));
    EXPECT_THROW(sampling::splitRates("abc", ';'), vexo::Exception);
    EXPECT_THROW(sampling::splitRates("0.3;;0.2", ';'), vexo::Exception);
  }

  ParameterMap Options(const std::vector<std::pair<std::string, std::string>> &values)
  {
    // Input and output are there in every map, as after a real parse, which also shows that they
    // are not counted as ways of sampling.
    ParameterMap parsed{{"input", us::Any(std::string("in.nrrd"))}, {"output", us::Any(std::string("out.nrrd"))}};
    for (const auto &[name, value] : values)
      parsed[name] = us::Any(value);
    return parsed;
  }

  TEST(SamplingSettings, UsageMessagesForNoneSeveralOrAListOfTheWrongLength)
  {
    struct Case
    {
      std::vector<std::pair<std::string, std::string>> options;
      const char *message;
    };
    // The lists miss their length from both sides: "0.3;0.2" has two values where one is wanted,
    // "" has none, and "0.3;" has one where two are needed, because its final separator adds
    // nothing.
    const Case cases[] = {
      {{}, sampling::NoSamplingText},
      {{{"single-rate", "0.3"}, {"class-number", "1;2"}}, sampling::SeveralSamplingsText},
      {{{"single-rate", "0.3;0.2"}}, sampling::SingleRateText},
      {{{"single-rate", ""}}, sampling::SingleRateText},
      {{{"class-rate", "0.3"}}, sampling::ClassRateText},
      {{{"class-rate", "0.3;"}}, sampling::ClassRateText},
      {{{"single-number", "100;200"}}, sampling::SingleNumberText},
      {{{"class-number", "100"}}, sampling::ClassNumberText},
    };
    for (const Case &c : cases)
    {
      SCOPED_TRACE(c.message);
      try
      {
        sampling::ReadSamplingSettings(Options(c.options));
        ADD_FAILURE() << "accepted";
      }
      catch (const sampling::SamplingUsageError &error)
      {
        EXPECT_STREQ(c.message, error.what());
      }
    }
  }

  // These values fail while being split, before the length of the list is looked at: "abc" would
  // be a list of one, yet the error is about the value.
  TEST(SamplingSettings, ValueErrorsNameTheOption)
  {
    struct Case
    {
      const char *option;
      const char *value;
      const char *start;
    };
    // Each expected start joins two parts: the option's name and text added by SplitOption, then
    // the reason given by the splitting function.
    const Case cases[] = {
      {"single-rate", "abc", "Invalid value \"abc\" for \"single-rate\": Entry 1 (\"abc\")"},
      {"class-rate", "0.3; ", "Invalid value \"0.3; \" for \"class-rate\": Empty entry 2"},
      {"class-number", "5;-5", "Invalid value \"5;-5\" for \"class-number\": Entry 2 (\"-5\")"},
      {"single-number", "5000000000", "Invalid value \"5000000000\" for \"single-number\": Entry 1"},
    };
    for (const Case &c : cases)
    {
      SCOPED_TRACE(c.value);
      try
      {
        sampling::ReadSamplingSettings(Options({{c.option, c.value}}));
        ADD_FAILURE() << "accepted";
      }
      catch (const std::invalid_argument &error)
      {
        // Position 0 requires the message to begin with the expected text; containing it further
        // on is not enough.
        EXPECT_EQ(0u, std::string(error.what()).find(c.start)) << error.what();
      }
    }
  }

  TEST(SamplingSettings, ReachTheSamplerInTheirMode)
  {
    // One sampler goes through all four modes, so each step also shows that a new mode replaces
    // the one set before.
    auto sampler = vexo::RandomImageSampler::New();
    // Rates outside 0..1 go to the sampler as they are.
    sampling::ConfigureSampler(*sampler, sampling::ReadSamplingSettings(Options({{"single-rate", "2"}})));
    EXPECT_EQ(vexo::SINGLE_RATE, sampler->GetSamplingMode());
    EXPECT_EQ(2.0, sampler->GetAcceptanceRate());

    sampling::ConfigureSampler(*sampler, sampling::ReadSamplingSettings(Options({{"class-rate", "0.3;0.2"}})));
    EXPECT_EQ(vexo::CLASS_RATE, sampler->GetSamplingMode());
    EXPECT_EQ((std::vector<double>{0.3, 0.2}), sampler->GetAcceptanceRateVector());

    sampling::ConfigureSampler(*sampler, sampling::ReadSamplingSettings(Options({{"single-number", "100"}})));
    EXPECT_EQ(vexo::SINGLE_NUMBER, sampler->GetSamplingMode());
    EXPECT_EQ(100u, sampler->GetNumberOfSamples());

    sampling::ConfigureSampler(*sampler, sampling::ReadSamplingSettings(Options({{"class-number", "100;200"}})));
    EXPECT_EQ(vexo::CLASS_NUMBER, sampler->GetSamplingMode());
    EXPECT_EQ((std::vector<unsigned int>{100, 200}), sampler->GetNumberOfSamplesVector());
  }

  TEST(RandomSamplingHelp, ListsTheOptionsWithTheirOwnTexts)
  {
    vexoCommandLineParser parser;
    sampling::SetUpSamplingParser(parser);
    const std::string help = parser.helpText();
    EXPECT_EQ(0u, help.find("Random Sampling\nCategory: Classification Command Tools\nContributor: QUO\n")) << help;
    // Each search starts at the previous match, so the texts must appear in this order and not
    // just somewhere in the help.
    std::size_t from = 0;
    for (const char *text : {"--help, -h", "--input, -i", "Input file: Input file", "--output, -o", "Output file: Output file",
                             "--single-rate, -sr", "Single Acceptance rate for all voxel: Output file", "--class-rate, -cr",
                             "Class-dependend acceptance rate: Output file", "--single-number, -sn",
                             "Single Number of Voxel for each class: Output file", "--class-number, -cn",
                             "Class-dependedn number of voxels : Output file"})
    {
      from = help.find(text, from);
      // The assertion is fatal because npos would be no useful start for the next search.
      ASSERT_NE(std::string::npos, from) << text << "\n" << help;
    }
  }
} // namespace
