// Runs the built VexoCLRandomSampling: its usage messages with the help text, and the voxels each way
// of sampling keeps. Its failures are in the small tools' error table.

#include "samplingparser.h"
#include "smalltooltesthelpers.h"
#include "vexotestparametername.h"

#include <map>

using namespace smalltooltest;

namespace
{
  namespace sampling = vexo::sampling;

  // Writes a small image with known labels, runs the built sampler on it and counts the voxels
  // that survive. The kept positions are random, so the tests compare counts per label, while
  // Sample checks that each voxel is either unchanged or 0. The parameterised fixture reuses
  // WriteInput for option lists the program must refuse, and compares both output streams with the
  // text the parser itself produces.
  class RandomSampling : public SmallToolTest
  {
  protected:
    /** 10 x 10 voxels: `values` repeated. */
    void WriteInput(const std::vector<unsigned char> &values) const
    {
      std::vector<unsigned char> voxels(100);
      for (std::size_t i = 0; i < voxels.size(); ++i)
        voxels[i] = values[i % values.size()];
      // Spacing 0.75 and origin 4.0 differ from WriteImage's defaults, so a sampler that dropped
      // the geometry would fail the comparisons in Sample.
      WriteImage<unsigned char, 2>(Path("in/image.nrrd"), {{10, 10}}, voxels, 0.75, 4.0);
    }

    /** Runs with the sampling option, checks that the output lies on the input's grid and returns
     *  how many voxels of each value it keeps where the input had them; 0 counts every 0. */
    std::map<double, int> Sample(const Arguments &option) const
    {
      Arguments arguments = {"-i", "in/image.nrrd", "-o", "out/sampled.nrrd"};
      arguments.insert(arguments.end(), option.begin(), option.end());
      const auto run = Run(RANDOM_SAMPLING_PROGRAM, arguments);
      EXPECT_EQ(0, run.exitCode) << run.err;
      EXPECT_EQ("", run.err);
      const ImageFile input = ReadImage<2>(Path("in/image.nrrd"));
      const ImageFile output = ReadImage<2>(Path("out/sampled.nrrd"));
      std::map<double, int> kept;
      EXPECT_EQ(itk::IOComponentEnum::UCHAR, output.component);
      EXPECT_EQ(input.size, output.size);
      EXPECT_EQ(input.spacing, output.spacing);
      EXPECT_EQ(input.origin, output.origin);
      const std::vector<double> &before = input.values;
      const std::vector<double> &after = output.values;
      // Both bounds are needed because a size mismatch above is only a non-fatal failure and the
      // loop still runs.
      for (std::size_t i = 0; i < after.size() && i < before.size(); ++i)
      {
        EXPECT_TRUE(after[i] == 0 || after[i] == before[i]) << "voxel " << i << " changed from " << before[i] << " to " << after[i];
        // A value that no voxel keeps gets no entry at all, so an expected map must omit it rather
        // than list it with count 0.
        ++kept[after[i]];
      }
      return kept;
    }
  };

  TEST_F(RandomSampling, ANumberKeepsExactlyThatManyVoxels)
  {
    WriteInput({1});
    EXPECT_EQ((std::map<double, int>{{0, 95}, {1, 5}}), Sample({"-sn", "5"}));
  }

  TEST_F(RandomSampling, ANumberPerClassKeepsThatManyOfEachLabel)
  {
    // Labels 1 and 2, 50 voxels each; label 0 may keep none.
    WriteInput({1, 2});
    // The position in the list is the label: 0 voxels of label 0, 2 of label 1 and 3 of label 2,
    // which leaves 100 - 2 - 3 = 95 zeros.
    EXPECT_EQ((std::map<double, int>{{0, 95}, {1, 2}, {2, 3}}), Sample({"-cn", "0;2;3"}));
  }

  TEST_F(RandomSampling, RatesOfZeroAndAboveOneKeepNothingAndEverything)
  {
    WriteInput({1, 2, 3, 4});
    EXPECT_EQ((std::map<double, int>{{0, 100}}), Sample({"-sr", "0"}));
    // No key 0 is expected, since the input holds no 0 and nothing may be removed. This run
    // replaces the output of the one before.
    EXPECT_EQ((std::map<double, int>{{1, 25}, {2, 25}, {3, 25}, {4, 25}}), Sample({"--single-rate", "2"}));
  }

  struct Usage
  {
    const char *name;
    Arguments option;
    const char *message;
  };

  const std::vector<Usage> &Usages()
  {
    // Built on the first call, so the list exists whenever the suite's registration asks for its
    // size.
    static const std::vector<Usage> usages = {
      {"no way of sampling", {}, sampling::NoSamplingText},
      {"two ways of sampling", {"-sr", "0.3", "-sn", "5"}, sampling::SeveralSamplingsText},
      {"single rate of two values", {"-sr", "0.3;0.2"}, sampling::SingleRateText},
      {"single rate empty", {"-sr", ""}, sampling::SingleRateText},
      {"class rate of one value", {"-cr", "0.3"}, sampling::ClassRateText},
      {"class rate of one value and a separator", {"-cr", "0.3;"}, sampling::ClassRateText},
      {"single number of two values", {"-sn", "100;200"}, sampling::SingleNumberText},
      {"class number of one value", {"-cn", "100"}, sampling::ClassNumberText},
    };
    return usages;
  }

  class RandomSamplingUsage : public RandomSampling, public ::testing::WithParamInterface<std::size_t>
  {
  };

  // The parameter is an index into Usages(), from 0 up to but excluding its size; a new entry
  // becomes a test without further changes.
  INSTANTIATE_TEST_SUITE_P(Messages, RandomSamplingUsage, ::testing::Range<std::size_t>(0, Usages().size()),
                           [](const ::testing::TestParamInfo<std::size_t> &info) { return vexotest::ParameterName(Usages().at(info.param).name); });

  TEST_P(RandomSamplingUsage, ShowsTheMessageAndTheHelpTextAndWritesNothing)
  {
    const Usage &usage = Usages().at(GetParam());
    // The input is valid, so only the sampling option can make the run fail.
    WriteInput({1});
    Arguments arguments = {"-i", "in/image.nrrd", "-o", "out/sampled.nrrd"};
    arguments.insert(arguments.end(), usage.option.begin(), usage.option.end());
    const auto run = Run(RANDOM_SAMPLING_PROGRAM, arguments);
    EXPECT_EQ(1, run.exitCode);
    // Set up by the same function as the program's parser, so the expected help text follows any
    // change to the options.
    vexoCommandLineParser parser;
    sampling::SetUpSamplingParser(parser);
    EXPECT_EQ(std::string(usage.message) + "\n\n" + parser.helpText(), run.out);
    EXPECT_EQ(std::string("Error: ") + usage.message + "\n", run.err);
    EXPECT_TRUE(Snapshot(Path("out")).empty());
  }
} // namespace
