// What the ten tools write, worked out by hand on images of a few voxels: one table per family.

#include "tooltesthelpers.h"

#include <cmath>
#include <set>

using namespace tooltest;

namespace
{
  using Arguments = std::vector<std::string>;
  using C = itk::IOComponentEnum;

  // One case of a table: the arguments without the output option, then the pixel type and the
  // voxel values that the written file has to hold.
  struct Expected
  {
    Arguments arguments;
    C component;
    std::vector<double> values;
  };

  // Text of a command line for the failure messages. The function of the same name in the error
  // table test does not clash with it, as both sit in unnamed namespaces.
  std::string Joined(const Arguments &arguments)
  {
    std::string text;
    for (const std::string &argument : arguments)
      text += argument + " ";
    return text;
  }

  class ToolResults : public ToolTest
  {
  protected:
    /** Runs each case with "-o out/r.nrrd" added and compares the file's pixel type and values. */
    void ExpectResults(const char *program, const std::vector<Expected> &cases) const
    {
      for (const Expected &c : cases)
      {
        Arguments arguments = c.arguments;
        // The cases of a table write to the same file one after the other, so the result has to be
        // read before the next run starts.
        arguments.insert(arguments.end(), {"-o", "out/r.nrrd"});
        const vexotest::ProgramRun run = Run(program, arguments);
        // An assertion and not an expectation: after a failed run the file of the previous case
        // could still be there and would be compared instead. It leaves this helper but not the
        // test that called it.
        ASSERT_EQ(0, run.exitCode) << Joined(arguments) << run.err;
        const ImageFile file = ReadImage(Out("r.nrrd"));
        EXPECT_EQ(c.component, file.component) << Joined(arguments);
        // Has to stop here on a mismatch, since the loop below uses one index for both lists.
        ASSERT_EQ(c.values.size(), file.values.size()) << Joined(arguments);
        for (std::size_t i = 0; i < c.values.size(); ++i)
          EXPECT_NEAR(c.values[i], file.values[i], 1e-6) << Joined(arguments) << " voxel " << i;
      }
    }
  };
} // namespace

TEST_F(ToolResults, SingleImage)
{
  // A negative value tells the two orders apart: squaring first gives 16 and then 4, while the
  // root of -4 is not a real number.
  WriteImage<int>(In("minus4.nrrd"), {1, 1}, {-4});
  WriteImage<int>(In("onetwo.nrrd"), {2, 1}, {1, 2});
  const std::string minus4 = In("minus4.nrrd").string();
  const std::string onetwo = In("onetwo.nrrd").string();
  ExpectResults(TOOL_VexoSingleImageArithmetic,
                {
                  // Square comes first whatever the order: sqrt(16), not sqrt(-4) squared.
                  {{"-i", minus4, "-sqrt", "-square"}, C::INT, {4}},
                  {{"-i", minus4, "-square", "-sqrt"}, C::INT, {4}},
                  // In int every step is truncated: sin 1 = 0.84, sin 2 = 0.91.
                  {{"-i", onetwo, "-sin"}, C::INT, {0, 0}},
                  {{"-i", onetwo, "-sin", "-double"}, C::DOUBLE, {0.8414709848, 0.9092974268}},
                  // sin 0.84 = 0.745 after the double chain.
                  {{"-i", onetwo, "-sin", "-asin", "-double"}, C::DOUBLE, {1, std::asin(std::sin(2.0))}},
                });
  const vexotest::ProgramRun run = Run(TOOL_VexoSingleImageArithmetic, {"-i", onetwo, "-o", "out/r.nrrd", "-square", "-sqrt"});
  // The whole output is compared, so the log shows both the order of the steps and that no other
  // step ran.
  EXPECT_EQ("Output image as double: 0\n Start Doing Operation: SQUARE()\n Start Doing Operation: SQRT()\n", run.out);

  // No switch, or "-double" alone: a copy in the input's pixel type, in the format of the output's name.
  for (const Arguments &extra : {Arguments{}, Arguments{"-double"}})
  {
    Arguments arguments = {"-i", onetwo, "-o", "out/copy.nii.gz"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    ASSERT_EQ(0, Run(TOOL_VexoSingleImageArithmetic, arguments).exitCode);
    const ImageFile copy = ReadImage(Out("copy.nii.gz"));
    // Holds for "-double" as well: the conversion belongs to the operations, and without one the
    // loaded image is saved as it came.
    EXPECT_EQ(C::INT, copy.component);
    EXPECT_EQ((std::vector<double>{1, 2}), copy.values);
  }
}

TEST_F(ToolResults, ImageAndValue)
{
  WriteImage<unsigned char>(In("ten.nrrd"), {1, 1}, {10});
  WriteImage<int>(In("twofour.nrrd"), {2, 1}, {2, 4});
  WriteImage<double>(In("zero.nrrd"), {1, 1}, {0});
  const std::string ten = In("ten.nrrd").string();
  const std::string twofour = In("twofour.nrrd").string();
  ExpectResults(TOOL_VexoImageAndValueArithmetic,
                {
                  // (10 + 3) - 3
                  {{"-i", ten, "-v", "3", "-add", "-sub"}, C::UCHAR, {10}},
                  // 3 - (3 + 10) = -10, below unsigned char: 0
                  {{"-i", ten, "-v", "3", "-add", "-sub", "-right"}, C::UCHAR, {0}},
                  {{"-i", ten, "-v", "3", "-add", "-sub", "-right", "-double"}, C::DOUBLE, {-10}},
                  // 1 / 2 and 1 / 4, truncated in int
                  {{"-i", twofour, "-v", "1", "-div", "-right"}, C::INT, {0, 0}},
                  {{"-i", twofour, "-v", "1", "-div", "-right", "-double"}, C::DOUBLE, {0.5, 0.25}},
                });
  // The value passes through single precision: the float nearest 0.1.
  ASSERT_EQ(0, Run(TOOL_VexoImageAndValueArithmetic, {"-i", In("zero.nrrd").string(), "-v", "0.1", "-add", "-double", "-o", "out/r.nrrd"}).exitCode);
  // Compared exactly, because the float nearest 0.1 differs from the double 0.1 by about 1.5e-9,
  // which the 1e-6 tolerance of ExpectResults would not notice.
  EXPECT_EQ(0.10000000149011612, ReadImage(Out("r.nrrd")).values.at(0));
  const vexotest::ProgramRun run = Run(TOOL_VexoImageAndValueArithmetic, {"-i", ten, "-v", "1", "-o", "out/r.nrrd", "-div", "-add", "-double"});
  // The switches were given as "-div -add", yet the log has ADD first: the order is that of the
  // tool and not of the command line.
  EXPECT_EQ("Output image as double: 1\n Start Doing Operation: ADD()\n Start Doing Operation: DIV()\n", run.out);
}

TEST_F(ToolResults, TwoImages)
{
  // The two pixel types differ on purpose. The results below are unsigned char, like the left
  // image, unless "-double" is given, so the 100.5 takes part in the sum but its fraction is lost
  // in the result.
  WriteImage<unsigned char>(In("left.nrrd"), {1, 1}, {200});
  WriteImage<float>(In("right.nrrd"), {1, 1}, {100.5f});
  const Arguments images = {"-i1", In("left.nrrd").string(), "-i2", In("right.nrrd").string()};
  // Works on a copy of the input arguments, so the switches of one case do not leak into the next.
  auto with = [&](const Arguments &switches) {
    Arguments arguments = images;
    arguments.insert(arguments.end(), switches.begin(), switches.end());
    return arguments;
  };
  ExpectResults(TOOL_VexoTwoImageArithmetic,
                {
                  // 300.5 in unsigned char: its largest value
                  {with({"-add"}), C::UCHAR, {255}},
                  // 255 - 100.5 = 154.5, truncated
                  {with({"-add", "-sub"}), C::UCHAR, {154}},
                  {with({"-add", "-sub", "-double"}), C::DOUBLE, {200}},
                  // No operation: a copy of the left image.
                  {with({}), C::UCHAR, {200}},
                });
}

// Checks the numbering, sizes and log of one run first, then compares further runs with its files.
// Those runs use other prefixes, so the reference files stay in place.
TEST_F(ToolResults, WaveletFilesInOrder)
{
  WriteCube<float>(In("cube.nrrd"), 16);
  // Two levels of three bands and one low-pass image make 2 * 3 + 1 = 7 files, numbered 0 to 6.
  const Arguments arguments = {"-i", In("cube.nrrd").string(), "-e", ".nrrd", "-levels", "2", "-bands", "3"};
  auto run = [&](const std::string &prefix, const Arguments &choice) {
    Arguments all = arguments;
    all.insert(all.end(), {"-o", "out/" + prefix});
    all.insert(all.end(), choice.begin(), choice.end());
    return Run(TOOL_VexoForwardWavelet, all);
  };
  const vexotest::ProgramRun shannon = run("out", {"-w", "0", "-border", "0"});
  ASSERT_EQ(0, shannon.exitCode) << shannon.err;
  std::string log;
  for (int k = 0; k <= 6; ++k)
    log += "Saving to out/out" + std::to_string(k) + ".nrrd\n";
  EXPECT_EQ(log, shannon.out);
  // Level 0 keeps 16^3, level 1 halves it, the low-pass (file 6) has the spacing times 2^2.
  const std::pair<int, unsigned int> sizes[] = {{0, 16}, {2, 16}, {3, 8}, {5, 8}, {6, 4}};
  // Files 0 to 2 belong to level 0 and 3 to 5 to level 1; the table takes the first and last of
  // level 1, two of level 0 and the low-pass image, whose side is 16 / 2^2 = 4.
  for (const auto &[k, side] : sizes)
  {
    const ImageFile file = ReadImage(Out("out" + std::to_string(k) + ".nrrd"));
    EXPECT_EQ(C::DOUBLE, file.component);
    EXPECT_EQ((std::vector<unsigned int>{side, side, side}), file.sizes) << k;
  }
  EXPECT_EQ((std::array<double, 3>{4, 4, 4}), ReadImage(Out("out6.nrrd")).spacing);
  // Counts the entries of the folder, so a temporary file left behind would show. It has to come
  // before the runs below, which write into the same folder.
  EXPECT_EQ(7, std::distance(fs::directory_iterator(m_Root / "out"), fs::directory_iterator()));

  // Values outside the tables take Shannon and the constant border, bit for bit.
  ASSERT_EQ(0, run("w4-", {"-w", "4", "-border", "0"}).exitCode);
  ASSERT_EQ(0, run("b3-", {"-w", "0", "-border", "3"}).exitCode);
  ASSERT_EQ(0, run("held-", {"-w", "3", "-border", "0"}).exitCode);
  for (int k = 0; k <= 6; ++k)
  {
    const std::string name = std::to_string(k) + ".nrrd";
    // Reads the raw bytes, so the headers have to agree as well as the voxels.
    const std::string reference = vexotest::ReadFile(Out("out" + name));
    EXPECT_EQ(reference, vexotest::ReadFile(Out("w4-" + name))) << k;
    EXPECT_EQ(reference, vexotest::ReadFile(Out("b3-" + name))) << k;
  }
  // The counterpart to the equal files above: 3 is a number in the table, and it has to change the
  // result. If the option were ignored, the comparisons above would hold too.
  EXPECT_NE(vexotest::ReadFile(Out("out0.nrrd")), vexotest::ReadFile(Out("held-0.nrrd"))) << "another wavelet gives other bands";
}

TEST_F(ToolResults, PyramidLevels)
{
  WriteCube<unsigned char>(In("cube.nrrd"), 16);
  const std::string cube = In("cube.nrrd").string();
  // Three levels give the files 0, 1 and 2, with shrink factors 1, 2 and 4.
  const vexotest::ProgramRun run = Run(TOOL_VexoMultiResolutionPyramid, {"-i", cube, "-o", "out/p", "-e", ".nrrd", "-levels", "3"});
  ASSERT_EQ(0, run.exitCode) << run.err;
  EXPECT_EQ("", run.out);
  // The number is the exponent of the shrink factor.
  const std::pair<const char *, unsigned int> levels[] = {{"p2.nrrd", 4}, {"p1.nrrd", 8}, {"p0.nrrd", 16}};
  for (const auto &[name, side] : levels)
  {
    // With side 16, file 2 has 16 / 4 = 4 voxels along an axis, file 1 has 8 and file 0 keeps all
    // 16.
    const ImageFile file = ReadImage(Out(name));
    EXPECT_EQ(C::UCHAR, file.component) << name;
    EXPECT_EQ((std::vector<unsigned int>{side, side, side}), file.sizes) << name;
  }
  EXPECT_EQ((std::array<double, 3>{1, 1, 1}), ReadImage(Out("p0.nrrd")).spacing);

  ASSERT_EQ(0, Run(TOOL_VexoMultiResolutionPyramid, {"-i", cube, "-o", "out/d", "-e", ".nrrd", "-levels", "3", "-double"}).exitCode);
  for (const char *name : {"d0.nrrd", "d1.nrrd", "d2.nrrd"})
    EXPECT_EQ(C::DOUBLE, ReadImage(Out(name)).component) << name;

  // Zero levels: no file, exit 0.
  fs::remove_all(m_Root / "out");
  // The folder has to be emptied and made anew, because the files of the two earlier runs would
  // make the check for an empty folder fail.
  fs::create_directories(m_Root / "out");
  ASSERT_EQ(0, Run(TOOL_VexoMultiResolutionPyramid, {"-i", cube, "-o", "out/z", "-e", ".nrrd", "-levels", "0"}).exitCode);
  EXPECT_TRUE(fs::is_empty(m_Root / "out"));
}

TEST_F(ToolResults, LaplacianOfGaussianPixelTypes)
{
  WriteCube<unsigned char>(In("u8.nrrd"), 8);
  WriteCube<double>(In("f64.nrrd"), 8);
  const std::string u8 = In("u8.nrrd").string();
  const std::string f64 = In("f64.nrrd").string();
  // Without "-double" the result has the input's pixel type, so the double input gives double even
  // with no switch.
  const std::pair<Arguments, C> cases[] = {
    {{"-i", u8, "-s", "1"}, C::UCHAR},
    {{"-i", u8, "-s", "1", "-double"}, C::DOUBLE},
    {{"-i", f64, "-s", "1"}, C::DOUBLE},
  };
  for (const auto &[arguments, component] : cases)
  {
    Arguments all = arguments;
    all.insert(all.end(), {"-o", "out/log.nrrd"});
    ASSERT_EQ(0, Run(TOOL_VexoLaplacianOfGaussian, all).exitCode);
    const ImageFile file = ReadImage(Out("log.nrrd"));
    EXPECT_EQ(component, file.component) << Joined(arguments);
    // The voxel values are not compared here; this test covers the pixel type and the size.
    EXPECT_EQ((std::vector<unsigned int>{8, 8, 8}), file.sizes);
  }
}

TEST_F(ToolResults, RangeMasking)
{
  // One value near the lower limit of the first case, one equal to the upper limit of the second
  // and one above both. The mask gives each voxel its own label, so the result shows which ones
  // were kept.
  WriteImage<double>(In("image.nrrd"), {3, 1}, {0.1, 5, 10});
  WriteImage<unsigned char>(In("mask.nrrd"), {3, 1}, {1, 2, 3});
  const Arguments inputs = {"-i", In("image.nrrd").string(), "-m", In("mask.nrrd").string()};
  auto with = [&](const Arguments &limits) {
    Arguments arguments = inputs;
    arguments.insert(arguments.end(), limits.begin(), limits.end());
    return arguments;
  };
  // A label becomes 0 where the image value lies outside the limits. With a lower limit of 6 and
  // an upper limit of 5, no value can satisfy both, so all three go. The result is unsigned short
  // although the mask is unsigned char.
  ExpectResults(TOOL_VexoMaskRangeBasedFiltering,
                {
                  // 0.1 lies below the float nearest 0.1 (0.10000000149...).
                  {with({"-lL", "0.1"}), C::USHORT, {0, 2, 3}},
                  // 5 equals the limit and stays.
                  {with({"-ul", "5"}), C::USHORT, {1, 2, 0}},
                  {with({"-lL", "6", "-ul", "5"}), C::USHORT, {0, 0, 0}},
                });
}

TEST_F(ToolResults, OutlierMasking)
{
  // Labels 1 to 3 in turn; the last voxel holds 100 among zeros.
  auto write = [&](const std::string &name, unsigned int count) {
    std::vector<int> values(count, 0);
    // The one outlier. How far it lies from the limit depends on the number of zeros around it,
    // which is why the two images differ in length alone.
    values.back() = 100;
    std::vector<unsigned short> labels(count);
    for (unsigned int i = 0; i < count; ++i)
      labels[i] = static_cast<unsigned short>(1 + i % 3);
    WriteImage<int>(In(name + ".nrrd"), {count, 1}, values);
    WriteImage<unsigned short>(In(name + "mask.nrrd"), {count, 1}, labels);
    // The labels double as the expected result of a run that removes nothing; the caller changes
    // the entries that should go.
    std::vector<double> kept(labels.begin(), labels.end());
    return kept;
  };
  // 10 voxels: mean 10, deviation 30, upper limit 100: the 100 stays.
  const std::vector<double> ten = write("ten", 10);
  // 16 voxels: mean 6.25, deviation 24.2, upper limit 78.9: the 100 goes.
  std::vector<double> sixteen = write("sixteen", 16);
  // The limit is the mean plus three deviations: 6.25 + 3 * 24.2 = 78.9 here, below 100. For ten
  // voxels it is 10 + 3 * 30 = 100, and a value equal to the limit is kept.
  sixteen.back() = 0;
  ExpectResults(TOOL_VexoMaskOutlierFiltering,
                {
                  {{"-i", In("ten.nrrd").string(), "-m", In("tenmask.nrrd").string()}, C::USHORT, ten},
                  {{"-i", In("sixteen.nrrd").string(), "-m", In("sixteenmask.nrrd").string()}, C::USHORT, sixteen},
                });
}

TEST_F(ToolResults, ImageResampling)
{
  // 100 voxels of 1.0 along x, origin 5.
  std::vector<int> labels(100);
  for (int i = 0; i < 100; ++i)
    labels[i] = i / 34; // 0, 1 and 2 in runs of 34, 34 and 32
  WriteImage<int>(In("line.nrrd"), {100, 1, 1}, labels, {5, 0, 0});
  const std::string line = In("line.nrrd").string();
  // One choice of spacing and mapping with the grid it has to give along x; the other two axes
  // hold one voxel and are not checked.
  struct Case
  {
    Arguments arguments;
    unsigned int voxels;
    double spacing;
    double origin;
  };
  const Case cases[] = {
    {{"-x", "3"}, 34, 3.0, 5.0},
    {{"-x", "3", "-mapping", "0"}, 34, 3.0, 5.0},
    {{"-x", "3", "-mapping", "7"}, 34, 3.0, 5.0},
    // 34 voxels of 3 span 102, one more on each side than the 100 they centre on.
    {{"-x", "3", "-mapping", "1"}, 34, 3.0, 4.0},
    {{"-x", "3", "-mapping", "2"}, 33, 100.0 / 33.0, 5.0},
    // 0 keeps the axis.
    {{"-x", "0"}, 100, 1.0, 5.0},
  };
  // 100 / 3 = 33.3 becomes 34 voxels where the spacing of 3 is kept. "Same size" takes 33 and
  // stretches the spacing to 100 / 33 = 3.03, so that they cover the same 100.
  for (const Case &c : cases)
  {
    // A spacing of 0 leaves y and z alone, so x is the one axis that the cases change.
    Arguments arguments = {"-i", line, "-o", "out/r.nrrd", "-y", "0", "-z", "0"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const vexotest::ProgramRun run = Run(TOOL_VexoResampleImage, arguments);
    ASSERT_EQ(0, run.exitCode) << Joined(arguments) << run.err;
    const ImageFile file = ReadImage(Out("r.nrrd"));
    EXPECT_EQ(c.voxels, file.sizes.at(0)) << Joined(arguments);
    EXPECT_NEAR(c.spacing, file.spacing[0], 1e-9) << Joined(arguments);
    EXPECT_NEAR(c.origin, file.origin[0], 1e-9) << Joined(arguments);
    EXPECT_EQ(C::INT, file.component);
  }

  // Nearest neighbour keeps the labels; "-round" keeps int; "-double" makes double.
  const std::pair<Arguments, C> types[] = {
    {{"-interpolator", "2"}, C::INT},
    {{"-round"}, C::INT},
    {{"-round", "-double"}, C::DOUBLE},
  };
  for (const auto &[extra, component] : types)
  {
    Arguments arguments = {"-i", line, "-o", "out/r.nrrd", "-x", "3", "-y", "0", "-z", "0"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    ASSERT_EQ(0, Run(TOOL_VexoResampleImage, arguments).exitCode) << Joined(arguments);
    const ImageFile file = ReadImage(Out("r.nrrd"));
    EXPECT_EQ(component, file.component) << Joined(arguments);
    // The distinct values of the file. With nearest neighbour they have to be exactly the three
    // labels, with no blend such as 0.5 and no label lost.
    const std::set<double> values(file.values.begin(), file.values.end());
    if (extra.front() == std::string("-interpolator"))
      EXPECT_EQ((std::set<double>{0, 1, 2}), values);
    // In the two int files this holds by their type, so the check bears on the one written as
    // double.
    for (double value : values)
      EXPECT_EQ(std::round(value), value) << Joined(arguments);
  }
}

TEST_F(ToolResults, MaskResampling)
{
  // Voxel centres 0 to 5; at spacing 1.5 the new centres 1.5 and 4.5 lie halfway between a 0 and a 1.
  WriteImage<unsigned char>(In("mask.nrrd"), {6, 1, 1}, {0, 0, 1, 1, 1, 0});
  WriteImage<unsigned char>(In("labels.nrrd"), {6, 1, 1}, {0, 0, 1, 1, 2, 2});
  // Six voxels at spacing 1.5 give 6 / 1.5 = 4 new ones, with centres at 0, 1.5, 3 and 4.5.
  const Arguments spacing = {"-x", "1.5", "-y", "0", "-z", "0"};
  auto with = [&](const std::string &input, const Arguments &extra) {
    Arguments arguments = {"-i", In(input).string()};
    arguments.insert(arguments.end(), spacing.begin(), spacing.end());
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return arguments;
  };
  // In the nearest neighbour case the centre 1.5 lies midway between voxel 1 with label 0 and
  // voxel 2 with label 1; the expected 1 shows that the tie goes to the higher index. Interpolator
  // 7 is not in the table and gives the linear result again.
  ExpectResults(TOOL_VexoResampleMask,
                {
                  // Linear: 0, 0.5, 1, 0.5, thresholded at 0.5 (which counts as inside), in double.
                  {with("mask.nrrd", {}), C::DOUBLE, {0, 1, 1, 1}},
                  {with("mask.nrrd", {"-interpolator", "7"}), C::DOUBLE, {0, 1, 1, 1}},
                  // Nearest neighbour: the labels in the mask's type.
                  {with("labels.nrrd", {"-interpolator", "2"}), C::UCHAR, {0, 1, 1, 2}},
                });
}
