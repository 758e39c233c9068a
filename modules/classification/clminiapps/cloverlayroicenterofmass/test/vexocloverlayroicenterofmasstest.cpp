// Runs the built VexoCLOverlayRoiCenterOfMass on small images written into a temporary folder and
// checks which slice its picture shows, and that a failed run leaves no picture and earlier ones intact.

#include <gtest/gtest.h>

#include "picturetesthelpers.h"
#include "vexoprogramtesthelpers.h"

#include <cmath>
#include <fstream>
#include <limits>

namespace
{
  namespace fs = std::filesystem;
  using picturetest::Grey;
  using picturetest::Picture;
  using picturetest::WriteImage;
  using Rgb = std::array<int, 3>;

  // Slices are numbered 0 to 39. The last number, 39, is the divisor in SliceGrey and the
  // brightest value of the image.
  constexpr unsigned int Slices = 40;

  /** 768 x 768 pixels for 4 x 4 voxels: voxel (x, y) is drawn around pixel (192 x + 96, 192 y + 96). */
  Rgb VoxelColour(const Picture &picture, unsigned int x, unsigned int y) { return picture.At(192 * x + 96, 192 * y + 96); }

  /** The grey of slice z of the image, whose voxels all hold z: round(255 z / 39). */
  int SliceGrey(unsigned int z) { return static_cast<int>(std::floor(255.0 * z / (Slices - 1) + 0.5)); }

  // Each test gets a fresh folder with an image whose grey tells the slice apart. A test adds its
  // masks, runs the program there and reads the picture back from out/.
  class OverlayProgram : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      // The programs run without a display and without a platform chosen for them.
      ::unsetenv("DISPLAY");
      ::unsetenv("QT_QPA_PLATFORM");
      // The program does not create the output folder: the failure test below expects an error for
      // a prefix in a folder that does not exist.
      fs::create_directories(Root() / "out");
      // Every voxel holds its slice number, so one pixel outside the mask identifies the slice
      // shown: slice 4 gives 255 * 4 / 39 = 26.2, drawn as 26.
      WriteImage<short>(Root() / "image.nrrd", {4, 4, Slices}, [](unsigned int, unsigned int, unsigned int z) { return short(z); });
    }

    const fs::path &Root() const { return m_Folder.Path(); }
    // The program runs inside the scratch folder, so the tests pass relative names, and the error
    // messages quote them in that short form.
    vexotest::ProgramRun Run(const std::vector<std::string> &arguments) const { return vexotest::RunProgram(Root(), OVERLAY_PROGRAM, arguments); }
    vexotest::ProgramRun RunOn(const std::string &mask, const std::string &image = "image.nrrd") const
    {
      // The output is a prefix; the picture itself is out/overlay.png.
      return Run({"-i", image, "-m", mask, "-o", "out/overlay"});
    }

  private:
    vexotest::ScratchFolder m_Folder{"overlay"};
  };

  // Each mask makes one slice the right answer and gives a wrong rule a different picture. Two
  // pixels are read: voxel (0, 0), for the mask's colour, and voxel (3, 3), for the slice beneath.
  TEST_F(OverlayProgram, ShowsTheFirstSliceWithTheMostMaskVoxels)
  {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    WriteImage<unsigned char>(Root() / "tie.nrrd", {4, 4, Slices}, [](unsigned int x, unsigned int y, unsigned int z) {
      // Three voxels in slices 4 and 9, two in slice 20.
      return (unsigned char)(((z == 4 || z == 9) && y == 0 && x < 3) || (z == 20 && y == 1 && x < 2));
    });
    WriteImage<unsigned char>(Root() / "first.nrrd", {4, 4, Slices}, [](unsigned int x, unsigned int y, unsigned int z) {
      // Two voxels in slice 0 against one in slice 39. Were the slices taken in reverse, voxel (0,
      // 0) would be red over white instead of red over black.
      return (unsigned char)((z == 0 && y == 0 && x < 2) || (z == 39 && x == 0 && y == 0));
    });
    WriteImage<unsigned char>(Root() / "empty.nrrd", {4, 4, Slices}, [](unsigned int, unsigned int, unsigned int) { return (unsigned char)0; });
    // All 16 voxels of slice 5 are -1. If they counted, slice 5 would win and its grey would not
    // be 0.
    WriteImage<char>(Root() / "negative.nrrd", {4, 4, Slices}, [](unsigned int, unsigned int, unsigned int z) { return char(z == 5 ? -1 : 0); });
    // Slice 7 has 16 NaN voxels and slice 2 a single 1, so counting NaN would make slice 7 win by
    // far.
    WriteImage<float>(Root() / "nan.nrrd", {4, 4, Slices}, [&](unsigned int x, unsigned int y, unsigned int z) {
      return z == 7 ? nan : (z == 2 && x == 0 && y == 0 ? 1.0f : 0.0f);
    });
    // The positions named in the reasons run against the slice numbers: slice 4 is at 39 - 4 = 35
    // and slice 0 at 39.
    const struct
    {
      const char *mask;
      unsigned int slice;
      Rgb atVoxel00;
      const char *why;
    } cases[] = {
      // The mask's voxel (0, 0) is red at half opacity over grey 26: 13 + 127.5, 13, 13.
      {"tie.nrrd", 4, {141, 13, 13}, "slices 4 and 9 tie; the first wins (position 35)"},
      {"first.nrrd", 0, {128, 0, 0}, "slice 0 holds the most (position 39): red over black"},
      {"empty.nrrd", 0, Grey(0), "nothing counts: slice 0"},
      {"negative.nrrd", 0, Grey(0), "labels of -1 are not counted: slice 0"},
      // A float mask is not binary: it is drawn opaque in grey over its own range 0 .. 1.
      {"nan.nrrd", 2, Grey(255), "NaN voxels of slice 7 are not counted: slice 2"},
    };
    for (const auto &c : cases)
    {
      SCOPED_TRACE(c.why);
      const auto run = RunOn(c.mask);
      // Each case writes the same picture file, so a failed run must stop the test here; otherwise
      // the picture of the case before would be read.
      ASSERT_EQ(run.exitCode, 0) << run.err;
      EXPECT_NE(run.out.find("Version: 1.0"), std::string::npos);
      const Picture picture(Root() / "out/overlay.png");
      EXPECT_EQ(picture.width, 768u);
      EXPECT_EQ(picture.height, 768u);
      EXPECT_EQ(VoxelColour(picture, 0, 0), c.atVoxel00);
      // The opaque float mask hides the image, whose slice 2 would be grey 13. There voxel (3, 3)
      // shows the mask's own 0, and the white voxel (0, 0) identifies the slice.
      if (std::string(c.mask) != "nan.nrrd")
        EXPECT_EQ(VoxelColour(picture, 3, 3), Grey(SliceGrey(c.slice))) << "voxel (3, 3) lies outside every mask";
      else
        EXPECT_EQ(VoxelColour(picture, 3, 3), Grey(0));
    }
  }

  TEST_F(OverlayProgram, TwoDimensionalImagesAndAPrefixWithABlank)
  {
    // A 2-D mask is searched row by row; its one slice is shown whichever row wins.
    WriteImage<short>(Root() / "flat.nrrd", {4, 4}, [](unsigned int x, unsigned int, unsigned int) { return short(x); });
    // The one set voxel puts the winner in row 3. That row number must not be used as a slice, as
    // the image has just slice 0.
    WriteImage<unsigned char>(Root() / "flatmask.nrrd", {4, 4}, [](unsigned int x, unsigned int y, unsigned int) { return (unsigned char)(y == 3 && x == 3); });
    const auto run = Run({"-i", "flat.nrrd", "-m", "flatmask.nrrd", "-o", "out/case 7"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Picture picture(Root() / "out/case 7.png");
    // This voxel is outside the mask and shows the image alone: 255 * 1 / 3 = 85.
    EXPECT_EQ(VoxelColour(picture, 1, 0), Grey(85)) << "x 1 of 0 .. 3";
    EXPECT_EQ(VoxelColour(picture, 3, 3), (Rgb{255, 128, 128})) << "red over 255: 127.5 + 127.5 and 127.5";
  }

  TEST_F(OverlayProgram, HelpPrintsTheHelpTextAndReadsNothing)
  {
    // The image does not exist and the mask and output are not given, yet the exit code is 0: help
    // is dealt with before the other options matter.
    const auto run = Run({"--help", "-i", "missing.nrrd"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("Image with Overlay Plotter"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(Root() / "out"));
  }

  // One good run leaves a picture. After each failing run the folder is listed again and must
  // equal that first listing.
  TEST_F(OverlayProgram, AFailedRunWritesNoPictureAndKeepsTheEarlierOne)
  {
    WriteImage<unsigned char>(Root() / "mask.nrrd", {4, 4, Slices}, [](unsigned int x, unsigned int, unsigned int z) { return (unsigned char)(z == 3 && x == 0); });
    const auto first = RunOn("mask.nrrd");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const auto earlier = picturetest::FilesIn(Root() / "out");
    ASSERT_EQ(earlier.size(), 1u);

    // Three components per voxel. The file serves once as mask and once as image, and the two uses
    // are refused with different messages.
    WriteImage<unsigned char>(Root() / "rgb.nrrd", {4, 4, Slices}, [](unsigned int x, unsigned int, unsigned int) { return (unsigned char)(x); },
                              itk::IOPixelEnum::RGB, 3);
    // Given as both image and mask, so the two sizes agree and the number of dimensions is what
    // gets refused.
    WriteImage<unsigned char>(Root() / "fourd.nrrd", {4, 4, Slices, 2}, [](unsigned int, unsigned int, unsigned int) { return (unsigned char)1; });
    // One slice fewer than the image, 39 against 40, with the same width and height.
    WriteImage<unsigned char>(Root() / "short.nrrd", {4, 4, Slices - 1}, [](unsigned int, unsigned int, unsigned int) { return (unsigned char)1; });
    std::ofstream(Root() / "text.nrrd") << "not an image\n";
    // A file that loads, but as a point set.
    std::ofstream(Root() / "seeds.mps") << "<?xml version=\"1.0\"?>\n<pointset version=\"1\">\n"
                                        << "<timestep><point id=\"0\" x=\"1\" y=\"2\" z=\"3\"/></timestep>\n</pointset>\n";
    const struct
    {
      std::vector<std::string> arguments;
      // A part of standard error that must appear, so that a run failing for another reason does
      // not pass. The last case expects the full file name, with .png added to the prefix.
      const char *message;
    } cases[] = {
      {{"-i", "image.nrrd", "-m", "rgb.nrrd", "-o", "out/overlay"}, "Pixel type rgb"},
      {{"-i", "fourd.nrrd", "-m", "fourd.nrrd", "-o", "out/overlay"}, "Dimension 4 is not in (2)(3)"},
      {{"-i", "rgb.nrrd", "-m", "mask.nrrd", "-o", "out/overlay"}, "the image \"rgb.nrrd\" has the pixel type rgb"},
      {{"-i", "image.nrrd", "-m", "short.nrrd", "-o", "out/overlay"}, "The mask does not fit the image: mask size 4x4x39, image size 4x4x40"},
      {{"-i", "image.nrrd", "-m", "missing.nrrd", "-o", "out/overlay"}, "missing.nrrd"},
      {{"-i", "text.nrrd", "-m", "mask.nrrd", "-o", "out/overlay"}, "text.nrrd"},
      {{"-i", "seeds.mps", "-m", "mask.nrrd", "-o", "out/overlay"}, "The loaded data is not an image (option \"image\", file \"seeds.mps\")"},
      {{"-i", "image.nrrd", "-m", "seeds.mps", "-o", "out/overlay"}, "The loaded data is not an image (option \"mask\", file \"seeds.mps\")"},
      {{"-i", "image.nrrd", "-m", "mask.nrrd", "-o", "out/missing/overlay"}, "out/missing/overlay.png"},
    };
    for (const auto &c : cases)
    {
      SCOPED_TRACE(c.message);
      const auto run = Run(c.arguments);
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
      EXPECT_EQ(picturetest::FilesIn(Root() / "out"), earlier);
    }
    // These inputs and this prefix succeeded in the first run. With standard output full the exit
    // code must be 1 and the folder must stay as it was.
    EXPECT_EQ(picturetest::RunWithFullStandardOutput(Root(), OVERLAY_PROGRAM, {"-i", "image.nrrd", "-m", "mask.nrrd", "-o", "out/overlay"}), 1);
    EXPECT_EQ(picturetest::FilesIn(Root() / "out"), earlier);
  }
} // namespace
