// The programs that publish several files together, run on outputs they cannot write: a name whose
// extension no writer takes, the last output blocked by a folder of its name, a disk that fills up
// while they write. Each run exits 1 with a message that names the path as the user gave it, never
// the hidden staging folder, and leaves the working folder as it was, folders included.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "vexoprogramtesthelpers.h"
#include "vexosmallfilesystem.h"
#include "vexotestparametername.h"

namespace
{
  namespace fs = std::filesystem;
  using Arguments = std::vector<std::string>;

  std::string Program(const std::string &name) { return (fs::path(PROGRAM_FOLDER) / name).string(); }

  /** A NRRD file of raw little-endian voxels. */
  void WriteNrrd(const fs::path &path, const std::string &type, const std::string &sizes, const std::string &voxels)
  {
    std::ofstream(path, std::ios::binary) << "NRRD0004\ntype: " << type << "\ndimension: 3\nsizes: " << sizes
                                          << "\nendian: little\nencoding: raw\n\n"
                                          << voxels;
  }

  std::string Shorts(const std::vector<short> &values)
  {
    std::string bytes;
    for (short value : values)
      bytes += {static_cast<char>(value & 0xff), static_cast<char>((value >> 8) & 0xff)};
    return bytes;
  }

  /** One run that must fail: the program, its arguments in the working folder, the folders made
   *  where outputs would go, and what standard error must hold. */
  struct StagedCase
  {
    const char *name;
    const char *program;
    Arguments arguments;
    std::vector<std::string> blocked;
    std::string message;
  };

  // Inputs named "missing" do not exist: the run fails before it would read them.
  const std::vector<StagedCase> &Cases()
  {
    static const std::vector<StagedCase> cases = {
      // A name whose extension no writer takes, refused before anything is read.
      {"packing mask output xyz", "VexoCLRemoveEmptyVoxels", {"-mi", "in/missing.nrrd", "-mo", "out/pm.xyz"}, {},
       "Error: Cannot write \"out/pm.xyz\": no writer takes the extension \".xyz\""},
      {"packing slot output xyz", "VexoCLRemoveEmptyVoxels", {"-mi", "in/missing.nrrd", "-mo", "out/pm.nrrd", "-i0", "in/image.nrrd", "-o0", "out/a.xyz"}, {},
       "Error: Cannot write \"out/a.xyz\": no writer takes the extension \".xyz\""},
      // Packed images are of double, which PNG files do not hold.
      {"packing slot output png", "VexoCLRemoveEmptyVoxels", {"-mi", "in/missing.nrrd", "-mo", "out/pm.nrrd", "-i0", "in/image.nrrd", "-o0", "out/a.png"}, {},
       "Error: Cannot write \"out/a.png\": an image cannot be written as .png ("},
      {"dicom output xyz", "VexoCLDicom2Nrrd", {"-i", "in/missing", "-o", "out/c.xyz"}, {},
       "Error: Cannot write \"out/c.xyz\": no writer takes the extension \".xyz\""},
      {"wavelet extension xyz", "VexoForwardWavelet",
       {"-i", "in/missing.nrrd", "-o", "out/w", "-e", ".xyz", "-levels", "1", "-bands", "1", "-w", "0", "-border", "0"}, {},
       "Error: Cannot write images with the extension \".xyz\": no writer for the extension \".xyz\""},
      {"pyramid extension xyz", "VexoMultiResolutionPyramid", {"-i", "in/missing.nrrd", "-o", "out/p", "-e", ".xyz", "-levels", "2"}, {},
       "Error: Cannot write images with the extension \".xyz\": no writer for the extension \".xyz\""},
      {"voxel features extension xyz", "VexoCLVoxelFeatures", {"-i", "in/missing.nrrd", "-o", "out/f", "-e", ".xyz", "-g", "1"}, {},
       "Error: Cannot write images with the extension \".xyz\": no writer for the extension \".xyz\""},

      // The last output is a folder.
      {"packing blocked mask output", "VexoCLRemoveEmptyVoxels", {"-mi", "in/mask.nrrd", "-mo", "out/pm.nrrd", "-i0", "in/image.nrrd", "-o0", "out/a.nrrd"},
       {"out/pm.nrrd"}, "Error: Cannot write \"out/pm.nrrd\": it is a folder"},
      {"dicom blocked second object", "VexoCLDicom2Nrrd", {"-i", "in/two.vexo", "-o", "out/c.nrrd"}, {"out/c_1.nrrd"},
       "Error: Cannot write \"out/c_1.nrrd\": it is a folder"},
      {"wavelet blocked low pass", "VexoForwardWavelet",
       {"-i", "in/cube.nrrd", "-o", "out/w", "-e", ".nrrd", "-levels", "1", "-bands", "1", "-w", "0", "-border", "0"}, {"out/w1.nrrd"},
       "Error: Cannot write \"out/w1.nrrd\": it is a folder"},
      {"pyramid blocked full resolution", "VexoMultiResolutionPyramid", {"-i", "in/cube.nrrd", "-o", "out/p", "-e", ".nrrd", "-levels", "2"},
       {"out/p0.nrrd"}, "Error: Cannot write \"out/p0.nrrd\": it is a folder"},
      {"voxel features blocked", "VexoCLVoxelFeatures", {"-i", "in/image.nrrd", "-o", "out/f", "-e", ".nrrd", "-g", "1;2"},
       {"out/f-gaussian-2.nrrd"}, "Error: Cannot write \"out/f-gaussian-2.nrrd\": it is a folder"},
      {"poly to nrrd blocked image", "VexoCLPolyToNrrd", {"-p", "in/square.vtk", "-i", "in/image.nrrd", "-o", "out/seg"}, {"out/seg.nrrd"},
       "Error: Cannot write \"out/seg.nrrd\": it is a folder"},
      {"x-ray blocked last projection", "VexoRontixSimulationFromCT", {"-i", "in/image.nrrd", "-m", "in/mask.nrrd", "-o", "out/x"},
       {"out/x3m.nrrd"}, "Error: Cannot write \"out/x3m.nrrd\": it is a folder"},
      {"weighter blocked", "VexoCLWeighter", {"-t", "in/training.csv", "-p", "in/prediction.csv", "-o", "out/weights.txt"}, {"out/weights.txt"},
       "Error: Cannot write \"out/weights.txt\": it is a folder"},
      {"forest training blocked last probabilities", "VexoRandomForestTraining", {"-i", "in/features", "-o", "out", "-m", "in/mask.nrrd"},
       {"out/probs_2.nrrd"}, "Cannot write \"out/probs_2.nrrd\": it is a folder"},
      {"head CT blocked", "VexoNativeHeadCTSegmentation", {"-i", "in/cases", "-o", "out"}, {"out/b.nrrd"},
       "Cannot write \"out/b.nrrd\": it is a folder"},
      {"evaluation blocked", "VexoManualSegmentationEvaluation",
       {"-i", "in", "-o", "out", "-d", "missing.vexo", "-csf", "missing.mps", "-les", "missing.mps", "-bra", "missing.mps"}, {"out/results_3.csv"},
       "Cannot write \"out/results_3.csv\": it is a folder"},
      {"screenshot blocked last picture", "VexoCLScreenshot", {"-i", "in/grey.nrrd", "-o", "out/"}, {"out/screenshot_step-2.png"},
       "Error: Cannot write \"out/screenshot_step-2.png\": it is a folder"},
    };
    return cases;
  }

  class StagedOutputs : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      for (const char *folder : {"in", "in/features", "in/cases", "out"})
        fs::create_directory(Root() / folder);
      WriteNrrd(Root() / "in/mask.nrrd", "uchar", "6 1 1", std::string("\0\3\0\7\0\3", 6));
      WriteNrrd(Root() / "in/image.nrrd", "short", "6 1 1", Shorts({1, 2, 3, 4, 5, 6}));
      WriteNrrd(Root() / "in/features/f.nrrd", "short", "6 1 1", Shorts({6, 5, 4, 3, 2, 1}));
      WriteNrrd(Root() / "in/cube.nrrd", "uchar", "8 8 8", std::string(512, '\x10'));
      WriteNrrd(Root() / "in/grey.nrrd", "short", "4 4 3", Shorts(std::vector<short>(48, 7)));
      std::ofstream(Root() / "in/square.vtk") << "# vtk DataFile Version 3.0\nsquare\nASCII\nDATASET POLYDATA\n"
                                                 "POINTS 4 float\n0 0 0 1 0 0 1 1 0 0 1 0\nPOLYGONS 2 8\n3 0 1 2\n3 0 2 3\n";
      std::ofstream(Root() / "in/two.vexo") << "<project version=\"1\"><member file=\"image.nrrd\"/><member file=\"mask.nrrd\"/></project>\n";
      std::ofstream(Root() / "in/training.csv") << "1,2\n3,4\n";
      std::ofstream(Root() / "in/prediction.csv") << "2,3\n4,5\n";
      // Case files are listed, not read, before the outputs are added.
      std::ofstream(Root() / "in/cases/a.vexo") << "<project version=\"1\"><member file=\"../image.nrrd\"/></project>\n";
      std::ofstream(Root() / "in/cases/b.vexo") << "<project version=\"1\"><member file=\"../image.nrrd\"/></project>\n";
      // Earlier outputs that a failed run must leave as they are.
      std::ofstream(Root() / "out/a.nrrd") << "earlier a";
      std::ofstream(Root() / "out/w0.nrrd") << "earlier w0";
      std::ofstream(Root() / "out/seg.vtk") << "earlier seg";
    }

    const fs::path &Root() const { return m_Folder.Path(); }

    /** Runs `program`: exit 1, `message` on standard error, no hidden folder named there, and the
     *  working folder as it was. */
    void ExpectCleanFailure(const char *program, const Arguments &arguments, const std::string &message) const
    {
      const auto before = vexotest::FolderSnapshot(Root());
      const vexotest::ProgramRun run = vexotest::RunProgram(Root(), Program(program), arguments);
      EXPECT_EQ(1, run.exitCode) << run.err;
      EXPECT_NE(std::string::npos, run.err.find(message)) << "expected: " << message << "\nstderr: " << run.err;
      EXPECT_EQ(std::string::npos, run.err.find(".vexo-")) << run.err;
      EXPECT_EQ(vexotest::SnapshotDifferences(before, vexotest::FolderSnapshot(Root())), std::vector<std::string>());
    }

    vexotest::ScratchFolder m_Folder{"vexo-staged-outputs"};
  };

  class StagedOutputCases : public StagedOutputs, public ::testing::WithParamInterface<std::size_t>
  {
  };

  INSTANTIATE_TEST_SUITE_P(Programs, StagedOutputCases, ::testing::Range<std::size_t>(0, Cases().size()),
                           [](const ::testing::TestParamInfo<std::size_t> &info) { return vexotest::ParameterName(Cases().at(info.param).name); });

  TEST_P(StagedOutputCases, FailWithTheUsersPathAndLeaveTheFolderAsItWas)
  {
    const StagedCase &c = Cases().at(GetParam());
    for (const std::string &folder : c.blocked)
    {
      fs::create_directory(Root() / folder);
      std::ofstream(Root() / folder / "inside.txt") << "kept";
    }
    ExpectCleanFailure(c.program, c.arguments, c.message);
  }

  /** A disk that fills up while the last file is written: the failure comes from a writer that
   *  wrote into the staging folder, and is told with the target's path. */
  TEST_F(StagedOutputs, AFullDiskIsReportedWithTheTargetsPath)
  {
    vexotest::SmallFileSystem disk(Root() / "out/disk", 64 * 1024);
    if (!disk.Mounted())
      GTEST_SKIP() << disk.Reason();
    std::FILE *filler = std::fopen((disk.Path() / "filler").c_str(), "wb");
    ASSERT_NE(nullptr, filler);
    const std::string block(4096, 'x');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0)
    {
    }
    std::fclose(filler);

    ExpectCleanFailure("VexoCLRemoveEmptyVoxels", {"-mi", "in/mask.nrrd", "-mo", "out/disk/pm.nrrd", "-i0", "in/image.nrrd", "-o0", "out/a.nrrd"},
                       "Error: Cannot save \"out/disk/pm.nrrd\" with the writer \"NRRD image\": ");
    ExpectCleanFailure("VexoCLDicom2Nrrd", {"-i", "in/square.vtk", "-o", "out/disk/c.vtk"},
                       "Error: Cannot save \"out/disk/c.vtk\" with the writer \"Surface\": the file cannot be written: No space left on device");
  }
} // namespace
