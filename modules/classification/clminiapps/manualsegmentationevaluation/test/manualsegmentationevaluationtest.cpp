// Runs the built VexoManualSegmentationEvaluation on a small project (raw image and class mask) and
// point sets written here, and checks the results file, the log and the exit codes.

#include <itkImage.h>
#include <itkImageFileWriter.h>
#include <itkImageRegionIteratorWithIndex.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>

#include "vexoprogramtesthelpers.h"

using ::testing::HasSubstr;

namespace
{
  namespace fs = std::filesystem;

  // Each test writes its inputs to a scratch folder, runs the program as a process of its own and
  // checks what it leaves behind. SetUp writes a complete, working set of inputs, and a test then
  // replaces or removes single files before it calls Run. Label drives both the mask and the raw
  // intensities, so the two images agree, and the listed points have to be chosen to fall into the
  // bands it yields.
  constexpr unsigned int Side = 16;
  constexpr unsigned int Slices = 6;
  // Neither the origin nor the spacing is trivial, so the program finds the right voxels only if
  // it converts world points through the image geometry.
  const double Origin[3] = {10.0, -5.0, 2.0};
  const double Spacing[3] = {0.8, 0.8, 2.0};

  /** Labels 0..6 of voxel (x, y, z): 0 on the border of each plane, else in bands of x: 1, 2, 3 (CSF),
   *  4 (LES), 5, 6 (BRA). */
  int Label(long x, long y, long)
  {
    if (x == 0 || y == 0 || x == Side - 1 || y == Side - 1)
      return 0;
    // Integer division cuts x = 1 to 14 into six bands: 1-3, 4-5, 6-7, 8-10, 11-12 and 13-14 get
    // the labels 1 to 6. For x = 9, 8 * 6 / 14 = 3 gives label 4. The bands follow Side even when
    // an image is written smaller.
    return 1 + static_cast<int>((x - 1) * 6 / (Side - 2));
  }
  // The intensities are the means of the program's three probability maps, 13.9, 59.0 and 32.0.
  // The label must be 0 to 6, as it indexes the array directly.
  double Intensity(int label) { return (const double[]){0.0, 13.9, 13.9, 13.9, 59.0, 32.0, 32.0}[label]; }

  template <class T>
  void WriteImage(const fs::path &path, const std::function<double(long, long, long)> &f, unsigned int side = Side)
  {
    using ImageType = itk::Image<T, 3>;
    auto image = ImageType::New();
    // `side` sets x and y only; the number of slices stays the same.
    image->SetRegions(typename ImageType::SizeType{{side, side, Slices}});
    image->SetSpacing(Spacing);
    image->SetOrigin(Origin);
    image->Allocate();
    // The voxels are visited in a fixed order, so an `f` that draws random numbers gives the same
    // image for the same seed.
    for (itk::ImageRegionIteratorWithIndex<ImageType> it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
      it.Set(static_cast<T>(f(it.GetIndex()[0], it.GetIndex()[1], it.GetIndex()[2])));
    auto writer = itk::ImageFileWriter<ImageType>::New();
    writer->SetInput(image);
    writer->SetFileName(path.string());
    writer->Update();
  }

  /** A point set of the world points of the given voxels. */
  void WritePoints(const fs::path &path, const std::vector<std::array<double, 3>> &voxels)
  {
    std::ofstream file(path);
    file << "<pointset version=\"1\"><timestep>\n";
    for (std::size_t id = 0; id < voxels.size(); ++id)
    {
      file << "<point id=\"" << id << "\"";
      // World coordinate = origin + index * spacing, which holds because the images have no
      // rotation. Voxel (9, 4, 1) becomes (17.2, -1.8, 4).
      for (unsigned int d = 0; d < 3; ++d)
        file << " " << "xyz"[d] << "=\"" << Origin[d] + voxels[id][d] * Spacing[d] << "\"";
      file << "/>\n";
    }
    file << "</timestep></pointset>\n";
  }

  // A final newline adds no extra element, so a text of 20 newlines gives 20 empty lines.
  std::vector<std::string> Lines(const std::string &text)
  {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
      lines.push_back(line);
    return lines;
  }

  std::vector<std::string> Entries(const fs::path &folder)
  {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    // A directory iterator has no defined order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  }

  /** in/ holding data.vexo (raw.nrrd: the class intensities plus noise, mask.nrrd: labels 0..6) and
   *  point sets of 5 CSF, 3 LES and 1 BRA points inside their classes; out/ holding one earlier file. */
  class ManualSegmentationEvaluationProgram : public ::testing::Test
  {
  public:
    void SetUp() override
    {
      fs::create_directory(In());
      fs::create_directory(Out());
      // Lets the tests see that a successful run keeps other files and that a failed one adds
      // nothing.
      std::ofstream(Out() / "keep.txt") << "earlier";
      // The fixed seed makes the noise the same in each run. The noise also gives the raw image
      // far more than 7 distinct values, unlike the mask.
      std::mt19937 engine(11);
      std::normal_distribution<double> noise(0.0, 2.0);
      WriteImage<float>(In() / "raw.nrrd", [&](long x, long y, long z) { return Intensity(Label(x, y, z)) + noise(engine); });
      WriteImage<unsigned char>(In() / "mask.nrrd", [](long x, long y, long z) { return Label(x, y, z); });
      WriteProject({"raw.nrrd", "mask.nrrd"});
      // The x values 1 to 5 lie in the bands of labels 1 and 2, 9 and 10 in that of label 4, and
      // 13 in that of label 6. The ids count from 0 in the order listed.
      WritePoints(In() / "csf.mps", {{1, 3, 0}, {2, 5, 1}, {3, 9, 2}, {4, 12, 3}, {5, 7, 5}});
      WritePoints(In() / "les.mps", {{9, 4, 1}, {9, 10, 4}, {10, 6, 2}});
      WritePoints(In() / "bra.mps", {{13, 8, 3}});
    }

    // Replaces the project file of SetUp. The program uses the first two members, so their number
    // and order matter.
    void WriteProject(const std::vector<std::string> &members)
    {
      std::ofstream file(In() / "data.vexo");
      file << "<project version=\"1\">";
      for (const std::string &member : members)
        file << "<member file=\"" << member << "\"/>";
      file << "</project>\n";
    }

    const fs::path &Folder() const { return m_Scratch.Path(); }
    fs::path In() const { return Folder() / "in"; }
    fs::path Out() const { return Folder() / "out"; }

    // The folders are given relative to the scratch folder, and the project and point files
    // relative to the input folder.
    vexotest::ProgramRun Run() const
    {
      return vexotest::RunProgram(Folder(), MANUAL_SEGMENTATION_EVALUATION_PROGRAM,
                                  {"-i", "in", "-o", "out", "-d", "data.vexo", "-csf", "csf.mps", "-les", "les.mps", "-bra", "bra.mps"});
    }

    vexotest::ScratchFolder m_Scratch{"manualsegmentationevaluation"};
  };

  TEST_F(ManualSegmentationEvaluationProgram, WritesTheDiceOfEveryStepOfTwentyRepetitions)
  {
    const auto run = Run();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("Found #9 points over all classes.\n"));
    // Steps with 3 (one of each class), 5, 7 and 8 points placed; the ninth is never trained on.
    for (const char *placed : {"DICE (3): ", "DICE (5): ", "DICE (7): ", "DICE (8): "})
      EXPECT_THAT(run.out, HasSubstr(placed));
    EXPECT_THAT(run.out, ::testing::Not(HasSubstr("DICE (9)")));
    EXPECT_THAT(run.out, HasSubstr("NeighborhoodFirstOrderStatistics\n"));

    // The exact listing also shows that no staged file is left next to the published one.
    EXPECT_EQ(Entries(Out()), (std::vector<std::string>{"keep.txt", "results_3.csv"}));
    const std::vector<std::string> lines = Lines(vexotest::ReadFile(Out() / "results_3.csv"));
    ASSERT_EQ(lines.size(), 20u);
    for (const std::string &line : lines)
    {
      std::istringstream values(line);
      std::vector<double> dice;
      // The comma after the last value yields no fifth, empty element, so the trailing comma is
      // checked separately below.
      for (std::string value; std::getline(values, value, ',');)
        dice.push_back(std::stod(value));
      ASSERT_EQ(dice.size(), 4u) << line;
      EXPECT_EQ(line.back(), ',') << line;
      for (double d : dice)
      {
        EXPECT_GE(d, 0.0) << line;
        EXPECT_LE(d, 1.0) << line;
      }
    }
  }

  TEST_F(ManualSegmentationEvaluationProgram, OnePointPerClassTrainsNothing)
  {
    // With SetUp's single BRA point this leaves one point per class. The first round places all
    // three, so the training loop is never entered and each repetition writes an empty line.
    WritePoints(In() / "csf.mps", {{1, 3, 0}});
    WritePoints(In() / "les.mps", {{9, 4, 1}});
    const auto run = Run();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("Found #3 points over all classes."));
    EXPECT_EQ(vexotest::ReadFile(Out() / "results_3.csv"), std::string(20, '\n'));
  }

  // `prepare` spoils the inputs that SetUp has written, and `message` must occur in the error
  // output. `name` becomes part of the test's name, so it may hold only letters, digits and
  // underscores.
  struct FailureCase
  {
    const char *name;
    std::function<void(ManualSegmentationEvaluationProgram &)> prepare;
    const char *message;
  };

  class ManualSegmentationEvaluationFailure : public ManualSegmentationEvaluationProgram,
                                              public ::testing::WithParamInterface<FailureCase>
  {
  };

  // In the first case y = 16 is the first index outside a side of 16, and the point has id 1 as
  // the second in its list.
  const FailureCase FailureCases[] = {
    {"PointOutsideTheImage", [](auto &t) { WritePoints(t.In() / "les.mps", {{9, 4, 1}, {9, 16, 1}}); },
     "The point 1 of the LES point set lies outside the image"},
    {"OneImageProject", [](auto &t) { t.WriteProject({"raw.nrrd"}); }, "it holds 1 data object"},
    {"ImagesOfDifferentSize",
     [](auto &t) { WriteImage<unsigned char>(t.In() / "mask.nrrd", [](long x, long y, long z) { return Label(x, y, z); }, 15); },
     "The raw image and the class mask must be 3-D images of one size"},
    {"EmptyMask", [](auto &t) { WriteImage<unsigned char>(t.In() / "mask.nrrd", [](long, long, long) { return 0; }); },
     "The class mask has no voxel above 0"},
    {"PlanesShorterThanTheKernels",
     [](auto &t) {
       WriteImage<float>(t.In() / "raw.nrrd", [](long x, long, long) { return x * 1.5; }, 12);
       WriteImage<unsigned char>(t.In() / "mask.nrrd", [](long x, long y, long z) { return Label(x, y, z); }, 12);
       // The points of SetUp would lie outside a 12 x 12 plane, for example y = 12 or x = 13, and
       // the run would end with that message before it reached the filters. A side of 12 is one
       // voxel short of the 13 they need.
       WritePoints(t.In() / "csf.mps", {{1, 3, 0}, {2, 5, 1}});
       WritePoints(t.In() / "les.mps", {{9, 4, 1}});
       WritePoints(t.In() / "bra.mps", {{10, 8, 3}});
     },
     "they need at least 13 voxels along x and y"},
    {"NoPointSet", [](auto &t) { t.WriteProject({"raw.nrrd", "mask.nrrd"}); fs::rename(t.In() / "bra.mps", t.In() / "bra.txt"); },
     "bra.mps\": no such file"},
    {"NoOutputFolder", [](auto &t) { fs::remove_all(t.Out()); }, "results_3.csv"},
  };

  TEST_P(ManualSegmentationEvaluationFailure, WritesNothing)
  {
    // Runs after SetUp, so it changes a complete set of inputs.
    GetParam().prepare(*this);
    const auto run = Run();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr(GetParam().message));
    // One case removes the output folder itself, and then there is nothing to list.
    if (fs::exists(Out()))
      EXPECT_EQ(Entries(Out()), std::vector<std::string>{"keep.txt"});
  }

  INSTANTIATE_TEST_SUITE_P(Inputs, ManualSegmentationEvaluationFailure, ::testing::ValuesIn(FailureCases),
                           [](const auto &info) { return std::string(info.param.name); });
} // namespace
