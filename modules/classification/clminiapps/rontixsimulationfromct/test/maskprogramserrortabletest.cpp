// The error table of the X-ray projection, brain-mask and skull-mask programs: each case runs a
// built program beside earlier outputs and must exit 1 with its message on standard error, write
// no file (none of the six for the projections) and leave every earlier file as it was.

#include <fstream>

#include "smalltooltesthelpers.h"
#include "vexosmallfilesystem.h"
#include "vexotestparametername.h"
#include "xrayprojections.h"

using namespace smalltooltest;

namespace
{
  constexpr const char *XRay = XRAY_PROGRAM;
  constexpr const char *BrainMask = BRAIN_MASK_PROGRAM;
  constexpr const char *SkullMask = SKULL_MASK_PROGRAM;

  // One row of the table. `fragment` is a std::string and not a plain pointer, because some
  // messages are joined at run time from a text of the program's header and the sizes.
  struct ErrorCase
  {
    const char *name;
    const char *program;
    Arguments arguments;
    std::string fragment; // on standard error
  };

  // The prefix "out/x_" leads to the names where SetUp puts earlier outputs, so a program that
  // overwrote or removed one would be noticed. Further options go behind the usual ones.
  Arguments XRayWith(const std::string &ct, const std::string &mask, const Arguments &more = {})
  {
    Arguments arguments = {"-i", ct, "-m", mask, "-o", "out/x_"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
  }

  // The default output is again a name that holds an earlier file. Rows about an output that
  // cannot be written give their own.
  Arguments BrainWith(const std::string &image, const std::string &second, const std::string &mask, const std::string &output = "out/brain.nrrd")
  {
    return {"-i", image, "-i2", second, "-m", mask, "-o", output};
  }

  // Built on the first call and then shared by the instantiation, the test names and the test
  // body. They all refer to a row by its index, so they must see the same list in the same order.
  const std::vector<ErrorCase> &Cases()
  {
    const std::string sizeText = vexo::xray::MaskSizeText;
    // Each row spoils one input, value or output and leaves the rest good, so the message can be
    // traced to it. SetUp does not create in/missing.nrrd. In the size rows the spoiled file's
    // size comes first and that of in/ct.nrrd, 4x5x6, second.
    static const std::vector<ErrorCase> cases = {
      // A missing file and a file that holds no image, for each input of each program.
      {"xray missing ct", XRay, XRayWith("in/missing.nrrd", "in/mask.nrrd"), "in/missing.nrrd"},
      {"xray missing mask", XRay, XRayWith("in/ct.nrrd", "in/missing.nrrd"), "in/missing.nrrd"},
      {"xray text mask", XRay, XRayWith("in/ct.nrrd", "in/notes.txt"), "in/notes.txt"},
      {"brain missing second image", BrainMask, BrainWith("in/ct.nrrd", "in/missing.nrrd", "in/mask.nrrd"), "in/missing.nrrd"},
      {"brain text image", BrainMask, BrainWith("in/notes.txt", "in/ct.nrrd", "in/mask.nrrd"), "in/notes.txt"},
      {"brain text mask", BrainMask, BrainWith("in/ct.nrrd", "in/ct.nrrd", "in/notes.txt"), "in/notes.txt"},
      {"skull missing second image", SkullMask, {"-i", "in/ct.nrrd", "in/missing.nrrd", "-m", "out/skull.nrrd"}, "in/missing.nrrd"},
      {"skull text image", SkullMask, {"-i", "in/notes.txt", "-m", "out/skull.nrrd"}, "in/notes.txt"},
      // A file whose first object is a point set.
      {"xray point set as ct", XRay, XRayWith("in/points.mps", "in/mask.nrrd"),
       "Error: The loaded data is not an image (option \"input\", file \"in/points.mps\")"},
      {"brain point set as mask", BrainMask, BrainWith("in/ct.nrrd", "in/ct.nrrd", "in/points.mps"),
       "Error: The loaded data is not an image (option \"mask\", file \"in/points.mps\")"},
      {"skull point set as second image", SkullMask, {"-i", "in/ct.nrrd", "in/points.mps", "-m", "out/skull.nrrd"},
       "Error: The loaded data is not an image (option \"image\", file \"in/points.mps\")"},
      // The parser gives no empty list; an empty path is the nearest.
      {"skull empty path", SkullMask, {"-i", "", "-m", "out/skull.nrrd"}, "Error: "},

      // 4-D and RGB images, named with their file.
      {"xray 4-D ct", XRay, XRayWith("in/4d.nrrd", "in/mask.nrrd"),
       "Error: Cannot read \"in/4d.nrrd\" (option \"input\") as a 2-D or 3-D scalar image: Dimension 4 is not in (2)(3)"},
      {"xray RGB ct", XRay, XRayWith("in/rgb.nrrd", "in/mask.nrrd"), "Error: Cannot read \"in/rgb.nrrd\" (option \"input\") as a 2-D or 3-D scalar image: Pixel type "},
      {"xray RGB mask", XRay, XRayWith("in/ct.nrrd", "in/rgb.nrrd"), std::string("Error: ") + vexo::xray::MaskTypeText + "Pixel type "},
      {"brain 4-D image", BrainMask, BrainWith("in/4d.nrrd", "in/ct.nrrd", "in/mask.nrrd"), "Dimension 4 is not in (2)(3)"},
      {"brain RGB image", BrainMask, BrainWith("in/rgb.nrrd", "in/ct.nrrd", "in/mask.nrrd"), "Error: Cannot read \"in/rgb.nrrd\" (option \"image\")"},
      {"brain RGB second image", BrainMask, BrainWith("in/ct.nrrd", "in/rgb.nrrd", "in/mask.nrrd"),
       "Error: Cannot read \"in/rgb.nrrd\" (option \"image2\") as a scalar image: Pixel type "},
      {"skull 4-D image", SkullMask, {"-i", "in/4d.nrrd", "-m", "out/skull.nrrd"},
       "Error: Cannot read \"in/4d.nrrd\" (option \"image\") as a 3-D scalar image: Dimension 4 is not in (3)"},
      {"skull 2-D image", SkullMask, {"-i", "in/flatmask.nrrd", "-m", "out/skull.nrrd"}, "Dimension 2 is not in (3)"},
      {"skull RGB image", SkullMask, {"-i", "in/rgb.nrrd", "-m", "out/skull.nrrd"}, "(option \"image\") as a 3-D scalar image: Pixel type "},

      // Sizes, checked before anything is computed.
      {"xray mask of another size", XRay, XRayWith("in/ct.nrrd", "in/mask455.nrrd"), "Error: " + sizeText + "4x5x5, image size 4x5x6"},
      {"xray 2-D mask of a 3-D ct", XRay, XRayWith("in/ct.nrrd", "in/flatmask.nrrd"), "Error: " + sizeText + "4x5, image size 4x5x6"},
      {"brain second image of another size", BrainMask, BrainWith("in/ct.nrrd", "in/mask455.nrrd", "in/mask.nrrd"),
       "Error: The second image (\"in/mask455.nrrd\") and the input image (\"in/ct.nrrd\") differ in size: second image size 4x5x5, image size 4x5x6"},
      {"brain mask of another size", BrainMask, BrainWith("in/ct.nrrd", "in/ct.nrrd", "in/mask455.nrrd"),
       "Error: The mask (\"in/mask455.nrrd\") and the input image (\"in/ct.nrrd\") differ in size: mask size 4x5x5, image size 4x5x6"},
      {"skull second image of another size", SkullMask, {"-i", "in/ct.nrrd", "in/mask455.nrrd", "-m", "out/skull.nrrd"},
       "Error: The image \"in/mask455.nrrd\" (option \"image\") and the first image \"in/ct.nrrd\" differ in size: size 4x5x5, image size 4x5x6"},

      // A zero value that would make every masked sum NaN.
      {"xray zero value nan", XRay, XRayWith("in/ct.nrrd", "in/mask.nrrd", {"-zero", "nan"}), "Error: Invalid value \"nan\" for \"zero_value\": not a finite number"},
      {"xray zero value inf", XRay, XRayWith("in/ct.nrrd", "in/mask.nrrd", {"-zero_value", "-inf"}), "for \"zero_value\": not a finite number"},

      // Outputs that cannot be written.
      {"xray output inside a device", XRay, {"-i", "in/ct.nrrd", "-m", "in/mask.nrrd", "-o", "/dev/full/x_"}, "/dev/full/x_1.nrrd"},
      {"xray output in a missing folder", XRay, {"-i", "in/ct.nrrd", "-m", "in/mask.nrrd", "-o", "out/missing/x_"}, "does not exist"},
      {"brain output on a device", BrainMask, BrainWith("in/ct.nrrd", "in/ct.nrrd", "in/mask.nrrd", "/dev/full"), "\"/dev/full\": it exists and is not a regular file"},
      {"skull output on a device", SkullMask, {"-i", "in/ct.nrrd", "-m", "/dev/full"}, "\"/dev/full\": it exists and is not a regular file"},
    };
    return cases;
  }

  // The parameter is an index into Cases(), which keeps it small and easy to print; the row itself
  // is looked up when the test runs.
  class MaskProgramErrors : public SmallToolTest, public ::testing::WithParamInterface<std::size_t>
  {
  protected:
    // Writes every input that a row may name, good or bad, whichever row is running. A new row can
    // therefore use these files without any setup of its own.
    void SetUp() override
    {
      std::vector<short> ct(4 * 5 * 6);
      // Every seventh voxel, from index 0 to 119, is 0 and the others are 100. That makes 18 zeros
      // among the 120 voxels, so the image is not constant.
      for (std::size_t k = 0; k < ct.size(); ++k)
        ct[k] = static_cast<short>(k % 7 == 0 ? 0 : 100);
      WriteImage<short, 3>(Path("in/ct.nrrd"), {{4, 5, 6}}, ct);
      // Covers the whole image and has its size, so in rows about other inputs the mask gives no
      // cause to fail.
      WriteImage<unsigned char, 3>(Path("in/mask.nrrd"), {{4, 5, 6}}, std::vector<unsigned char>(4 * 5 * 6, 1));
      // One slice fewer than the ct, and otherwise alike: 4x5x5 against 4x5x6, as the messages
      // quote it.
      WriteImage<unsigned char, 3>(Path("in/mask455.nrrd"), {{4, 5, 5}}, std::vector<unsigned char>(4 * 5 * 5, 1));
      // Serves two kinds of rows: as a mask whose size is reported as 4x5 beside a 3-D ct, and as
      // an input to the skull program, which takes 3-D images only.
      WriteImage<unsigned char, 2>(Path("in/flatmask.nrrd"), {{4, 5}}, std::vector<unsigned char>(4 * 5, 1));
      // The first three sizes equal those of the ct, so the number of dimensions is what sets this
      // file apart.
      WriteImage<unsigned char, 4>(Path("in/4d.nrrd"), {{4, 5, 6, 2}}, std::vector<unsigned char>(4 * 5 * 6 * 2, 1));
      WriteRgbImage(Path("in/rgb.nrrd"), {{4, 5, 6}});
      std::ofstream(Path("in/notes.txt")) << "plain text, no image\n";
      // A point set without points. The rows expect it to load and then be refused for its type,
      // which is another path than the unreadable text file takes.
      std::ofstream(Path("in/points.mps")) << "<pointset version=\"1\"/>";
      // Earlier outputs of every program at the names the cases write.
      std::vector<std::string> names = {"out/brain.nrrd", "out/skull.nrrd"};
      // Taking the suffixes from the program's own header keeps these files at the names the
      // projections would use.
      for (const char *suffix : vexo::xray::ProjectionSuffixes)
        names.push_back(std::string("out/x_") + suffix);
      // Each file holds its own name, so no two contents are alike and an exchange of two files
      // would show as well.
      for (const std::string &name : names)
        std::ofstream(Path(name)) << "earlier output " << name << "\n";
    }
  };

  // The range stops before its end, so the indices run from 0 to the last row. The names in the
  // table contain blanks, which gtest does not accept in a test name, so they pass through
  // ParameterName.
  INSTANTIATE_TEST_SUITE_P(Cases, MaskProgramErrors, ::testing::Range<std::size_t>(0, Cases().size()),
                           [](const ::testing::TestParamInfo<std::size_t> &info) { return vexotest::ParameterName(Cases().at(info.param).name); });

  TEST_P(MaskProgramErrors, FailWithAMessageAndLeaveTheFilesAsTheyWere)
  {
    const ErrorCase &c = Cases().at(GetParam());
    ExpectCleanFailure(c.program, c.arguments, c.fragment);
    // Some rows give the device, or a path below it, as output. A program that moved a finished
    // file onto its target could replace the device with a regular file, given the rights to do
    // so.
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
  }

  /** Each program writes into a small file system, which is then filled: the second run fails and
   *  leaves the first run's files as they were. */
  class MaskProgramFullDisk : public SmallToolTest, public ::testing::WithParamInterface<std::size_t>
  {
  };

  // Has no message of its own, unlike ErrorCase: the test looks only for "Error: ", whichever
  // write is the one to fail.
  struct DiskCase
  {
    const char *name;
    const char *program;
    Arguments arguments;
  };

  // in/ct.nrrd serves as every input, masks included. The test then has to write a single file,
  // and the size checks pass by themselves.
  const std::vector<DiskCase> &DiskCases()
  {
    static const std::vector<DiskCase> cases = {
      {"xray", XRay, {"-i", "in/ct.nrrd", "-m", "in/ct.nrrd", "-o", "out/disk/x_"}},
      {"brain", BrainMask, BrainWith("in/ct.nrrd", "in/ct.nrrd", "in/ct.nrrd", "out/disk/brain.nrrd")},
      {"skull", SkullMask, {"-i", "in/ct.nrrd", "-m", "out/disk/skull.nrrd"}},
    };
    return cases;
  }

  INSTANTIATE_TEST_SUITE_P(Programs, MaskProgramFullDisk, ::testing::Range<std::size_t>(0, DiskCases().size()),
                           [](const ::testing::TestParamInfo<std::size_t> &info) { return vexotest::ParameterName(DiskCases().at(info.param).name); });

  TEST_P(MaskProgramFullDisk, KeepsTheEarlierFilesAndAddsNone)
  {
    const DiskCase &c = DiskCases().at(GetParam());
    // 64 * 1024 = 65536 bytes must hold the first run's outputs and still be quick to fill. The
    // inputs lie outside this disk, so filling it does not disturb reading them.
    vexotest::SmallFileSystem disk(Path("out/disk"), 64 * 1024);
    // Mounting needs rights that not every test machine grants. The test is then reported as
    // skipped, with the reason, and not as failed.
    if (!disk.Mounted())
      GTEST_SKIP() << disk.Reason();
    WriteImage<short, 3>(Path("in/ct.nrrd"), {{4, 5, 6}}, std::vector<short>(4 * 5 * 6, 100));
    const auto earlier = Run(c.program, c.arguments);
    // The first run has to succeed, or the failure of the second would say nothing about the full
    // disk.
    ASSERT_EQ(0, earlier.exitCode) << earlier.err;
    // Makes sure that the program wrote to the small disk. With outputs elsewhere, filling it
    // would have no effect on the second run.
    ASSERT_FALSE(fs::is_empty(Path("out/disk")));

    // Comes after the first run, which needs the room, and before the snapshot, so that the filler
    // itself does not count as a change.
    FillDisk(Path("out/disk/filler"));
    const auto before = Snapshot(Root());
    // The same command line again, so the targets already exist and the program must fail without
    // spoiling them.
    const auto run = Run(c.program, c.arguments);
    EXPECT_EQ(1, run.exitCode) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("Error: ")) << run.err;
    // The comparison covers the whole scratch folder and not just the named outputs, so a leftover
    // temporary file would be found too.
    EXPECT_EQ("", Changes(before, Snapshot(Root())));
  }
} // namespace
