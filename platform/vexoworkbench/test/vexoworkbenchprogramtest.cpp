/*
 * Runs the workbench program as a separate process and judges it by its exit code, its error
 * output and the screenshots it writes. The fixture fills a scratch folder with small input files,
 * and the program runs there, so relative arguments refer to that folder. Run starts the program
 * with the given arguments alone, while RunWithTestPlugin puts the option for the test plug-in's
 * folder before them. Several tests read the screenshot folder before and after a run, to show
 * that a failing run leaves earlier pictures as they were.
 */
#include <gtest/gtest.h>

#include <QSize>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "vexocoreimage.h"
#include "vexoguitesting.h"
#include "vexoimageaccessor.h"
#include "vexoioutil.h"
#include "vexoprogramtesthelpers.h"
#include "vexosmallfilesystem.h"
#include "vexoworkbenchfixture.h"

namespace
{
  namespace fs = std::filesystem;

  const std::string TestViewId = "org.vexo.views.testview";
  const std::string DataManagerId = "org.vexo.views.datamanager";
  /** The options that add the test plug-in's folder: the folder beside the program holds the
   *  suite's plug-ins alone. */
  const std::vector<std::string> WithTestPlugin = {"--plugin-folder", vexotest::TestPluginFolder().toStdString()};

  /** A 3-D image of `sizes` whose voxel i holds value(i). */
  template <class T, class Value>
  void SaveImage(const fs::path &path, itk::IOComponentEnum component, std::vector<unsigned int> sizes, Value value)
  {
    auto image = vexo::Image::New();
    // `component` has to describe T, as SHORT does for short, because the voxels are written
    // through a T pointer below.
    image->InitializeLayout(vexo::MakePixelType(component, itk::IOPixelEnum::SCALAR, 1), 3, sizes.data());
    {
      // The accessor lives in a scope of its own, so write access has ended before the image is
      // saved.
      vexo::ImageWriteAccessor write(image);
      T *voxels = static_cast<T *>(write.GetData());
      for (unsigned int i = 0; i < sizes[0] * sizes[1] * sizes[2]; ++i)
        voxels[i] = value(i);
    }
    vexo::IOUtil::Save(image, path.string());
  }

  // Reads in binary mode, so that pictures can be compared byte for byte. A file that cannot be
  // opened gives an empty string.
  std::string ReadBytes(const fs::path &path)
  {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

  class WorkbenchProgramTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      const fs::path &root = m_Folder.Path();
      // A grey ramp with a bright square; the segmentation marks the square 1 and a corner 2.
      SaveImage<short>(root / "ct.nrrd", itk::IOComponentEnum::SHORT, {32, 32, 4}, [](unsigned int i) {
        // x runs fastest, and the last % 32 drops the slice, so all four slices are alike. Voxel
        // 330 has x = 10 and y = 10 and lies in the square; voxel 1354, which is 1024 further, is
        // the same place in the next slice.
        const unsigned int x = i % 32, y = i / 32 % 32;
        // The ramp reaches at most 310, at x = 31, so the square at 1000 stands out clearly.
        return static_cast<short>(x >= 10 && x < 20 && y >= 10 && y < 20 ? 1000 : 10 * x);
      });
      SaveImage<unsigned char>(root / "gtv.nrrd", itk::IOComponentEnum::UCHAR, {32, 32, 4}, [](unsigned int i) {
        const unsigned int x = i % 32, y = i / 32 % 32;
        // The same square as in ct.nrrd gets 1, the 4 by 4 corner at the origin gets 2 and the
        // rest 0. Voxel 0 is therefore 2 and voxel 330 is 1.
        return static_cast<unsigned char>(x >= 10 && x < 20 && y >= 10 && y < 20 ? 1 : x < 4 && y < 4 ? 2 : 0);
      });
      // The voxels are 0, 0.5, 1 and 1.5. The program must refuse them as labels and name 0.5, the
      // first that is not whole.
      SaveImage<float>(root / "halves.nrrd", itk::IOComponentEnum::FLOAT, {2, 2, 1}, [](unsigned int i) { return 0.5f * i; });
      std::ofstream(root / "notes.txt") << "no image here\n";
      // The folder has to exist beforehand, because the program refuses a missing screenshot
      // folder and does not create it.
      fs::create_directories(root / "shots");
    }

    vexotest::ProgramRun Run(const std::vector<std::string> &arguments) const
    {
      return vexotest::RunProgram(m_Folder.Path(), VEXO_WORKBENCH_PROGRAM, arguments);
    }
    /** A run with the test plug-in's folder named before `arguments`. */
    vexotest::ProgramRun RunWithTestPlugin(std::vector<std::string> arguments) const
    {
      // Placed in front, so the arguments of the test keep their own order after it.
      arguments.insert(arguments.begin(), WithTestPlugin.begin(), WithTestPlugin.end());
      return Run(arguments);
    }

    vexotest::ScratchFolder m_Folder{"vexo-workbench"};
  };

  /** Every file of `folder` by name, with its bytes. */
  std::map<std::string, std::string> FilesIn(const fs::path &folder)
  {
    std::map<std::string, std::string> files;
    for (const auto &entry : fs::directory_iterator(folder))
      files[entry.path().filename().string()] = ReadBytes(entry.path());
    return files;
  }

  TEST_F(WorkbenchProgramTest, RefusesWhatItCannotShowBeforeAnyWindowAndWritesScreenshots)
  {
    const vexotest::ProgramRun run = RunWithTestPlugin({"ct.nrrd", "--segmentation", "gtv.nrrd", "--open", TestViewId, "--screenshot", "shots"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // One picture is expected per open view, the data manager's included, although --open names
    // just the test view.
    for (const std::string &id : {DataManagerId, TestViewId})
    {
      const fs::path shot = m_Folder.Path() / "shots" / (id + ".png");
      const QSize size = vexotest::PngSize(shot.string());
      ASSERT_TRUE(size.isValid()) << shot;
      EXPECT_GT(size.width(), 100);
      EXPECT_GT(size.height(), 100);
      // Kept in the build folder for a look.
      fs::create_directories("screenshots");
      // The target lies in the working folder of the test, not in the scratch folder, and is
      // overwritten so that a repeated run does not fail on it.
      fs::copy_file(shot, fs::path("screenshots") / ("host-" + id + ".png"), fs::copy_options::overwrite_existing);
    }
    // The successful run supplies the pictures that the refusals below must leave untouched, so it
    // has to come first.
    const auto earlier = FilesIn(m_Folder.Path() / "shots");
    EXPECT_EQ(earlier.size(), 2u);

    // Each refusal writes no picture and leaves the earlier ones byte-identical.
    const struct Case
    {
      const char *what;
      std::vector<std::string> arguments;
      int exitCode;
      // Each of these texts must occur in the error output, so a refusal has to name the argument
      // at fault. An empty list, as for help, asks for nothing.
      std::vector<std::string> inError;
    } cases[] = {
      {"a file that holds no image", {"notes.txt", "--screenshot", "shots"}, 1, {"notes.txt"}},
      {"a segmentation of halves", {"ct.nrrd", "--segmentation", "halves.nrrd", "--screenshot", "shots"}, 1, {"not a label image", "halves.nrrd", "0.5"}},
      {"an unknown view id", {"ct.nrrd", "--open", "org.vexo.views.nowhere", "--screenshot", "shots"}, 1, {"org.vexo.views.nowhere"}},
      {"a missing screenshot folder", {"ct.nrrd", "--screenshot", "missing"}, 1, {"missing"}},
      {"a view id that is no file name", {"--open", "../escape", "--screenshot", "shots"}, 1, {"../escape"}},
      {"a missing plug-in folder", {"--plugin-folder", "nowhere", "--screenshot", "shots"}, 1, {"nowhere"}},
      {"a missing algorithm folder", {"--algorithm-folder", "nowhere", "--screenshot", "shots"}, 1,
       {"The algorithm folder does not exist", "nowhere"}},
      {"help", {"--help"}, 0, {}},
    };
    for (const Case &c : cases)
    {
      SCOPED_TRACE(c.what);
      const vexotest::ProgramRun refused = Run(c.arguments);
      EXPECT_EQ(refused.exitCode, c.exitCode) << refused.err;
      for (const std::string &text : c.inError)
        EXPECT_NE(refused.err.find(text), std::string::npos) << refused.err;
      // The maps are compared inside EXPECT_TRUE, which keeps the raw bytes of the pictures out of
      // the output when they differ.
      EXPECT_TRUE(FilesIn(m_Folder.Path() / "shots") == earlier);
    }
    // The refused run must not have created the folder it complained about.
    EXPECT_FALSE(fs::exists(m_Folder.Path() / "missing"));
  }

  TEST_F(WorkbenchProgramTest, StartedAsAUserStartsItTheWorkbenchKnowsNoTestView)
  {
    // The Views menu lists the views the started plug-ins declare. With no folder named the
    // program knows no test view: it refuses to open it and writes no picture.
    const std::vector<std::string> arguments = {"ct.nrrd", "--open", TestViewId, "--screenshot", "shots"};
    const vexotest::ProgramRun run = Run(arguments);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("No started plug-in declares the view"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(TestViewId), std::string::npos) << run.err;
    // The folder started out empty in this test, so not even the data manager's picture may
    // appear: the view id is refused before anything is written.
    EXPECT_TRUE(fs::is_empty(m_Folder.Path() / "shots"));

    // The test plug-in's folder, named, brings it.
    const vexotest::ProgramRun named = RunWithTestPlugin(arguments);
    EXPECT_EQ(named.exitCode, 0) << named.err;
    EXPECT_TRUE(fs::exists(m_Folder.Path() / "shots" / (TestViewId + ".png")));
  }

  TEST_F(WorkbenchProgramTest, TheAlgorithmBrowserListsTheAlgorithmFoldersGiven)
  {
    // A relative folder is taken from the working folder at start and searched as absolute.
    fs::create_directories(m_Folder.Path() / "algorithms");
    // Copies a single library, so the folder given to the program holds this algorithm and nothing
    // else.
    fs::copy_file(fs::path(TEST_ALGORITHM_FOLDER) / "orvdemocentroid.orvalg.so", m_Folder.Path() / "algorithms" / "orvdemocentroid.orvalg.so");
    const std::string browser = "org.vexo.views.orvane.algorithm.browser";
    // No plug-in folder is named: the browser view comes with the plug-ins that the program loads
    // by itself.
    const vexotest::ProgramRun run = Run({"--algorithm-folder", "algorithms", "--open", browser, "--screenshot", "shots"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const fs::path shot = m_Folder.Path() / "shots" / (browser + ".png");
    const QSize size = vexotest::PngSize(shot.string());
    ASSERT_TRUE(size.isValid()) << shot;
    // Kept in the build folder for a look: the demo is listed with its library.
    fs::create_directories("screenshots");
    fs::copy_file(shot, fs::path("screenshots") / ("host-" + browser + ".png"), fs::copy_options::overwrite_existing);
  }

  TEST_F(WorkbenchProgramTest, AFullDiskFailsTheRunAndKeepsTheEarlierScreenshot)
  {
    vexotest::SmallFileSystem disk(m_Folder.Path() / "disk", 48 * 1024);
    // Where the small file system cannot be mounted, the test is skipped with the reason instead
    // of failing.
    if (!disk.Mounted())
      GTEST_SKIP() << disk.Reason();
    const fs::path earlier = disk.Path() / (DataManagerId + ".png");
    // The temporary stream is closed at the end of the statement, so the 4 KiB are written before
    // the filler takes its 40 KiB of the 48.
    std::ofstream(earlier, std::ios::binary) << std::string(4096, 'e');
    // Leave about 2 KiB: too little for either picture.
    std::ofstream(disk.Path() / "filler", std::ios::binary) << std::string(40 * 1024, 'f');
    const std::string before = ReadBytes(earlier);

    const vexotest::ProgramRun run = RunWithTestPlugin({"ct.nrrd", "--open", TestViewId, "--screenshot", disk.Path().string()});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("Error: "), std::string::npos) << run.err;
    // Shows that the run got past the check of the view id, so that its failure comes from the
    // full disk.
    EXPECT_EQ(run.err.find("No started plug-in declares the view"), std::string::npos) << "the disk fails the run, not the view id: " << run.err;
    // The earlier picture has the same name as the one the run tries to write, so it survives only
    // if a failed write does not touch it.
    EXPECT_EQ(ReadBytes(earlier), before);
    std::vector<std::string> left;
    for (const auto &entry : fs::directory_iterator(disk.Path()))
      left.push_back(entry.path().filename().string());
    // Sorted because a directory is listed in no fixed order. The exact list also shows that no
    // partly written or temporary file stays behind.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"filler", DataManagerId + ".png"}));
  }
} // namespace
