// Runs the built VexoNativeHeadCTSegmentation on a folder of small annotated cases (project files of a
// CT and a label image) written here, and checks the segmentations, the log and the exit codes.

#include <itkImage.h>
#include <itkImageFileReader.h>
#include <itkImageFileWriter.h>
#include <itkImageIOBase.h>
#include <itkImageIOFactory.h>
#include <itkImageRegionIteratorWithIndex.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "vexoprogramtesthelpers.h"

using ::testing::HasSubstr;

namespace
{
  namespace fs = std::filesystem;

  // The border of each slice is unlabelled, so a case has 10 * 10 * 4 = 400 labelled voxels. Three
  // cases get a budget of 45000 / 3 = 15000 each, so training takes every labelled voxel and the
  // random draws play no part in the expected results.
  constexpr unsigned int Side = 12;
  constexpr unsigned int Slices = 4;

  /** Labels 0..6 of voxel (x, y, z): 0 on the border, else by blocks of x and y. */
  unsigned char Label(long x, long y, long z)
  {
    if (x == 0 || y == 0 || x == Side - 1 || y == Side - 1)
      return 0;
    // The remainder plus 1 stays within 1 to 6, and x / 2 runs from 0 to 5 inside the border, so
    // each row there holds all six labels. Voxel (5, 6, 2) gives 2 + 3 + 2 = 7, remainder 1, label
    // 2.
    return static_cast<unsigned char>(1 + (x / 2 + 3 * (y / 4) + z) % 6);
  }
  /** The class of a label: 1 for 1..3 (CSF), 2 for 4 (LES), 3 for 5 and 6. */
  int ClassOf(int label) { return label == 0 ? 0 : label <= 3 ? 1 : label == 4 ? 2 : 3; }
  // The array is indexed by class, not by label. The class means lie at least 18 apart while the
  // noise added to them has a standard deviation of 1, so the forest can separate the classes
  // without error. 13.9 is also the mean the program passes to ProbabilityMap.
  double ClassMean(int label) { return (const double[]){-100.0, 13.9, 59.0, 32.0}[ClassOf(label)]; }

  // Values are cast to T, so a CT written as short loses the fraction of its noise. The x origin
  // differs by case, which lets a result be matched to the case it came from.
  template <class T>
  void WriteImage(const fs::path &path, const std::function<double(long, long, long)> &f, double originX)
  {
    using ImageType = itk::Image<T, 3>;
    auto image = ImageType::New();
    image->SetRegions(typename ImageType::SizeType{{Side, Side, Slices}});
    const double spacing[3] = {0.5, 0.5, 3.0};
    const double origin[3] = {originX, -20.0, 4.0};
    image->SetSpacing(spacing);
    image->SetOrigin(origin);
    image->Allocate();
    for (itk::ImageRegionIteratorWithIndex<ImageType> it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
      it.Set(static_cast<T>(f(it.GetIndex()[0], it.GetIndex()[1], it.GetIndex()[2])));
    auto writer = itk::ImageFileWriter<ImageType>::New();
    writer->SetInput(image);
    writer->SetFileName(path.string());
    writer->Update();
  }

  // Directory iteration has no specified order, so the names are sorted before they are compared
  // with a fixed list.
  std::vector<std::string> Entries(const fs::path &folder)
  {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Every test starts with three valid cases in one folder and an unrelated file in the other.
  // That file must outlive a run, whether it succeeds or fails. The members are public because the
  // preparation lambdas of the failure cases call them from outside the class.
  class NativeHeadCTSegmentationProgram : public ::testing::Test
  {
  public:
    void SetUp() override
    {
      fs::create_directory(In());
      fs::create_directory(Out());
      std::ofstream(Out() / "keep.txt") << "earlier";
      // c2 lists its label image first: the image with more than 7 values is the CT either way.
      WriteCase("c1", false, 0.0);
      WriteCase("c2", true, 10.0);
      WriteCase("c3", false, 20.0);
    }

    // Writes both images and then the project file that lists them. Calling it again with the same
    // name replaces the case, which is how a test turns a valid case into a broken one.
    void WriteCase(const std::string &name, bool labelsFirst, double originX, bool oneImage = false)
    {
      // The seed follows from the origin, 1, 11 and 21 for the three cases, so the noise differs
      // between cases but repeats from run to run.
      std::mt19937 engine(static_cast<unsigned int>(originX) + 1);
      std::normal_distribution<double> noise(0.0, 1.0);
      WriteImage<short>(In() / (name + "_ct.nrrd"), [&](long x, long y, long z) { return ClassMean(Label(x, y, z)) + noise(engine); }, originX);
      WriteImage<unsigned char>(In() / (name + "_labels.nrrd"), [](long x, long y, long z) { return Label(x, y, z); }, originX);
      // The program takes the first two images in listed order and tells them apart by their
      // number of distinct values. The label image has exactly 7, the most it may have.
      std::string members = labelsFirst ? "<member file=\"" + name + "_labels.nrrd\"/><member file=\"" + name + "_ct.nrrd\"/>"
                                        : "<member file=\"" + name + "_ct.nrrd\"/><member file=\"" + name + "_labels.nrrd\"/>";
      // The label file stays on disk but is no longer listed, so the project yields a single data
      // object.
      if (oneImage)
        members = "<member file=\"" + name + "_ct.nrrd\"/>";
      // The temporary stream closes at the end of the statement, so the file is complete before
      // the program reads it.
      std::ofstream(In() / (name + ".vexo")) << "<project version=\"1\">" << members << "</project>\n";
    }

    const fs::path &Folder() const { return m_Scratch.Path(); }
    fs::path In() const { return Folder() / "in"; }
    fs::path Out() const { return Folder() / "out"; }

    vexotest::ProgramRun Run(const std::vector<std::string> &arguments) const
    {
      return vexotest::RunProgram(Folder(), NATIVE_HEAD_CT_SEGMENTATION_PROGRAM, arguments);
    }

    vexotest::ScratchFolder m_Scratch{"nativeheadctsegmentation"};
  };

  // The program predicts the voxels it was trained on, with well separated classes, so both volume
  // errors must be exactly 0. As equal volumes could still hide misplaced voxels, the written
  // images are compared voxel by voxel as well.
  TEST_F(NativeHeadCTSegmentationProgram, SegmentsEveryCaseAndLogsTheVolumeErrors)
  {
    const auto run = Run({"-i", "in", "-o", "out"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Entries(Out()), (std::vector<std::string>{"c1.nrrd", "c2.nrrd", "c3.nrrd", "keep.txt"}));
    for (const char *name : {"c1.vexo", "c2.vexo", "c3.vexo", "Mean"})
      EXPECT_THAT(run.out, HasSubstr(std::string("[") + name + "] CSF error: 0%\t LES error: 0%\n"));
    EXPECT_LT(run.out.find("[c3.vexo]"), run.out.find("[Mean]"));
    EXPECT_THAT(run.out, HasSubstr("treecount\t\tNOT SET (default 100)"));

    for (const auto &[name, originX] : {std::pair<const char *, double>{"c1.nrrd", 0.0}, {"c2.nrrd", 10.0}, {"c3.nrrd", 20.0}})
    {
      SCOPED_TRACE(name);
      const std::string path = (Out() / name).string();
      auto io = itk::ImageIOFactory::CreateImageIO(path.c_str(), itk::ImageIOFactory::IOFileModeEnum::ReadMode);
      io->SetFileName(path);
      io->ReadImageInformation();
      // The segmentation is built from a matrix of int, so the file holds that type and not the
      // unsigned char of the label image.
      EXPECT_EQ(io->GetComponentType(), itk::IOComponentEnum::INT);
      auto reader = itk::ImageFileReader<itk::Image<int, 3>>::New();
      reader->SetFileName(path);
      reader->Update();
      auto image = reader->GetOutput();
      // Shows that each result kept the geometry of its own case, including c2, where the label
      // image comes first.
      EXPECT_EQ(image->GetOrigin()[0], originX);
      EXPECT_EQ(image->GetSpacing()[2], 3.0);
      // A perfect forest: each labelled voxel gets its class, the border 0.
      for (itk::ImageRegionIteratorWithIndex<itk::Image<int, 3>> it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
        ASSERT_EQ(it.Get(), ClassOf(Label(it.GetIndex()[0], it.GetIndex()[1], it.GetIndex()[2]))) << it.GetIndex();
    }
  }

  // The preparation runs after the fixture has written its valid cases, so it only has to spoil
  // them. The message need only be part of the error output.
  struct FailureCase
  {
    const char *name;
    std::function<void(NativeHeadCTSegmentationProgram &)> prepare;
    const char *message;
  };

  class NativeHeadCTSegmentationFailure : public NativeHeadCTSegmentationProgram, public ::testing::WithParamInterface<FailureCase>
  {
  };

  // The first two are refused before any image is loaded. The last fails only when c3 is loaded
  // for training, after c1 and c2 have been read but before a result is saved.
  const FailureCase FailureCases[] = {
    {"NoCase", [](NativeHeadCTSegmentationProgram &t) { for (const char *c : {"c1", "c2", "c3"}) fs::remove(t.In() / (std::string(c) + ".vexo")); },
     "No case file of the input folder matches the selection \"*.vexo\""},
    {"TwoCasesOneStem",
     [](NativeHeadCTSegmentationProgram &t) {
       fs::rename(t.In() / "c1.vexo", t.In() / "a.b.vexo");
       fs::rename(t.In() / "c2.vexo", t.In() / "a.c.vexo");
     },
     "The case files \"a.b.vexo\" and \"a.c.vexo\" would both give \"a.nrrd\""},
    {"OneImageCase", [](NativeHeadCTSegmentationProgram &t) { t.WriteCase("c3", false, 20.0, true); }, "this one holds 1 data object"},
  };

  // The folders are given with a trailing slash here, unlike in the successful run. Finding only
  // the earlier file afterwards shows that neither results nor temporary files were left behind.
  TEST_P(NativeHeadCTSegmentationFailure, WritesNothing)
  {
    GetParam().prepare(*this);
    const auto run = Run({"-i", "in/", "-o", "out/"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr(GetParam().message));
    EXPECT_EQ(Entries(Out()), std::vector<std::string>{"keep.txt"});
  }

  // The generator names each test after its case instead of a number; googletest needs these names
  // to be unique and free of spaces.
  INSTANTIATE_TEST_SUITE_P(Inputs, NativeHeadCTSegmentationFailure, ::testing::ValuesIn(FailureCases),
                           [](const auto &info) { return std::string(info.param.name); });
} // namespace
