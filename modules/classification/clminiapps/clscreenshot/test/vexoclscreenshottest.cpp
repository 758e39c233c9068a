// Runs the built VexoCLScreenshot on small images written into a temporary folder and checks the
// pictures it writes, their colours, and that a failed run leaves no picture and earlier ones intact.

#include <gtest/gtest.h>

#include "picturetesthelpers.h"
#include "vexoprogramtesthelpers.h"
#include "vexosmallfilesystem.h"

#include <fstream>

namespace
{
  namespace fs = std::filesystem;
  using picturetest::Grey;
  using picturetest::Picture;
  using picturetest::WriteImage;
  using Rgb = std::array<int, 3>;

  /** 1536 x 1536 pixels for 4 x 4 voxels: voxel (x, y) is drawn around pixel (384 x + 192, 384 y + 192). */
  Rgb VoxelColour(const Picture &picture, unsigned int x, unsigned int y) { return picture.At(384 * x + 192, 384 * y + 192); }

  // Gives every test its own scratch folder with three input images and an empty "out" folder. The
  // program runs with that folder as its base, so the tests pass relative names such as
  // "grey.nrrd" and "out/".
  class ScreenshotProgram : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      // The programs run without a display and without a platform chosen for them.
      ::unsetenv("DISPLAY");
      ::unsetenv("QT_QPA_PLATFORM");
      // The output folder has to exist beforehand: a run whose output lies in a missing folder
      // fails, as one of the failure cases below checks.
      fs::create_directories(Root() / "out");
      // 4 x 4 x 3 voxels, v = 10 x + 20 y + 5 z (0 .. 100): the grey of v is round(2.55 v).
      WriteImage<short>(Root() / "grey.nrrd", {4, 4, 3}, [](unsigned int x, unsigned int y, unsigned int z) { return short(10 * x + 20 * y + 5 * z); });
      // Each mask marks one voxel column through all three slices, (0, 0) here and (1, 0) in the
      // next, so the two never overlap and their colours can be read from any picture.
      WriteImage<unsigned char>(Root() / "first.nrrd", {4, 4, 3}, [](unsigned int x, unsigned int y, unsigned int) { return (unsigned char)(x == 0 && y == 0); });
      WriteImage<unsigned char>(Root() / "second.nrrd", {4, 4, 3}, [](unsigned int x, unsigned int y, unsigned int) { return (unsigned char)(x == 1 && y == 0); });
    }

    const fs::path &Root() const { return m_Folder.Path(); }
    vexotest::ProgramRun Run(const std::vector<std::string> &arguments) const { return vexotest::RunProgram(Root(), SCREENSHOT_PROGRAM, arguments); }
    // `prefix` has to match the value given to "-o", because the program puts the picture's name
    // directly behind that text.
    Picture Step(unsigned int step, const std::string &prefix = "out/") const
    {
      return Picture(Root() / (prefix + "screenshot_step-" + std::to_string(step) + ".png"));
    }

  private:
    vexotest::ScratchFolder m_Folder{"screenshot"};
  };

  TEST_F(ScreenshotProgram, OnePicturePerSliceWithBinaryImagesColouredInTurn)
  {
    // A grey image of one voxel column on voxel (3, 3) of the others: 10, 20, 30 over its own range give 0, 128, 255.
    WriteImage<short>(Root() / "corner.nrrd", {1, 1, 3}, [](unsigned int, unsigned int, unsigned int z) { return short(10 * (z + 1)); },
                      itk::IOPixelEnum::SCALAR, 1, {3, 3, 0});

    // The masks stand between two grey images, so they must take entries 0 and 1 although they are
    // the second and third images in the list.
    const auto run = Run({"-i", "grey.nrrd;first.nrrd;second.nrrd;corner.nrrd", "-o", "out/"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Version: 1.0"), std::string::npos);
    EXPECT_TRUE(fs::exists(Root() / "out/screenshot_step-2.png"));
    EXPECT_FALSE(fs::exists(Root() / "out/screenshot_step-3.png")) << "3 slices, 3 pictures";

    // Step 2 shows slice 0.
    const Picture slice0 = Step(2);
    // The window's side of 512 times the magnification of 3 gives 1536.
    EXPECT_EQ(slice0.width, 1536u);
    EXPECT_EQ(slice0.height, 1536u);
    // Entry 0 over grey 0: 127.5 (0.9569, 0.16471, 0.2549) = (122.0, 21.0, 32.5-), rounded.
    EXPECT_EQ(VoxelColour(slice0, 0, 0), (Rgb{122, 21, 32})) << "first binary image, entry 0";
    // Entry 1 over grey 26 (v 10): 13 + 127.5 (1, 0.839, 0) = (140.5, 120.0-, 13).
    EXPECT_EQ(VoxelColour(slice0, 1, 0), (Rgb{141, 120, 13})) << "second binary image, entry 1";
    // 2.55 * 20 = 51, the plain grey with no colour blended in.
    EXPECT_EQ(VoxelColour(slice0, 2, 0), Grey(51)) << "v 20, no mask";
    // grey.nrrd holds 90 at this voxel, which would show as about 230; black therefore proves that
    // the corner image is drawn over it with a range of its own.
    EXPECT_EQ(VoxelColour(slice0, 3, 3), Grey(0)) << "the last grey image, value 10 at the bottom of its range, uncoloured";
    // Step 0 shows the last slice: v 30 at voxel (2, 0) and 30 at the top of the corner's range.
    const Picture slice2 = Step(0);
    // v = 10 * 2 + 5 * 2 = 30, and 2.55 * 30 = 76.5 rounds up to 77.
    EXPECT_EQ(VoxelColour(slice2, 2, 0), Grey(77));
    EXPECT_EQ(VoxelColour(slice2, 3, 3), Grey(255));
  }

  TEST_F(ScreenshotProgram, AFinalSemicolonAddsNoImageAndDirectionOnlyWarns)
  {
    const auto plain = Run({"-i", "grey.nrrd;first.nrrd;", "-o", "out/"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    // The run without the option must stay silent, so that the warning found in the second run can
    // be put down to "--direction".
    EXPECT_EQ(plain.out.find("direction"), std::string::npos);
    // Red is not used: the first binary image takes entry 0.
    EXPECT_EQ(VoxelColour(Step(2), 0, 0), (Rgb{122, 21, 32}));
    // The listing holds names relative to the folder, sizes and hashes, so the contents of "out"
    // can be compared with those of "again" below.
    const auto before = picturetest::FilesIn(Root() / "out");

    fs::create_directories(Root() / "again");
    const auto directed = Run({"-i", "grey.nrrd;first.nrrd;", "-o", "again/", "--direction", "2"});
    ASSERT_EQ(directed.exitCode, 0) << directed.err;
    EXPECT_NE(directed.out.find("Warning: Option direction currently not supported"), std::string::npos);
    EXPECT_EQ(picturetest::FilesIn(Root() / "again"), before) << "the same pictures";
  }

  TEST_F(ScreenshotProgram, HelpPrintsTheHelpTextAndReadsNothing)
  {
    // The input named here does not exist, so exit code 0 shows that help ends the run before any
    // image is loaded.
    const auto run = Run({"-h", "-i", "missing.nrrd", "-o", "out/"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("Screenshot of a single image"), std::string::npos);
    EXPECT_NE(run.out.find("Path to the input image files (Separated with semicolons)"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(Root() / "out"));
  }

  TEST_F(ScreenshotProgram, AFailedRunWritesNoPictureAndKeepsEarlierOnes)
  {
    const auto first = Run({"-i", "grey.nrrd;first.nrrd", "-o", "out/"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // The state that every failing run below has to leave untouched: three pictures, one for each
    // slice of grey.nrrd.
    const auto earlier = picturetest::FilesIn(Root() / "out");
    ASSERT_EQ(earlier.size(), 3u);

    WriteImage<unsigned char>(Root() / "rgb.nrrd", {4, 4, 3}, [](unsigned int x, unsigned int, unsigned int) { return (unsigned char)(x); },
                              itk::IOPixelEnum::RGB, 3);
    std::ofstream(Root() / "text.nrrd") << "not an image\n";
    // A file that loads, but as a point set.
    std::ofstream(Root() / "seeds.mps") << "<?xml version=\"1.0\"?>\n<pointset version=\"1\">\n"
                                        << "<timestep><point id=\"0\" x=\"1\" y=\"2\" z=\"3\"/></timestep>\n</pointset>\n";
    // The cases fail at different stages: an unsupported pixel type, an absent file, an unreadable
    // one, data that is no image, an empty list, a gap within the list (entries are counted from
    // 1), a missing output folder, and an earlier picture used as if it were a folder.
    const struct
    {
      std::vector<std::string> arguments;
      const char *message;
    } cases[] = {
      {{"-i", "grey.nrrd;rgb.nrrd", "-o", "out/"}, "the image \"rgb.nrrd\" has the pixel type rgb"},
      {{"-i", "grey.nrrd;missing.nrrd", "-o", "out/"}, "missing.nrrd"},
      {{"-i", "text.nrrd", "-o", "out/"}, "text.nrrd"},
      {{"-i", "grey.nrrd;seeds.mps", "-o", "out/"}, "The loaded data is not an image (option \"image\", file \"seeds.mps\")"},
      {{"-i", "", "-o", "out/"}, "Invalid value \"\" for \"image\": no image is named"},
      {{"-i", "grey.nrrd;;first.nrrd", "-o", "out/"}, "Invalid value \"grey.nrrd;;first.nrrd\" for \"image\": Empty entry 2"},
      {{"-i", "grey.nrrd", "-o", "out/missing/"}, "out/missing/screenshot_step-0.png"},
      {{"-i", "grey.nrrd", "-o", "out/screenshot_step-0.png/"}, "screenshot_step-0.png"},
    };
    for (const auto &c : cases)
    {
      SCOPED_TRACE(c.message);
      const auto run = Run(c.arguments);
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
      // Compared after each case against the same listing, which covers all regular files in the
      // folder, so a leftover partial file would fail the test just as a changed picture would.
      EXPECT_EQ(picturetest::FilesIn(Root() / "out"), earlier);
    }
    // Only standard output is at fault here; the input and the output folder are valid. Pictures
    // of grey.nrrd alone lack the red voxel of the earlier ones, so replacing them would change
    // the hashes. The helper's stderr.txt lands in the root folder, outside the listing.
    EXPECT_EQ(picturetest::RunWithFullStandardOutput(Root(), SCREENSHOT_PROGRAM, {"-i", "grey.nrrd", "-o", "out/"}), 1);
    EXPECT_EQ(picturetest::FilesIn(Root() / "out"), earlier);
  }

  TEST_F(ScreenshotProgram, AFullDiskKeepsTheEarlierPictures)
  {
    // Both images have two slices, so both runs aim at the same two file names, while their values
    // differ (x + z against y * z), so an overwritten picture would show in its hash.
    WriteImage<short>(Root() / "two.nrrd", {4, 4, 2}, [](unsigned int x, unsigned int, unsigned int z) { return short(x + z); });
    WriteImage<short>(Root() / "other.nrrd", {4, 4, 2}, [](unsigned int, unsigned int y, unsigned int z) { return short(y * z); });
    vexotest::SmallFileSystem disk(Root() / "disk", 1 << 20);
    // Where the small file system cannot be mounted, the test is skipped with the reason instead
    // of failing.
    if (!disk.Mounted())
      GTEST_SKIP() << disk.Reason();
    const auto first = Run({"-i", "two.nrrd", "-o", "disk/"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(picturetest::FilesIn(disk.Path()).size(), 2u);
    // Less room than one picture (about 10 kB) takes.
    picturetest::FillUpTo(disk.Path(), 2048);
    // Taken after the filling, because the filler file lies in the same folder and belongs to the
    // expected listing.
    const auto earlier = picturetest::FilesIn(disk.Path());
    const auto second = Run({"-i", "other.nrrd", "-o", "disk/"});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_NE(second.err.find("No space left on device"), std::string::npos) << second.err;
    // The listing must match in full: the old pictures are intact and the failed write has left no
    // partial file beside them.
    EXPECT_EQ(picturetest::FilesIn(disk.Path()), earlier);
  }
} // namespace
