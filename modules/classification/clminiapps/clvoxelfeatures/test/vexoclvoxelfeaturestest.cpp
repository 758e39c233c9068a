// Runs the built VexoCLVoxelFeatures on small images written into a temporary folder and checks the
// exit code, the files it writes, their pixel types and what it prints.

#include <itkImage.h>
#include <itkImageFileWriter.h>
#include <itkImageIOBase.h>
#include <itkImageIOFactory.h>
#include <itkImageRegionIteratorWithIndex.h>

#include <gtest/gtest.h>

#include "vexohostilefiles.h"
#include "vexoprogramtesthelpers.h"
#include "vexosmallfilesystem.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
  using vexotest::ReadFile;
  using RunResult = vexotest::ProgramRun;

  template <class T, unsigned int D>
  void WriteImage(const fs::path& path, unsigned int side)
  {
    using ImageType = itk::Image<T, D>;
    auto image = ImageType::New();
    typename ImageType::SizeType size;
    size.Fill(side);
    image->SetRegions(size);
    image->Allocate();
    std::mt19937 engine(3);
    std::uniform_int_distribution<int> draw(0, 100);
    for (itk::ImageRegionIteratorWithIndex<ImageType> it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
    {
      it.Set(static_cast<T>(draw(engine)));
    }
    auto writer = itk::ImageFileWriter<ImageType>::New();
    writer->SetInput(image);
    writer->SetFileName(path.string());
    writer->Update();
  }

  class VoxelFeaturesProgram : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      fs::create_directories(m_Root / "out");
      m_Volume = (m_Root / "volume.nii.gz").string();
      m_Slice = (m_Root / "slice.nii.gz").string();
      WriteImage<short, 3>(m_Volume, 8);
      WriteImage<float, 2>(m_Slice, 8);
    }

    RunResult Run(const std::vector<std::string>& arguments) const { return vexotest::RunProgram(m_Root, VOXEL_FEATURES_PROGRAM, arguments); }

    /** Runs on the 3-D short volume with the output prefix out/out and the given further arguments. */
    RunResult RunOnVolume(std::vector<std::string> arguments, const std::string& input = "") const
    {
      arguments.insert(arguments.begin(), {"-i", input.empty() ? m_Volume : input, "-o", "out/out"});
      return Run(arguments);
    }

    void ClearOutput() const
    {
      fs::remove_all(m_Root / "out");
      fs::create_directories(m_Root / "out");
    }

    std::vector<std::string> OutputFiles() const
    {
      std::vector<std::string> names;
      for (const auto& entry : fs::directory_iterator(m_Root / "out"))
      {
        names.push_back(entry.path().filename().string());
      }
      std::sort(names.begin(), names.end());
      return names;
    }

    /** Component type of an output file, as ITK reads it. */
    itk::IOComponentEnum ComponentType(const std::string& name) const
    {
      const std::string path = (m_Root / "out" / name).string();
      auto io = itk::ImageIOFactory::CreateImageIO(path.c_str(), itk::CommonEnums::IOFileMode::ReadMode);
      if (!io)
      {
        ADD_FAILURE() << "no reader for " << path;
        return itk::IOComponentEnum::UNKNOWNCOMPONENTTYPE;
      }
      io->SetFileName(path);
      io->ReadImageInformation();
      return io->GetComponentType();
    }

    /** Every file of a folder with its content, to show that a failed run changed nothing. */
    static std::map<std::string, std::string> Snapshot(const fs::path& folder)
    {
      std::map<std::string, std::string> files;
      for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = entry.is_regular_file() ? ReadFile(entry.path()) : "(not a file)";
      return files;
    }

    static std::vector<std::string> Names(const std::string& stem, int count, const std::string& extension = ".nii.gz")
    {
      std::vector<std::string> names;
      for (int i = 0; i < count; ++i)
      {
        names.push_back("out" + stem + std::to_string(i) + extension);
      }
      std::sort(names.begin(), names.end());
      return names;
    }

    vexotest::ScratchFolder m_Scratch{"voxelfeatures-test"};
    fs::path m_Root = m_Scratch.Path();
    std::string m_Volume;
    std::string m_Slice;
  };
} // namespace

TEST_F(VoxelFeaturesProgram, ParseFailureAndHelp)
{
  EXPECT_EQ(1, Run({}).exitCode);
  EXPECT_EQ(1, Run({"-i", m_Volume}).exitCode); // "output" is required
  EXPECT_EQ(1, Run({"-i", m_Volume, "-o", "out/out", "--bogus", "1"}).exitCode);
  // Help, asked for in either form and beside other options, prints the help text and reads nothing.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, {"-i", (m_Root / "missing.nii.gz").string(), "-h"}, {"-o", "out/out", "-g", "1", "-h"}})
  {
    const RunResult help = Run(arguments);
    EXPECT_EQ(0, help.exitCode);
    for (const char* text : {"Global Image Feature calculator", "Classification Tools", "--image, -i", "Input Image",
                             "Gaussian Filter. Followed by the used variances"})
      EXPECT_NE(std::string::npos, help.out.find(text)) << text;
    EXPECT_EQ("", help.err);
  }
  EXPECT_TRUE(OutputFiles().empty());
}

TEST_F(VoxelFeaturesProgram, WithoutFeatureOptionsOnlyTheChecksAreLogged)
{
  const RunResult result = RunOnVolume({});
  EXPECT_EQ(0, result.exitCode);
  EXPECT_EQ("Check for Local Histogram...\nCheck for Local Histogram...\nCheck for Local Histogram...\n"
            "Check for Gaussian...\nCheck for DoG...\nCheck for LoG...\nCheck for HoG...\n",
            result.out);
  EXPECT_TRUE(OutputFiles().empty());
}

TEST_F(VoxelFeaturesProgram, WritesOneFilePerResultUnderItsName)
{
  struct Case
  {
    std::vector<std::string> arguments;
    std::vector<std::string> files;
  };
  auto concat = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    std::sort(a.begin(), a.end());
    return a;
  };
  const Case cases[] = {
    {{"-g", "1;2.5"}, {"out-gaussian-1.nii.gz", "out-gaussian-2.5.nii.gz"}},
    {{"-g", "0.1234567;1000000"}, {"out-gaussian-0.123457.nii.gz", "out-gaussian-1e+06.nii.gz"}},
    {{"-g", "1;2;"}, {"out-gaussian-1.nii.gz", "out-gaussian-2.nii.gz"}},
    {{"-g", "1,5"}, {"out-gaussian-1.nii.gz"}},
    {{"-e", ".nrrd", "-g", "1"}, {"out-gaussian-1.nrrd"}},
    {{"-dog", "1", "-log", "2"}, {"out-dog-1.nii.gz", "out-log-2.nii.gz"}},
    {{"-hog", "4"}, {"out-hog0-4.nii.gz", "out-hog1-4.nii.gz", "out-hog2-4.nii.gz"}},
    {{"-lh", "-3;0.6"}, Names("-lh", 11)},
    {{"-lh", "-3;0.6;7"}, Names("-lh", 11)}, // the third value is not read
    {{"-lh2", "-3;3;6"}, Names("-lh2", 6)},
    {{"-ls", "2.9;3"}, concat(Names("-lstat2_", 5), Names("-lstat3_", 5))},
    {{"-lh", "-3", "-g", "1"}, {"out-gaussian-1.nii.gz"}}, // the missing values skip only their option
  };
  for (const auto& c : cases)
  {
    std::string description;
    for (const auto& a : c.arguments)
      description += a + " ";
    ClearOutput();
    const RunResult result = RunOnVolume(c.arguments);
    EXPECT_EQ(0, result.exitCode) << description << result.err;
    EXPECT_EQ(c.files, OutputFiles()) << description;
  }
}

TEST_F(VoxelFeaturesProgram, LogsAsItGoes)
{
  RunResult result = RunOnVolume({"-g", "1;2.5"});
  EXPECT_NE(std::string::npos,
            result.out.find("Check for Gaussian...\nCalculate Gaussian... 1;2.5\nGaussian with sigma: 1\nWrite output:\n"
                            "Gaussian with sigma: 2.5\nWrite output:\nCheck for DoG...\n"))
    << result.out;
  ClearOutput();
  result = RunOnVolume({"-lh", "-3", "-lh2", "-3;3", "-ls", ""});
  EXPECT_EQ(0, result.exitCode);
  EXPECT_EQ("Check for Local Histogram...\nMissing Delta and Offset for Local Histogram\n"
            "Check for Local Histogram...\nMissing Delta and Offset for Local Histogram\n"
            "Check for Local Histogram...\nMissing Rage\n"
            "Check for Gaussian...\nCheck for DoG...\nCheck for LoG...\nCheck for HoG...\n",
            result.out);
  EXPECT_TRUE(OutputFiles().empty());
}

TEST_F(VoxelFeaturesProgram, PixelTypesOfTheResults)
{
  // Filters keep the short input's type; eigenvalues are double. A 2-D image gets two of them.
  ASSERT_EQ(0, RunOnVolume({"-g", "1", "-ls", "1", "-lh", "-3;0.6", "-hog", "1"}).exitCode);
  EXPECT_EQ(itk::IOComponentEnum::SHORT, ComponentType("out-gaussian-1.nii.gz"));
  EXPECT_EQ(itk::IOComponentEnum::SHORT, ComponentType("out-lstat1_3.nii.gz"));
  EXPECT_EQ(itk::IOComponentEnum::SHORT, ComponentType("out-lh5.nii.gz"));
  EXPECT_EQ(itk::IOComponentEnum::DOUBLE, ComponentType("out-hog2-1.nii.gz"));

  ClearOutput();
  ASSERT_EQ(0, RunOnVolume({"-hog", "4", "-dog", "2"}, m_Slice).exitCode);
  EXPECT_EQ((std::vector<std::string>{"out-dog-2.nii.gz", "out-hog0-4.nii.gz", "out-hog1-4.nii.gz"}), OutputFiles());
  EXPECT_EQ(itk::IOComponentEnum::FLOAT, ComponentType("out-dog-2.nii.gz"));
}

TEST_F(VoxelFeaturesProgram, InvalidValuesFailBeforeAnythingIsWritten)
{
  struct Case
  {
    std::vector<std::string> arguments;
    const char* message; // part of the message on stderr
  };
  const Case cases[] = {
    {{"-ls", "-1"}, "\"local-statistic\""},
    {{"-ls", "2;40000"}, "\"local-statistic\""},
    {{"-lh2", "0;1;0.4"}, "\"local-histogram2\""},
    {{"-g", "1;-1"}, "\"gaussian\""},
    {{"-dog", "-1"}, "\"difference-of-gaussian\""},
    {{"-log", "-1"}, "\"laplace-of-gauss\""},
    {{"-hog", "0"}, "\"hessian-of-gauss\""},
    {{"-g", "1", "-hog", "-2"}, "\"hessian-of-gauss\""}, // valid Gaussian, but nothing is written
    {{"-e", "nrrd", "-g", "1"}, "extension \"nrrd\""},
    {{"-e", ".xyz", "-g", "1"}, "extension \".xyz\""},
    // A piece that is no finite number is an error, not 0 or the largest double.
    {{"-g", "abc"}, "Invalid value \"abc\" for \"gaussian\": entry 1 (\"abc\") is not a number"},
    {{"-g", "nan"}, "\"gaussian\""},
    {{"-g", "1;inf"}, "entry 2 (\"inf\") is not a number"},
    {{"-ls", "abc"}, "\"local-statistic\""},
    {{"-lh", "a;b"}, "\"local-histogram\""},
    {{"-lh2", "0;1;1e999"}, "\"local-histogram2\""},
    {{"-g", "1;;2"}, "entry 2 (\"\") is not a number"},
    // Bins whose outputs would not fit into memory: 2^31 - 1 bins of 512 voxels of 2 bytes and 4096 bytes each.
    {{"-lh2", "0;1;2147483647"}, "\"local-histogram2\" with 2147483647 bins needs 10995116272640 bytes"},
    // Two values with one file name would overwrite the first result with the second.
    {{"-g", "1e-7;1.0000001e-7"}, "the run writes that file twice"},
  };
  for (const auto& c : cases)
  {
    std::string description;
    for (const auto& a : c.arguments)
      description += a + " ";
    const RunResult result = RunOnVolume(c.arguments);
    EXPECT_NE(0, result.exitCode) << description;
    EXPECT_NE(std::string::npos, result.err.find(c.message)) << description << ": " << result.err;
    EXPECT_EQ("", result.out) << description; // not even the first check line
    EXPECT_TRUE(OutputFiles().empty()) << description;
  }
}

TEST_F(VoxelFeaturesProgram, UnusableInputsAndOutputsFailWithAMessage)
{
  // No such file; a file that holds no image; an output folder that does not exist.
  RunResult result = RunOnVolume({"-g", "1"}, (m_Root / "missing.nii.gz").string());
  EXPECT_NE(0, result.exitCode);
  EXPECT_NE(std::string::npos, result.err.find("missing.nii.gz")) << result.err;

  std::ofstream((m_Root / "notanimage.nii.gz").string()) << "plain text";
  result = RunOnVolume({"-g", "1"}, (m_Root / "notanimage.nii.gz").string());
  EXPECT_NE(0, result.exitCode);
  EXPECT_NE(std::string::npos, result.err.find("notanimage.nii.gz")) << result.err;

  result = Run({"-i", m_Volume, "-o", "nofolder/out", "-g", "1"});
  EXPECT_NE(0, result.exitCode);
  EXPECT_NE(std::string::npos, result.err.find("nofolder")) << result.err;
  EXPECT_FALSE(fs::exists(m_Root / "nofolder"));

  // A 4-D image reaches the dispatch, which rejects its dimension.
  const std::string series = (m_Root / "series.nii.gz").string();
  WriteImage<float, 4>(series, 3);
  result = RunOnVolume({"-g", "1"}, series);
  EXPECT_NE(0, result.exitCode);
  EXPECT_NE(std::string::npos, result.err.find("Dimension 4 is not in (2)(3)")) << result.err;
  EXPECT_TRUE(OutputFiles().empty());
}

TEST_F(VoxelFeaturesProgram, RunsThatCannotFinishLeaveTheOutputFolderAsItWas)
{
  // Results of an earlier run that a failed run must not touch.
  ASSERT_EQ(0, RunOnVolume({"-g", "1", "-lh", "0;10"}).exitCode);
  const auto earlier = Snapshot(m_Root / "out");
  const std::string voxel = (m_Root / "voxel.nii.gz").string();
  WriteImage<short, 3>(voxel, 1);

  struct Case
  {
    std::vector<std::string> arguments;
    std::string input;
    const char* message;
  };
  const std::string longPrefix = "out/" + std::string(240, 'p'); // "-lh0.nii.gz" fits 255 characters, "-lstat1_0.nii.gz" not
  const Case cases[] = {
    // A 1 x 1 x 1 image: Gaussian, statistics and histograms could be written, the Hessian not.
    {{"-o", "out/out", "-g", "1", "-ls", "1", "-lh", "0;10", "-hog", "1"}, voxel, "\"hessian-of-gauss\" needs at least 4 voxels"},
    {{"-o", "out/out", "-log", "1"}, voxel, "\"laplace-of-gauss\" needs at least 4 voxels"},
    {{"-o", longPrefix, "-lh", "0;10", "-ls", "1"}, m_Volume, "the file system takes at most 255"},
  };
  for (const auto& c : cases)
  {
    std::vector<std::string> arguments = {"-i", c.input};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const RunResult result = Run(arguments);
    EXPECT_NE(0, result.exitCode) << c.message;
    EXPECT_NE(std::string::npos, result.err.find(c.message)) << result.err;
    EXPECT_EQ(earlier, Snapshot(m_Root / "out")) << c.message;
  }
}

TEST_F(VoxelFeaturesProgram, FailedWritesFailTheRunAndKeepTheEarlierOutputs)
{
  vexotest::SmallFileSystem disk(m_Root / "disk", 256 * 1024);
  if (!disk.Mounted())
    GTEST_SKIP() << disk.Reason();
  // 32^3 floats: 128 kB a result, so that the eleven histogram images overflow the disk.
  const std::string large = (m_Root / "large.nii.gz").string();
  WriteImage<float, 3>(large, 32);
  const std::string prefix = (disk.Path() / "out").string();
  for (const char* extension : {".nii.gz", ".nii", ".mha", ".nrrd"})
  {
    SCOPED_TRACE(extension);
    for (const auto& entry : fs::directory_iterator(disk.Path()))
      fs::remove_all(entry.path());
    // The earlier results: from the small volume, under the names the large run writes too.
    ASSERT_EQ(0, Run({"-i", m_Volume, "-o", prefix, "-e", extension, "-g", "1", "-lh", "0;10"}).exitCode);
    const auto earlier = Snapshot(disk.Path());
    const RunResult result = Run({"-i", large, "-o", prefix, "-e", extension, "-g", "1", "-lh", "0;10"});
    EXPECT_NE(0, result.exitCode);
    EXPECT_NE(std::string::npos, result.err.find(disk.Path().string())) << result.err;
    EXPECT_EQ(earlier, Snapshot(disk.Path()));
  }

  // A log that cannot be written fails the run too, before anything is published.
  if (fs::exists("/dev/full"))
  {
    const std::string command = "cd " + vexotest::ShellQuote(m_Root.string()) + " && " + vexotest::ShellQuote(VOXEL_FEATURES_PROGRAM) +
                                " -i " + vexotest::ShellQuote(m_Volume) + " -o out/full -g 1 > /dev/full 2> stderr.txt";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0);
    EXPECT_NE(std::string::npos, ReadFile(m_Root / "stderr.txt").find("standard output"));
    EXPECT_FALSE(fs::exists(m_Root / "out" / "full-gaussian-1.nii.gz"));
  }
}

TEST_F(VoxelFeaturesProgram, FilesWrittenOnManyThreadsAreThoseOfOneThread)
{
  // The results of one computation are written side by side on as many threads as the filters get;
  // on one thread they are written one after the other. Same files, byte for byte, in every format
  // (the gzip stream of .nii.gz included).
  const std::string large = (m_Root / "large.nii.gz").string();
  WriteImage<float, 3>(large, 20);
  const char* const variable = "ITK_GLOBAL_DEFAULT_NUMBER_OF_THREADS";
  const char* const previous = std::getenv(variable);
  const std::string kept = previous ? previous : "";
  for (const char* extension : {".nii.gz", ".nrrd", ".mha"})
  {
    SCOPED_TRACE(extension);
    std::map<std::string, std::map<std::string, std::string>> runs;
    for (const char* threads : {"1", "8"})
    {
      ::setenv(variable, threads, 1);
      ClearOutput();
      const RunResult result =
        Run({"-i", large, "-o", "out/out", "-e", extension, "-g", "1;2", "-lh", "0;10", "-ls", "1", "-hog", "1"});
      EXPECT_EQ(0, result.exitCode) << result.err;
      runs[threads] = Snapshot(m_Root / "out");
    }
    EXPECT_EQ(2u + 11u + 5u + 3u, runs["8"].size());
    EXPECT_TRUE(runs["1"] == runs["8"]);
  }
  if (previous)
    ::setenv(variable, kept.c_str(), 1);
  else
    ::unsetenv(variable);
}

TEST_F(VoxelFeaturesProgram, RunsWithoutDicomInputLoadNoDicomLibrary)
{
  // The DICOM library builds its dictionaries when it is loaded; a run on a NIfTI file never loads
  // it. The dynamic loader names every library it opens.
  ::setenv("LD_DEBUG", "files", 1);
  const RunResult result = RunOnVolume({"-g", "1"});
  ::unsetenv("LD_DEBUG");
  EXPECT_EQ(0, result.exitCode);
  EXPECT_NE(std::string::npos, result.err.find("libVexoCore")) << "the loader's report is missing";
  EXPECT_EQ(std::string::npos, result.err.find("gdcm"));
  EXPECT_EQ(std::string::npos, result.err.find("VexoCoreDicom"));
  // Nor VTK: only the VTK view of an image needs it, which lives in a library of its own.
  EXPECT_EQ(std::string::npos, result.err.find("libvtk"));
}

TEST_F(VoxelFeaturesProgram, DamagedInputFilesFailWithAMessageNamingThem)
{
  fs::create_directories(m_Root / "hostile");
  for (const vexo_hostile::HostileFile& file : vexo_hostile::WriteHostileFiles(m_Root / "hostile"))
  {
    SCOPED_TRACE(file.label);
    const RunResult result = RunOnVolume({"-g", "1"}, file.path.string());
    EXPECT_EQ(1, result.exitCode);
    EXPECT_NE(std::string::npos, result.err.find(file.path.string())) << result.err;
    EXPECT_TRUE(OutputFiles().empty());
  }
}

TEST_F(VoxelFeaturesProgram, LocalStatisticRadiusBeyondTheImageIsComputedWithTheCoveringRadius)
{
  // The 8 x 8 x 8 volume: radius 7 already reaches every voxel of a slice from every voxel.
  const RunResult result = RunOnVolume({"-e", ".nrrd", "-ls", "32767;7"});
  ASSERT_EQ(0, result.exitCode) << result.err;
  EXPECT_NE(std::string::npos, result.err.find("The radius 32767 of \"local-statistic\" reaches past the image")) << result.err;
  for (int j = 0; j < 5; ++j)
  {
    const std::string suffix = "_" + std::to_string(j) + ".nrrd";
    EXPECT_EQ(ReadFile(m_Root / "out" / ("out-lstat7" + suffix)), ReadFile(m_Root / "out" / ("out-lstat32767" + suffix))) << j;
  }
}
