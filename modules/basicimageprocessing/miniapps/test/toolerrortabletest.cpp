// The error table of the ten tools: each case runs a built program on files written here and checks
// the exit code, a fragment of its message and that the output folder is as it was.

#include "tooltesthelpers.h"
#include "vexosmallfilesystem.h"
#include "vexotestparametername.h"

#include <fstream>

using namespace tooltest;

namespace
{
  using Arguments = std::vector<std::string>;

  // One row of the tool table. The tests derive their failing runs from its arguments by changing
  // one option at a time, so these have to work as they stand. The title has to be the first of
  // the texts, because the help test expects that entry at the very start of the output.
  struct Tool
  {
    const char *name;
    const char *program;
    Arguments arguments;              // a run that succeeds; inputs "in/u8.nrrd" and "in/mask.nrrd", output under "out/r"
    std::vector<const char *> texts;  // title, labels and help texts its help shows
    // True where "-o" names the output file itself. The wavelet and the pyramid take it as a
    // prefix and add a number and the "-e" extension, so "out/r" leads to "out/r0.nrrd".
    bool singleFile;
  };

  // The table is a local static: the first call builds it and it lives until the program ends, so
  // references into it stay valid for the tests. A new tool needs a row here and a larger upper
  // bound in INSTANTIATE_TEST_SUITE_P.
  const std::vector<Tool> &Tools()
  {
    static const std::vector<Tool> tools = {
      {"single image",
       TOOL_VexoSingleImageArithmetic,
       {"-i", "in/u8.nrrd", "-o", "out/r.nrrd", "-sqrt"},
       {"File Converter", "Category: Basic Image Processing", "Contributor: QUO", "--help, -h", "Help: Show this help text", "--input, -i",
        "Input file: Input File", "Output file: Output file", "--as-double, -double", "Result as double: Result as double image type",
        "--tan, -tan", "Calculate tan operation", "Calculate atan operation", "Calculate cos operation", "Calculate acos operation",
        "Calculate sin operation", "Calculate asin operation", "Calculate square operation", "--sqrt, -sqrt", "Calculate abs operation",
        "Calculate exp operation", "--expneg, -expneg", "Calculate log10 operation"},
       true},
      {"image and value",
       TOOL_VexoImageAndValueArithmetic,
       {"-i", "in/u8.nrrd", "-v", "2", "-o", "out/r.nrrd", "-add"},
       {"File Converter", "--image, -i", "Input file: Input File", "--value, -v", "Input Value: Input Value", "Output file: Output file",
        "Result as double image type", "--image-right, -right", "Image right (for example Value - Image)", "--add, -add",
        "Add Left Image and Right Image", "--subtract, -sub", "Subtract right image from left image", "--multiply, -multi",
        "Multiply Left Image and Right Image", "--divide, -div", "Divide Left Image by Right Image"},
       true},
      {"two images",
       TOOL_VexoTwoImageArithmetic,
       {"-i1", "in/u8.nrrd", "-i2", "in/u8.nrrd", "-o", "out/r.nrrd", "-add"},
       {"File Converter", "--input-left, -i1", "--input-right, -i2", "Input file: Input File", "Output file: Output file",
        "Result as double: Result as double image type", "Add Left Image and Right Image", "Subtract right image from left image",
        "Multiply Left Image and Right Image", "Divide Left Image by Right Image"},
       true},
      {"wavelet",
       TOOL_VexoForwardWavelet,
       {"-i", "in/u8.nrrd", "-o", "out/r", "-e", ".nrrd", "-levels", "1", "-bands", "1", "-w", "0", "-border", "0"},
       {"Multi-Resolution Pyramid", "--image, -i", "Input image: Input Image", "Output file: Output Mask", "--output-extension, -e",
        "--number-of-levels, -levels", "--number-of-bands, -bands", "Numbers of pyramid levels: Number of pyramid levels", "--wavelet, -w",
        "0: Shannon, 1: Simocelli, 2: Vow, 3: Held: 0: Shannon, 1: Simocelli, 2: Vow, 3: Held", "--border-condition, -border",
        "0: Constant, 1: Periodic, 2: Zero Flux Neumann: 0: Constant, 1: Periodic, 2: Zero Flux Neumann"},
       false},
      {"pyramid",
       TOOL_VexoMultiResolutionPyramid,
       {"-i", "in/u8.nrrd", "-o", "out/r", "-e", ".nrrd", "-levels", "2"},
       {"Multi-Resolution Pyramid", "Input image: Input Image", "Output file: Output Mask", "--output-extension, -e",
        "--number-of-levels, -levels", "Numbers of pyramid levels: Number of pyramid levels", "--as-double, -double",
        "Result Image as Type Double: Result Image as Type Double"},
       false},
      {"Laplacian of Gaussian",
       TOOL_VexoLaplacianOfGaussian,
       {"-i", "in/u8.nrrd", "-o", "out/r.nrrd", "-s", "1"},
       {"Laplacian of Gaussian", "Input image: Input Image", "Output file: Output Mask", "--sigma, -s", "Sigma for Gaussian: Sigma for Gaussian",
        "Result Image as Type Double: Result Image as Type Double"},
       true},
      {"range masking",
       TOOL_VexoMaskRangeBasedFiltering,
       {"-i", "in/u8.nrrd", "-m", "in/mask.nrrd", "-o", "out/r.nrrd", "-lL", "3"},
       {"Mask  Outlier filtering", "Input image: Input Image", "--mask, -m", "Input mask: Input Mask", "Output file: Output Mask",
        "--lower-limit, -lL", "Lower Limit: Lower Limit", "--upper-limit, -ul", "Upper Limit: Upper Limit"},
       true},
      {"outlier masking",
       TOOL_VexoMaskOutlierFiltering,
       {"-i", "in/u8.nrrd", "-m", "in/mask.nrrd", "-o", "out/r.nrrd"},
       {"Mask  Outlier filtering", "Input image: Input Image", "--mask, -m", "Input mask: Input Mask", "Output file: Output Mask"},
       true},
      {"image resampling",
       TOOL_VexoResampleImage,
       {"-i", "in/u8.nrrd", "-o", "out/r.nrrd", "-x", "2", "-y", "2", "-z", "2"},
       {"Mask  Outlier filtering", "Input image: Input Image", "Output file: Output Mask", "--spacing-x, -x",
        "Spacing in x direction: Spacing in x direction", "Spacing in y direction", "Spacing in z direction", "--mapping-type, -mapping",
        "0: Origin aligned, 1: Center aligned, 2: Same size: 0: Origin aligned, 1: Center aligned, 2: Same size",
        "--interpolator-type, -interpolator",
        "0: Linear, 1: BSpline 3, 2: Nearest Neighbour, 3: WSinc Hamming, 4: WSinc Welch: 0: Linear, 1: BSpline 3, 2: Nearest Neighbour, 3: "
        "WSinc Hamming, 4: WSinc Welch",
        "Result Image as Type Double: Result Image as Type Double", "--round, -round", "Round output: round output"},
       true},
      {"mask resampling",
       TOOL_VexoResampleMask,
       {"-i", "in/mask.nrrd", "-o", "out/r.nrrd", "-x", "2", "-y", "2", "-z", "2"},
       {"Mask  Outlier filtering", "Input image: Input Image", "Output file: Output Mask", "Spacing in x direction", "Spacing in y direction",
        "Spacing in z direction", "0: Origin aligned, 1: Center aligned, 2: Same size",
        "0: Linear, 1: BSpline 3, 2: Nearest Neighbour, 3: WSinc Hamming, 4: WSinc Welch"},
       true},
    };
    return tools;
  }

  /** The arguments with the value after `flag` replaced. */
  Arguments With(Arguments arguments, const std::string &flag, const std::string &value)
  {
    // The list came in by value, so the edit leaves the caller's list, often a row of the shared
    // table, as it was. An absent flag is appended together with its value.
    const auto at = std::find(arguments.begin(), arguments.end(), flag);
    if (at == arguments.end() || at + 1 == arguments.end())
      arguments.insert(arguments.end(), {flag, value});
    else
      *(at + 1) = value;
    return arguments;
  }

  // Appends the options without looking for earlier ones of the same name, so callers start from a
  // list that lacks them; With is the helper that replaces a value.
  Arguments Plus(Arguments arguments, const Arguments &more)
  {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
  }

  /** The arguments without `flag` and its value. */
  Arguments Without(Arguments arguments, const std::string &flag)
  {
    // The flag has to be followed by its value, as the erase removes two entries. An absent flag
    // leaves the list unchanged.
    const auto at = std::find(arguments.begin(), arguments.end(), flag);
    if (at != arguments.end())
      arguments.erase(at, at + 2);
    return arguments;
  }

  /** Every path argument "in/<from>" replaced by "in/<to>". */
  Arguments Replacing(Arguments arguments, const std::string &from, const std::string &to)
  {
    // Whole entries are compared, not parts of them. Both inputs of the two-image tool change in
    // one call, and replacing "mask.nrrd" does not touch an entry "in/bigmask.nrrd".
    std::replace(arguments.begin(), arguments.end(), "in/" + from, "in/" + to);
    return arguments;
  }

  // One line of text for the failure messages, so that a failed check in a loop or a helper shows
  // which command line it belongs to.
  std::string Joined(const Arguments &arguments)
  {
    std::string text;
    for (const std::string &argument : arguments)
      text += argument + " ";
    return text;
  }

  // Fixture with the small inputs that the table's arguments name, and with the one check that the
  // failing runs share.
  class ToolErrors : public ToolTest
  {
  protected:
    void SetUp() override
    {
      ToolTest::SetUp();
      WriteCube<unsigned char>(In("u8.nrrd"), 8);
      // 8 x 8 x 8 = 512 voxels of label 1, on the same grid as the cube, which the two masking
      // tools demand of their inputs.
      WriteImage<unsigned char>(In("mask.nrrd"), {8, 8, 8}, std::vector<unsigned char>(512, 1));
      // The name ends in an image extension but the content is plain text, so it is the content
      // that makes loading fail.
      std::ofstream(In("text.nrrd")) << "plain text, no image";
    }

    /** Runs and checks the exit code, that `fragment` is on standard error and that nothing in
     *  "out/" changed. */
    void ExpectFailure(const char *program, const Arguments &arguments, const std::string &fragment) const
    {
      // Has to be taken before the run. A partial result or a temporary file that the program
      // leaves behind then shows up as a difference in the last check.
      const auto before = Snapshot(m_Root / "out");
      const vexotest::ProgramRun run = Run(program, arguments);
      // Exactly 1 is asked for, not just any nonzero code, so a program that ends in another way
      // does not pass as a reported error.
      EXPECT_EQ(1, run.exitCode) << Joined(arguments) << run.err;
      EXPECT_NE(std::string::npos, run.err.find(fragment)) << Joined(arguments) << "\nexpected: " << fragment << "\nstderr: " << run.err;
      EXPECT_EQ(before, Snapshot(m_Root / "out")) << Joined(arguments);
    }
  };
} // namespace

/** The cases every tool shares, one test per tool. */
class EveryTool : public ToolErrors, public ::testing::WithParamInterface<std::size_t>
{
protected:
  // The parameter is an index into the table; at() throws if the range of the suite runs past the
  // last row.
  const Tool &tool() const { return Tools().at(GetParam()); }
};

// The range is half open: 0 to 9, one index for each of the ten rows. It does not follow the size
// of the table, so a row added without raising the 10 would go untested.
INSTANTIATE_TEST_SUITE_P(Tools, EveryTool, ::testing::Range<std::size_t>(0, 10), [](const ::testing::TestParamInfo<std::size_t> &info) {
  // GoogleTest wants unique test names made of letters, digits and underscores, while the rows are
  // named with spaces, so the name goes through ParameterName first.
  return vexotest::ParameterName(Tools().at(info.param).name);
});

TEST_P(EveryTool, HelpWithOtherOptionsPrintsTheTextsAndReadsNothing)
{
  // The input does not exist: a help request reads nothing.
  const vexotest::ProgramRun run = Run(tool().program, {"-o", "out/x.nrrd", "-i", "in/missing.nrrd", "-h"});
  EXPECT_EQ(0, run.exitCode);
  // Position 0 means that nothing is printed ahead of the title; the loop below accepts the other
  // texts at any position.
  EXPECT_EQ(0u, run.out.find(tool().texts.front())) << run.out;
  for (const char *text : tool().texts)
    EXPECT_NE(std::string::npos, run.out.find(text)) << text << "\n" << run.out;
  EXPECT_EQ("", run.err);
  // A bare "--help" has to print the same text, so neither the other options nor the short form of
  // the switch changes it.
  EXPECT_EQ(run.out, Run(tool().program, {"--help"}).out);
  EXPECT_TRUE(Snapshot(m_Root / "out").empty());
}

// First proves that the row's arguments succeed, then breaks one thing at a time. Without that
// first run, a failure further down could come from a mistake in the row and not from the change
// under test.
TEST_P(EveryTool, RunsAndFailsOnAMissingOptionOrAnInputThatIsNoImage)
{
  const vexotest::ProgramRun run = Run(tool().program, tool().arguments);
  EXPECT_EQ(0, run.exitCode) << run.err;
  EXPECT_EQ("", run.err);
  // Clears away the results of the good run. If they stayed, a failing run that wrote the same
  // file again with the same content would leave the snapshot equal and go unnoticed.
  fs::remove_all(m_Root / "out");
  fs::create_directories(m_Root / "out");

  ExpectFailure(tool().program, Without(tool().arguments, "-o"), "Missing required option: --output");
  for (const char *input : {"u8.nrrd", "mask.nrrd"})
  {
    // Tools differ in the inputs they take: the mask resampling has no "in/u8.nrrd", for example.
    // Without this test the replacement would change nothing there, the run would succeed and
    // ExpectFailure would report it.
    if (std::count(tool().arguments.begin(), tool().arguments.end(), std::string("in/") + input))
      ExpectFailure(tool().program, Replacing(tool().arguments, input, "text.nrrd"), "text.nrrd");
  }
}

TEST_P(EveryTool, AnUnwritableOutputFailsTheRun)
{
  // The device can be named only where "-o" is the whole file name. As a prefix, "/dev/full" would
  // get a number and an extension and would no longer be the device.
  if (tool().singleFile)
  {
    // On Linux this device can be opened for writing, but writes to it fail as on a full disk.
    // That exercises an error during the write and not while opening.
    ExpectFailure(tool().program, With(tool().arguments, "-o", "/dev/full"), "/dev/full");
    // The failed run must not have removed the device or put a regular file in its place while
    // cleaning up or renaming.
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    // The folder does not exist. The run has to report it and not create it, which the snapshot
    // inside ExpectFailure would reveal.
    ExpectFailure(tool().program, With(tool().arguments, "-o", "out/nofolder/r.nrrd"), "out/nofolder");
  }
  else
  {
    ExpectFailure(tool().program, With(tool().arguments, "-o", "out/nofolder/r"), "out/nofolder");
  }
}

// Runs the tool on small inputs, then on large ones with the same output names, on a disk that
// holds the first results but not the second. The second run has to fail and leave the first
// results as they are.
TEST_P(EveryTool, AFullDiskKeepsTheEarlierOutputs)
{
  // 96 * 1024 = 98,304 bytes. A 40^3 result has 64,000 voxels, so even two bytes per voxel come to
  // 128,000 and do not fit, while 512 voxels of eight bytes take 4,096.
  vexotest::SmallFileSystem disk(m_Root / "out" / "disk", 96 * 1024);
  // Where the file system cannot be mounted, the test is skipped with the reason and not counted
  // as failed.
  if (!disk.Mounted())
    GTEST_SKIP() << disk.Reason();
  // Results of a 40^3 float image take at least 128 kB, those of the 8^3 inputs a few kB.
  std::vector<float> values(40 * 40 * 40);
  for (std::size_t i = 0; i < values.size(); ++i)
    values[i] = static_cast<float>(i % 89);
  WriteImage<float>(In("big.nrrd"), {40, 40, 40}, values);
  WriteImage<unsigned char>(In("bigmask.nrrd"), {40, 40, 40}, std::vector<unsigned char>(values.size(), 1));
  // A ".nii" file stores its voxels uncompressed, so its size follows from the voxel count and the
  // estimate above holds.
  const std::string output = (disk.Path() / (tool().singleFile ? "r.nii" : "r")).string();
  Arguments arguments = With(tool().arguments, "-o", output);
  if (!tool().singleFile)
    arguments = With(arguments, "-e", ".nii");
  // The table's spacing of 2 would shrink 40^3 to 20^3 = 8,000 voxels, at most 64,000 bytes even
  // as double, and the large run would fit on the disk. A spacing of 1 keeps all 64,000 voxels.
  if (std::count(arguments.begin(), arguments.end(), "-x"))
    arguments = With(With(With(arguments, "-x", "1"), "-y", "1"), "-z", "1");
  const vexotest::ProgramRun earlier = Run(tool().program, arguments);
  ASSERT_EQ(0, earlier.exitCode) << earlier.err;
  const auto files = Snapshot(disk.Path());
  // With nothing written by the first run, the comparison at the end would hold without proving
  // anything.
  ASSERT_FALSE(files.empty());
  // The replaced inputs are the one change from the earlier run; the output names are the same, so
  // this run aims at the very files that have to survive.
  ExpectFailure(tool().program, Replacing(Replacing(arguments, "u8.nrrd", "big.nrrd"), "mask.nrrd", "bigmask.nrrd"), disk.Path().string());
  EXPECT_EQ(files, Snapshot(disk.Path()));
}

// This program has no row in the tool table, so the help check is repeated here with its own title
// and texts.
TEST_F(ToolErrors, VoxelFeaturesAnswersHelpThroughTheSameFrame)
{
  // The input does not exist: a help request reads nothing and writes nothing.
  const vexotest::ProgramRun features = Run(TOOL_VexoCLVoxelFeatures, {"-o", "out/x", "-i", "in/missing.nrrd", "-h"});
  EXPECT_EQ(0, features.exitCode);
  EXPECT_EQ(0u, features.out.find("Global Image Feature calculator")) << features.out;
  for (const char *text : {"Category: Classification Tools", "--image, -i", "Input Image"})
    EXPECT_NE(std::string::npos, features.out.find(text)) << text;
  EXPECT_EQ("", features.err);
  EXPECT_EQ(features.out, Run(TOOL_VexoCLVoxelFeatures, {"--help"}).out);
  EXPECT_TRUE(Snapshot(m_Root / "out").empty());
}

TEST_F(ToolErrors, ArithmeticCases)
{
  // Four axes of 2 make 16 voxels. The fourth axis is what the loader has to refuse, as the
  // expected text says.
  WriteImage<float>(In("series.nrrd"), {2, 2, 2, 2}, std::vector<float>(16, 4.0f));
  WriteCube<unsigned char>(In("small.nrrd"), 4);
  WriteCube<unsigned char>(In("slice.nrrd"), 8, 2);
  // Same size as the left image but shifted by half a voxel along x, so the size check has nothing
  // to object to and the comparison of positions has to catch it.
  WriteCube<unsigned char>(In("moved.nrrd"), 8, 3, {0.5, 0, 0});
  ExpectFailure(TOOL_VexoSingleImageArithmetic, {"-i", "in/series.nrrd", "-o", "out/r.nrrd", "-sqrt"}, "Dimension 4 is not in (2)(3)");
  ExpectFailure(TOOL_VexoImageAndValueArithmetic, {"-i", "in/u8.nrrd", "-v", "abc", "-o", "out/r.nrrd", "-add"}, "abc");
  // Leaves out "-i2", which the cases below add, so the right image is the one thing that differs
  // between them.
  const Arguments twoImages = {"-i1", "in/u8.nrrd", "-o", "out/r.nrrd", "-add"};
  ExpectFailure(TOOL_VexoTwoImageArithmetic, Plus(twoImages, {"-i2", "in/small.nrrd"}), "outside the largest possible region");
  ExpectFailure(TOOL_VexoTwoImageArithmetic, Plus(twoImages, {"-i2", "in/slice.nrrd"}), "Image have different dimensions");
  ExpectFailure(TOOL_VexoTwoImageArithmetic, Plus(twoImages, {"-i2", "in/moved.nrrd"}), "Inputs do not occupy the same physical space");
  // Without an operation the right file is loaded all the same and must hold an image.
  ExpectFailure(TOOL_VexoTwoImageArithmetic, {"-i1", "in/u8.nrrd", "-i2", "in/text.nrrd", "-o", "out/r.nrrd"}, "text.nrrd");
}

TEST_F(ToolErrors, WaveletAndPyramidCountsAndExtensions)
{
  // Levels and bands are missing on purpose: the cases add them with Plus, which keeps each pair
  // of counts visible next to the message it leads to.
  const Arguments wavelet = {"-i", "in/u8.nrrd", "-o", "out/r", "-e", ".nrrd", "-w", "0", "-border", "0"};
  const char *const program = TOOL_VexoForwardWavelet;
  // A negative count has to be refused as such. Converted to an unsigned type without a check, -1
  // would turn into a huge number of levels.
  ExpectFailure(program, Plus(wavelet, {"-levels", "-1", "-bands", "1"}), "Invalid value \"-1\" for \"number-of-levels\": a count cannot be negative");
  ExpectFailure(program, Plus(wavelet, {"-levels", "1", "-bands", "-2"}), "Invalid value \"-2\" for \"number-of-bands\"");
  ExpectFailure(program, Plus(wavelet, {"-levels", "1", "-bands", "0"}), "HighPassSubands must be greater than zero.");
  ExpectFailure(program, Plus(wavelet, {"-levels", "0", "-bands", "1"}), "Levels must be greater than zero.");
  // Levels count from 0 and halve the grid: sides of 8, 4, 2 and 1. The fourth level, number 3,
  // would have to work on a single voxel, and the run fails there.
  ExpectFailure(program, Plus(wavelet, {"-levels", "4", "-bands", "1"}), "Failure at level: 3 in forward wavelet");
  // The extension needs its dot: "nrrd" is refused although ".nrrd" works.
  ExpectFailure(program, With(Plus(wavelet, {"-levels", "1", "-bands", "1"}), "-e", "nrrd"), "Cannot write images with the extension \"nrrd\"");
  // Counts whose images could never be held fail before a file is staged for each of them.
  ExpectFailure(program, Plus(wavelet, {"-levels", "1", "-bands", "2147483647"}), "more than the memory of the machine");
  // 2147483647 is the largest 32-bit int, so it passes both the parsing and the test for negative
  // counts, and the memory estimate is what has to stop it.
  ExpectFailure(program, Plus(wavelet, {"-levels", "2147483647", "-bands", "1"}), "more than the memory of the machine");

  const Arguments pyramid = {"-i", "in/u8.nrrd", "-o", "out/r", "-e", ".nrrd"};
  ExpectFailure(TOOL_VexoMultiResolutionPyramid, Plus(pyramid, {"-levels", "-1"}), "Invalid value \"-1\" for \"number-of-levels\"");
  // One more than the limit. The last of 32 levels shrinks by 2^31; a 33rd would need 2^32.
  ExpectFailure(TOOL_VexoMultiResolutionPyramid, Plus(pyramid, {"-levels", "33"}), "MultiResolution: at most 32 levels, asked for 33");
  ExpectFailure(TOOL_VexoMultiResolutionPyramid, With(Plus(pyramid, {"-levels", "2"}), "-e", ".xyz"), "Cannot write images with the extension \".xyz\"");
}

TEST_F(ToolErrors, LaplacianOfGaussianSigmaAndSize)
{
  // 8 * 8 * 3 = 192 voxels. The message counts directions from 0, so direction 2 is the z axis
  // with its 3 voxels, one short of the 4 that the filter needs.
  WriteImage<unsigned char>(In("thin.nrrd"), {8, 8, 3}, std::vector<unsigned char>(192, 5));
  const Arguments arguments = {"-i", "in/u8.nrrd", "-o", "out/r.nrrd"};
  ExpectFailure(TOOL_VexoLaplacianOfGaussian, Plus(arguments, {"-s", "0"}), "Sigma must be greater than zero.");
  ExpectFailure(TOOL_VexoLaplacianOfGaussian, Plus(arguments, {"-s", "-1"}), "Sigma must be greater than zero.");
  // NaN compares false with any number, so a test such as "sigma <= 0" lets it through. It has its
  // own message, which differs from the one for 0 and -1.
  ExpectFailure(TOOL_VexoLaplacianOfGaussian, Plus(arguments, {"-s", "nan"}), "Invalid value \"nan\" for \"sigma\": not a finite number");
  ExpectFailure(TOOL_VexoLaplacianOfGaussian, {"-i", "in/thin.nrrd", "-o", "out/r.nrrd", "-s", "1"},
                "The number of pixels along direction 2 is less than 4");
}

TEST_F(ToolErrors, MaskCleaningInputs)
{
  WriteImage<unsigned char>(In("smallmask.nrrd"), {8, 8, 4}, std::vector<unsigned char>(256, 1));
  // Same 8 x 8 x 8 size as the image, but with its origin moved by 2 along z. It passes the size
  // check that stops the smaller mask and has to fail on its position.
  WriteImage<unsigned char>(In("movedmask.nrrd"), {8, 8, 8}, std::vector<unsigned char>(512, 1), {0, 0, 2});
  for (const char *program : {TOOL_VexoMaskRangeBasedFiltering, TOOL_VexoMaskOutlierFiltering})
  {
    SCOPED_TRACE(program);
    Arguments arguments = {"-i", "in/u8.nrrd", "-o", "out/r.nrrd"};
    // The conversion to std::string makes this compare text and not two addresses. The range tool
    // needs at least one limit to run; without it, the cases below would meet the error for a
    // missing limit.
    if (program == std::string(TOOL_VexoMaskRangeBasedFiltering))
      arguments = Plus(arguments, {"-ul", "50"});
    ExpectFailure(program, Plus(arguments, {"-m", "in/text.nrrd"}), "text.nrrd");
    // The image fails to load; the mask, which does not exist either, is never read.
    const vexotest::ProgramRun badImage = Run(program, Plus(With(arguments, "-i", "in/text.nrrd"), {"-m", "in/missing.nrrd"}));
    // Checked by hand because ExpectFailure can only look for a text that is present, while here
    // the name of the mask also has to be absent.
    EXPECT_EQ(1, badImage.exitCode);
    EXPECT_NE(std::string::npos, badImage.err.find("text.nrrd")) << badImage.err;
    EXPECT_EQ(std::string::npos, badImage.err.find("missing.nrrd")) << badImage.err;
    ExpectFailure(program, Plus(arguments, {"-m", "in/smallmask.nrrd"}), "mask size 8x8x4, image size 8x8x8");
    ExpectFailure(program, Plus(arguments, {"-m", "in/movedmask.nrrd"}), "Inputs do not occupy the same physical space");
  }
  // Neither limit: the text is the level-0 record and the error line.
  const Arguments noLimit = {"-i", "in/u8.nrrd", "-m", "in/mask.nrrd", "-o", "out/r.nrrd"};
  ExpectFailure(TOOL_VexoMaskRangeBasedFiltering, noLimit, "Error: No limit specified. Specify either lower or upper limit");
  EXPECT_EQ("No limit specified. Specify either lower or upper limit\n", Run(TOOL_VexoMaskRangeBasedFiltering, noLimit).out);
}

TEST_F(ToolErrors, ResamplingValues)
{
  // The mask resampling has neither "as-double" nor "round".
  const std::string maskHelp = Run(TOOL_VexoResampleMask, {"-h"}).out;
  EXPECT_EQ(std::string::npos, maskHelp.find("--round"));
  EXPECT_EQ(std::string::npos, maskHelp.find("--as-double"));
  // 8 * 8 * 2 = 128 voxels, so the z axis is the one with two voxels.
  WriteImage<float>(In("flat.nrrd"), {8, 8, 2}, std::vector<float>(128, 1.0f));
  // Both tools read the same options and have to give the same messages; even the mask tool
  // reports an oversized grid with the prefix "ResampleImage:".
  for (const char *program : {TOOL_VexoResampleImage, TOOL_VexoResampleMask})
  {
    SCOPED_TRACE(program);
    const Arguments arguments = {"-i", "in/mask.nrrd", "-o", "out/r.nrrd", "-x", "2", "-y", "2", "-z", "2"};
    ExpectFailure(program, With(arguments, "-x", "abc"), "abc");
    // The option takes an integer. 1.5 has to be refused as a whole and not cut down to 1, which
    // would silently select another mapping.
    ExpectFailure(program, Plus(arguments, {"-mapping", "1.5"}), "1.5");
    // Positive and still representable as a float, so it does not count as "keep this axis". Eight
    // voxels at that spacing would ask for about 8e30 new ones along x.
    ExpectFailure(program, With(arguments, "-x", "1e-30"), "ResampleImage: the new grid does not fit in memory");
    // The B-spline reads past an axis of two voxels.
    ExpectFailure(program, Plus(Replacing(arguments, "mask.nrrd", "flat.nrrd"), {"-interpolator", "1"}),
                  "B-spline interpolation needs 1 or at least 3 voxels along an axis, not 2");
  }
}
