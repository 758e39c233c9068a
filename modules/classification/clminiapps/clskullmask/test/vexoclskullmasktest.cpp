// VexoCLSkullMask run on phantoms of 8 x 8 x 8 voxels built in code: what the background growth
// reaches, the minimum over several images, and the choice of the seed corner.

#include "smalltooltesthelpers.h"

using namespace smalltooltest;

namespace
{
  constexpr const char *SkullMask = SKULL_MASK_PROGRAM;
  constexpr unsigned int N = 8;

  std::size_t At(unsigned int x, unsigned int y, unsigned int z) { return x + N * (y + N * z); }

  /** Background 0 with a head of 100 filling [1, 6] on every axis, but for a notch of background at
   *  (1, 1, 1); a dark voxel (2, 2, 2) that meets the notch only at a vertex, a dark cavity
   *  (4, 4, 4) inside the head, and a background voxel (7, 3, 3) of exactly 35. */
  std::vector<short> Phantom()
  {
    std::vector<short> voxels(N * N * N, 0);
    for (unsigned int z = 1; z <= 6; ++z)
      for (unsigned int y = 1; y <= 6; ++y)
        for (unsigned int x = 1; x <= 6; ++x)
          voxels[At(x, y, z)] = 100;
    voxels[At(1, 1, 1)] = 0;
    voxels[At(2, 2, 2)] = 0;
    voxels[At(4, 4, 4)] = 10;
    voxels[At(7, 3, 3)] = 35;
    return voxels;
  }

  /** 1 where the phantom's head is, the diagonal voxel, the cavity and the 35 included; 0 on the
   *  background reached from the seed, the notch included. */
  std::vector<double> PhantomHead()
  {
    std::vector<double> head(N * N * N, 0.0);
    for (unsigned int z = 1; z <= 6; ++z)
      for (unsigned int y = 1; y <= 6; ++y)
        for (unsigned int x = 1; x <= 6; ++x)
          head[At(x, y, z)] = 1.0;
    head[At(1, 1, 1)] = 0.0;
    head[At(7, 3, 3)] = 1.0;
    return head;
  }

  using VexoCLSkullMask = SmallToolTest;

  TEST_F(VexoCLSkullMask, GrowsTheBackgroundOverFaceNeighboursBelow35)
  {
    WriteImage<short, 3>(Path("in/head.nrrd"), {{N, N, N}}, Phantom(), 0.75, 4.0);
    const auto run = Run(SkullMask, {"-i", "in/head.nrrd", "-m", "out/head.nrrd"});
    ASSERT_EQ(0, run.exitCode) << run.err;
    const ImageFile mask = ReadImage<3>(Path("out/head.nrrd"));
    EXPECT_EQ(itk::IOComponentEnum::USHORT, mask.component);
    EXPECT_EQ(PhantomHead(), mask.values);
    EXPECT_EQ((std::vector<double>{0.75, 0.75, 0.75}), mask.spacing);
    EXPECT_EQ((std::vector<double>{4, 4, 4}), mask.origin);
    // The eight corners, then the end of the growth.
    for (const char *corner : {"[0, 0, 0]", "[7, 0, 0]", "[0, 7, 0]", "[7, 7, 0]", "[0, 0, 7]", "[7, 0, 7]", "[0, 7, 7]", "[7, 7, 7]", "Im here"})
      EXPECT_NE(std::string::npos, run.out.find(corner)) << corner << "\n" << run.out;
  }

  TEST_F(VexoCLSkullMask, TheMinimumOverTheImagesDecides)
  {
    // The second image is 100 everywhere but at the head's surface voxel (1, 3, 3): there the
    // minimum is 0, and that voxel joins the background it faces.
    WriteImage<short, 3>(Path("in/first.nrrd"), {{N, N, N}}, Phantom());
    std::vector<short> second(N * N * N, 100);
    second[At(1, 3, 3)] = 0;
    WriteImage<short, 3>(Path("in/second.nrrd"), {{N, N, N}}, second);
    const auto run = Run(SkullMask, {"--image", "in/first.nrrd", "in/second.nrrd", "--mask", "out/head.nrrd"});
    ASSERT_EQ(0, run.exitCode) << run.err;
    std::vector<double> expected = PhantomHead();
    expected[At(1, 3, 3)] = 0.0;
    EXPECT_EQ(expected, ReadImage<3>(Path("out/head.nrrd")).values);
  }

  TEST_F(VexoCLSkullMask, TheSeedIsTheDarkestCornerTheFirstOnTies)
  {
    // A wall of 100 at x = 3 parts a left background (x < 3) from a right one (x > 3).
    const auto halves = [](short left, short right) {
      std::vector<short> voxels(N * N * N);
      for (std::size_t k = 0; k < voxels.size(); ++k)
        voxels[k] = k % N < 3 ? left : (k % N == 3 ? 100 : right);
      return voxels;
    };
    const auto grownOn = [](bool left, bool right) {
      std::vector<double> mask(N * N * N);
      for (std::size_t k = 0; k < mask.size(); ++k)
        mask[k] = (k % N < 3 && left) || (k % N > 3 && right) ? 0.0 : 1.0;
      return mask;
    };
    struct Case
    {
      const char *name;
      short left, right;
      std::vector<double> expected;
    };
    const Case cases[] = {
      {"equal corners: (0, 0, 0)", 0, 0, grownOn(true, false)},
      {"darker on the right: corner (7, 0, 0)", 20, 0, grownOn(false, true)},
      {"every corner 35: nothing grows", 35, 35, grownOn(false, false)},
    };
    for (const Case &c : cases)
    {
      WriteImage<short, 3>(Path("in/halves.nrrd"), {{N, N, N}}, halves(c.left, c.right));
      const auto run = Run(SkullMask, {"-i", "in/halves.nrrd", "-m", "out/halves.nrrd"});
      ASSERT_EQ(0, run.exitCode) << c.name << ": " << run.err;
      EXPECT_EQ(c.expected, ReadImage<3>(Path("out/halves.nrrd")).values) << c.name;
    }
  }

  TEST_F(VexoCLSkullMask, HelpPrintsTheHelpTextThoughNoHelpOptionIsListed)
  {
    const auto run = Run(SkullMask, {"-h"});
    EXPECT_EQ(0, run.exitCode) << run.err;
    EXPECT_NE(std::string::npos, run.out.find("Path to the input images. Mask covers area of all images")) << run.out;
    EXPECT_TRUE(fs::is_empty(Path("out")));
  }
} // namespace
