// The error table of the four small tools: each case runs a built program beside earlier outputs
// and checks that it exits 1 with a message on standard error, writes no new file and leaves every
// earlier file as it was.

#include "smalltooltesthelpers.h"
#include "staplerules.h"
#include "vexosmallfilesystem.h"
#include "vexotestparametername.h"
#include "voxelpacking.h"

#include <cerrno>
#include <cstdio>
#include <fstream>

using namespace smalltooltest;

namespace
{
  constexpr const char *Packing = REMOVE_EMPTY_VOXELS_PROGRAM;
  constexpr const char *Staple = STAPLE_PROGRAM;
  constexpr const char *Dicom = DICOM2NRRD_PROGRAM;
  constexpr const char *Sampling = RANDOM_SAMPLING_PROGRAM;

  struct ErrorCase
  {
    const char *name;
    const char *program;
    Arguments arguments;
    std::string fragment; // on standard error
    bool hostileFiles = false;
  };

  /** The packing's mask and output, the start of most of its cases. */
  Arguments PackingWith(const Arguments &more)
  {
    Arguments arguments = {"-mi", "in/mask.nrrd", "-mo", "out/mask.nrrd"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
  }

  const std::vector<ErrorCase> &Cases()
  {
    static const std::vector<ErrorCase> cases = {
      // A missing file, and a file that holds no image.
      {"packing missing mask", Packing, {"-mi", "in/missing.nrrd", "-mo", "out/mask.nrrd"}, "in/missing.nrrd"},
      {"packing missing slot image", Packing, PackingWith({"-i0", "in/image.nrrd", "-o0", "out/a.nrrd", "-i1", "in/missing.nrrd", "-o1", "out/b.nrrd"}),
       "in/missing.nrrd"},
      {"staple missing rater", Staple, {"out/p.nrrd", "in/labels.nrrd", "in/missing.nrrd"}, "in/missing.nrrd"},
      {"dicom missing folder", Dicom, {"-i", "in/missing", "-o", "out/ct.nrrd"}, "in/missing"},
      {"sampling missing image", Sampling, {"-i", "in/missing.nrrd", "-o", "out/s.nrrd", "-sr", "0.5"}, "in/missing.nrrd"},
      {"packing text mask", Packing, {"-mi", "in/notes.txt", "-mo", "out/mask.nrrd"}, "in/notes.txt"},
      {"staple text rater", Staple, {"out/p.nrrd", "in/labels.nrrd", "in/notes.txt"}, "in/notes.txt"},
      {"sampling text image", Sampling, {"-i", "in/notes.txt", "-o", "out/s.nrrd", "-sr", "0.5"}, "in/notes.txt"},
      // A file that loads, but as a point set: its first object is no image.
      {"packing point set mask", Packing, {"-mi", "in/points.mps", "-mo", "out/mask.nrrd"},
       "Error: The loaded data is not an image (option \"mask-input\", file \"in/points.mps\")"},
      {"packing point set slot", Packing, PackingWith({"-i0", "in/points.mps", "-o0", "out/a.nrrd"}),
       "Error: The loaded data is not an image (option \"input0\", file \"in/points.mps\")"},
      {"staple point set rater", Staple, {"out/p.nrrd", "in/labels.nrrd", "in/points.mps"},
       "Error: The loaded data is not an image (option \"segmentation\", file \"in/points.mps\")"},
      {"sampling point set image", Sampling, {"-i", "in/points.mps", "-o", "out/s.nrrd", "-sr", "0.5"},
       "Error: The loaded data is not an image (option \"input\", file \"in/points.mps\")"},

      // Packing.
      {"packing 2-D mask", Packing, {"-mi", "in/flat.nrrd", "-mo", "out/mask.nrrd"},
       "Error: Cannot read \"in/flat.nrrd\" (option \"mask-input\") as a 3-D scalar image: Dimension 2 is not in (3)"},
      // Slot 0 is packed before slot 1 fails; nothing appears.
      {"packing slot of another size", Packing, PackingWith({"-i0", "in/image.nrrd", "-o0", "out/a.nrrd", "-i1", "in/small.nrrd", "-o1", "out/b.nrrd"}),
       "Error: The mask and the image of \"input1\" (\"in/small.nrrd\") differ in size: mask size 6x1x1, image size 4x1x1"},
      {"packing empty mask", Packing, {"-mi", "in/empty.nrrd", "-mo", "out/mask.nrrd"}, std::string("Error: ") + vexo::packing::EmptyMaskText},
      {"packing input0 without output0", Packing, PackingWith({"-i0", "in/image.nrrd"}), "Error: Option \"input0\" is given without \"output0\""},
      {"packing slot 2 without slot 1", Packing, PackingWith({"-i0", "in/image.nrrd", "-o0", "out/a.nrrd", "-i2", "in/image.nrrd", "-o2", "out/c.nrrd"}),
       "Error: Option \"input2\" is given, but slot 1 is missing"},

      // STAPLE.
      {"staple no argument", Staple, {}, vexo::staple::UsageText},
      {"staple only the output", Staple, {"out/p.nrrd"}, vexo::staple::UsageText},
      {"staple raters of different sizes", Staple, {"out/p.nrrd", "in/labels.nrrd", "in/small.nrrd"},
       "Error: The segmentation \"in/small.nrrd\" has the size 4x1x1, the first segmentation \"in/labels.nrrd\" 6x1x1"},
      {"staple no rater holding 2", Staple, {"out/p.nrrd", "in/mask.nrrd", "in/empty.nrrd"}, std::string("Error: ") + vexo::staple::NoForegroundText},
      {"staple all raters 2 everywhere", Staple, {"out/p.nrrd", "in/twos.nrrd", "in/twos.nrrd"},
       std::string("Error: ") + vexo::staple::AllForegroundText},

      // DICOM conversion. The extension is probed before the input is read: an empty folder would fail otherwise.
      {"dicom empty folder", Dicom, {"-i", "in/nothing", "-o", "out/ct.nrrd"}, "the folder holds no DICOM series"},
      {"dicom folder with a damaged file", Dicom, {"-i", "in/hostile/series", "-o", "out/ct.nrrd"}, "slice1", true},
      {"dicom output without extension", Dicom, {"-i", "in/nothing", "-o", "out/ct"}, "Error: Cannot write \"out/ct\": no writer takes files without an extension"},
      {"dicom output on a device", Dicom, {"-i", "in/nothing", "-o", "/dev/full"}, "/dev/full"},
      // Objects are saved as they are: no writer takes a point set, of any extension.
      {"dicom point set as nrrd", Dicom, {"-i", "in/points.mps", "-o", "out/p.nrrd"}, "Error: Cannot write \"out/p.nrrd\": a point set cannot be written as .nrrd"},
      {"dicom point set as mps", Dicom, {"-i", "in/points.mps", "-o", "out/p.mps"}, "Error: Cannot write \"out/p.mps\": no writer takes the extension \".mps\""},
      // A project's second object is an image, which no ".vtk" writer takes: the surface before it is not written either.
      {"dicom image of a project as vtk", Dicom, {"-i", "in/mixed.vexo", "-o", "out/p.vtk"}, "Error: Cannot write \"out/p_1.vtk\": an image cannot be written as .vtk"},
      {"dicom surface as nrrd", Dicom, {"-i", "in/square.vtk", "-o", "out/p.nrrd"}, "Error: Cannot write \"out/p.nrrd\": a surface cannot be written as .nrrd"},
      // The planar-figure writer looks at its data only, and still writes ".pf" files only: no
      // image reader could load a figure's XML under an image's name.
      {"dicom planar figure as nrrd", Dicom, {"-i", "in/figure.pf", "-o", "out/p.nrrd"},
       "Error: Cannot write \"out/p.nrrd\": a planar figure cannot be written as .nrrd"},
      {"dicom planar figure as vtk", Dicom, {"-i", "in/figure.pf", "-o", "out/p.vtk"}, "Error: Cannot write \"out/p.vtk\": a planar figure cannot be written as .vtk"},
      {"dicom planar figure as nii.gz", Dicom, {"-i", "in/figure.pf", "-o", "out/p.nii.gz"},
       "Error: Cannot write \"out/p.nii.gz\": a planar figure cannot be written as .nii.gz"},
      {"dicom planar figure as xyz", Dicom, {"-i", "in/figure.pf", "-o", "out/p.xyz"}, "Error: Cannot write \"out/p.xyz\": no writer takes the extension \".xyz\""},

      // Sampling. Values are checked before the input is read: the missing file is never reached.
      {"sampling rate abc", Sampling, {"-i", "in/missing.nrrd", "-o", "out/s.nrrd", "-sr", "abc"},
       "Error: Invalid value \"abc\" for \"single-rate\": Entry 1 (\"abc\") in the list \"abc\" does not start with a number"},
      {"sampling negative count", Sampling, {"-i", "in/image.nrrd", "-o", "out/s.nrrd", "-cn", "5;-5"},
       "Error: Invalid value \"5;-5\" for \"class-number\": Entry 2 (\"-5\") in the list \"5;-5\" is negative"},
      {"sampling count beyond 32 bits", Sampling, {"-i", "in/image.nrrd", "-o", "out/s.nrrd", "-sn", "5000000000"},
       "Error: Invalid value \"5000000000\" for \"single-number\": Entry 1 (\"5000000000\") in the list \"5000000000\" is beyond 32 bits"},
    };
    return cases;
  }

  class SmallToolErrors : public SmallToolTest, public ::testing::WithParamInterface<std::size_t>
  {
  protected:
    void SetUp() override
    {
      const std::vector<unsigned char> mask = {0, 3, 0, 7, 0, 3};
      WriteImage<unsigned char, 3>(Path("in/mask.nrrd"), {{6, 1, 1}}, mask);
      WriteImage<unsigned char, 2>(Path("in/flat.nrrd"), {{6, 1}}, mask);
      WriteImage<short, 3>(Path("in/image.nrrd"), {{6, 1, 1}}, {1, 2, 3, 4, 5, 6});
      WriteImage<unsigned char, 3>(Path("in/small.nrrd"), {{4, 1, 1}}, {0, 2, 2, 0});
      WriteImage<unsigned char, 3>(Path("in/labels.nrrd"), {{6, 1, 1}}, {0, 2, 2, 0, 2, 0});
      WriteImage<unsigned char, 3>(Path("in/twos.nrrd"), {{6, 1, 1}}, std::vector<unsigned char>(6, 2));
      WriteImage<unsigned char, 3>(Path("in/empty.nrrd"), {{6, 1, 1}}, std::vector<unsigned char>(6, 0));
      std::ofstream(Path("in/notes.txt")) << "plain text, no image\n";
      std::ofstream(Path("in/points.mps")) << "<pointset version=\"1\"><timestep><point id=\"0\" x=\"1\" y=\"0\" z=\"0\"/></timestep></pointset>\n";
      std::ofstream(Path("in/square.vtk")) << SquareSurfaceFile;
      std::ofstream(Path("in/figure.pf")) << TriangleFigureFile;
      std::ofstream(Path("in/mixed.vexo")) << "<project version=\"1\"><member file=\"square.vtk\"/><member file=\"mask.nrrd\"/></project>\n";
      fs::create_directory(Path("in/nothing"));
      // Earlier outputs of every program at the names the cases write.
      for (const char *name : {"out/mask.nrrd", "out/a.nrrd", "out/b.nrrd", "out/p.nrrd", "out/ct.nrrd", "out/s.nrrd", "out/p.vtk", "out/p.nii.gz"})
        std::ofstream(Path(name)) << "earlier output " << name << "\n";
    }
  };

  INSTANTIATE_TEST_SUITE_P(Cases, SmallToolErrors, ::testing::Range<std::size_t>(0, Cases().size()),
                           [](const ::testing::TestParamInfo<std::size_t> &info) { return vexotest::ParameterName(Cases().at(info.param).name); });

  TEST_P(SmallToolErrors, FailWithAMessageAndLeaveTheFilesAsTheyWere)
  {
    const ErrorCase &c = Cases().at(GetParam());
    if (c.hostileFiles)
    {
      fs::create_directory(Path("in/hostile"));
      ASSERT_EQ(Path("in/hostile/series"), WriteFolderWithADamagedDicomFile(Path("in/hostile")));
    }
    ExpectCleanFailure(c.program, c.arguments, c.fragment);
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
  }

  using Dicom2NrrdFullDisk = SmallToolTest;

  TEST_F(Dicom2NrrdFullDisk, KeepsTheEarlierFilesAndAddsNone)
  {
    vexotest::SmallFileSystem disk(Path("out/disk"), 64 * 1024);
    if (!disk.Mounted())
      GTEST_SKIP() << disk.Reason();
    fs::create_directory(Path("in/dicom"));
    WriteTwoDicomSeries(Path("in/dicom"), "1.2.826.0.1.3680043.2.1125.8");
    const Arguments arguments = {"-i", "in/dicom", "-o", "out/disk/ct.nrrd"};
    const auto earlier = Run(Dicom, arguments);
    ASSERT_EQ(0, earlier.exitCode) << earlier.err;
    ASSERT_TRUE(fs::exists(Path("out/disk/ct_1.nrrd")));

    FillDisk(Path("out/disk/filler"));
    const auto before = Snapshot(Root());
    const auto run = Run(Dicom, arguments);
    EXPECT_EQ(1, run.exitCode) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("is the disk full?")) << run.err;
    // The files were written into a hidden staging folder; the message names the user's paths.
    EXPECT_NE(std::string::npos, run.err.find("\"out/disk/ct")) << run.err;
    EXPECT_EQ(std::string::npos, run.err.find(".vexo-")) << run.err;
    EXPECT_EQ("", Changes(before, Snapshot(Root())));
  }
} // namespace
