// VexoCLBrainMask run on files worked out by hand: the two thresholds, the conversion of the second
// image to the input's type, and the mask as the result's grid.

#include "smalltooltesthelpers.h"

using namespace smalltooltest;

namespace
{
  // The program's path comes from a macro that the build has to define.
  constexpr const char *BrainMask = BRAIN_MASK_PROGRAM;

  using VexoCLBrainMask = SmallToolTest;

  TEST_F(VexoCLBrainMask, BothThresholdsAreStrict)
  {
    // 0.00005 is not above 0.0001; 0.0002 is, with 0.00002 above 0.00001; 0.00001 is not above it.
    WriteImage<float, 2>(Path("in/image.nrrd"), {{3, 1}}, {0.00005f, 0.0002f, 0.0002f});
    // The first voxel has 1.0 here, so its 0 in the result is due to the input threshold alone.
    WriteImage<float, 2>(Path("in/second.nrrd"), {{3, 1}}, {1.0f, 0.00002f, 0.00001f});
    WriteImage<unsigned char, 2>(Path("in/mask.nrrd"), {{3, 1}}, {0, 0, 0});
    // This test uses the short option names, the integer test below the long ones.
    const auto run = Run(BrainMask, {"-i", "in/image.nrrd", "-i2", "in/second.nrrd", "-m", "in/mask.nrrd", "-o", "out/brain.nrrd"});
    ASSERT_EQ(0, run.exitCode) << run.err;
    EXPECT_EQ((std::vector<double>{0, 1, 0}), ReadImage<2>(Path("out/brain.nrrd")).values);
  }

  TEST_F(VexoCLBrainMask, AnIntegerInputComparesTheSecondImageAsItsOwnType)
  {
    // Every positive int counts, -1 and 0 do not. The float second image becomes int first:
    // 0.7 is 0 (not above 0.00001, though 0.7 is), 2.5 is 2.
    WriteImage<int, 3>(Path("in/image.nrrd"), {{5, 1, 1}}, {1, -1, 0, 1, 7});
    // Voxels 1 and 2 have 1.0 here, so the input alone rules them out. Voxel 3 passes the input
    // test with 1 and fails only through the conversion of 0.7.
    WriteImage<float, 3>(Path("in/second.nrrd"), {{5, 1, 1}}, {1.0f, 1.0f, 1.0f, 0.7f, 2.5f});
    WriteImage<unsigned char, 3>(Path("in/mask.nrrd"), {{5, 1, 1}}, {0, 0, 0, 0, 0});
    const auto run = Run(BrainMask, {"--image", "in/image.nrrd", "--image2", "in/second.nrrd", "--mask", "in/mask.nrrd", "--output", "out/brain.nrrd"});
    ASSERT_EQ(0, run.exitCode) << run.err;
    EXPECT_EQ((std::vector<double>{1, 0, 0, 0, 1}), ReadImage<3>(Path("out/brain.nrrd")).values);
  }

  TEST_F(VexoCLBrainMask, TheMaskGivesOnlyGridAndGeometry)
  {
    // Serves as both input images: 5 passes both thresholds and 0 neither.
    const std::vector<short> image = {0, 5, 5, 0, 5, 5};
    // Swaps the x and y axes. Together with spacing 0.5 and origin -3 it is given to the masks
    // alone, so the result can have this geometry only from them.
    const std::vector<double> direction = {0, 1, 0, 1, 0, 0, 0, 0, 1};
    WriteImage<short, 3>(Path("in/image.nrrd"), {{3, 2, 1}}, image);
    WriteImage<unsigned char, 3>(Path("in/zeros.nrrd"), {{3, 2, 1}}, std::vector<unsigned char>(6, 0), 0.5, -3.0, direction);
    WriteImage<unsigned char, 3>(Path("in/ones.nrrd"), {{3, 2, 1}}, std::vector<unsigned char>(6, 1), 0.5, -3.0, direction);
    for (const char *mask : {"zeros", "ones"})
    {
      const auto run = Run(BrainMask, {"-i", "in/image.nrrd", "-i2", "in/image.nrrd", "-m", std::string("in/") + mask + ".nrrd", "-o",
                                        std::string("out/") + mask + ".nrrd"});
      ASSERT_EQ(0, run.exitCode) << mask << ": " << run.err;
    }
    // Comparing whole files covers header and voxels at once.
    EXPECT_EQ(vexotest::ReadFile(Path("out/zeros.nrrd")), vexotest::ReadFile(Path("out/ones.nrrd")));
    const ImageFile result = ReadImage<3>(Path("out/ones.nrrd"));
    // The result is unsigned char although the input is short.
    EXPECT_EQ(itk::IOComponentEnum::UCHAR, result.component);
    EXPECT_EQ((std::vector<double>{0, 1, 1, 0, 1, 1}), result.values);
    EXPECT_EQ((std::vector<double>{0.5, 0.5, 0.5}), result.spacing);
    EXPECT_EQ((std::vector<double>{-3, -3, -3}), result.origin);
    EXPECT_EQ(direction, result.direction);
  }

  TEST_F(VexoCLBrainMask, HelpPrintsTheHelpTextThoughNoHelpOptionIsListed)
  {
    const auto run = Run(BrainMask, {"--help"});
    EXPECT_EQ(0, run.exitCode) << run.err;
    EXPECT_NE(std::string::npos, run.out.find("MR Normalization Tool")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("Target file. The output statistic is appended to this file.")) << run.out;
    // The help run must write nothing. is_empty throws for a missing folder, so "out" has to exist
    // beforehand.
    EXPECT_TRUE(fs::is_empty(Path("out")));
  }
} // namespace
