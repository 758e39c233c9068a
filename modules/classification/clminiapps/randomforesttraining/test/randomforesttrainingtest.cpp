// Runs the built VexoRandomForestTraining on a folder of small feature images written here and checks
// the stored forest (read with the forest file's own reader), the probability images and the exit
// codes.

#include <itkImage.h>
#include <itkImageFileReader.h>
#include <itkImageFileWriter.h>
#include <itkImageIOBase.h>
#include <itkImageIOFactory.h>
#include <itkImageRegionIteratorWithIndex.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "vexoprogramtesthelpers.h"
#include "vexorandomforestfileio.h"
#include "vexovigrarandomforestclassifier.h"

using ::testing::HasSubstr;

namespace
{
  namespace fs = std::filesystem;
  using Image = itk::Image<double, 3>;
  using Voxel = std::function<double(long, long, long)>;

  // Edge length along x and y, and along z unless a caller gives another. The label functions
  // divide by it, so changing it also moves the borders between the labels.
  constexpr unsigned int Side = 16;

  /** Writes a 16^3 image of T (or another size) whose voxel (x, y, z) is f(x, y, z), on a grid of
   *  its own: spacing (0.5, 0.75, 1.25) and origin (-3, 2, 7), or the given spacing along x. */
  template <class T>
  void WriteImage(const fs::path &path, const Voxel &f, unsigned int sideZ = Side, double spacingX = 0.5)
  {
    using ImageType = itk::Image<T, 3>;
    auto image = ImageType::New();
    typename ImageType::SizeType size = {{Side, Side, sideZ}};
    image->SetRegions(size);
    const double spacing[3] = {spacingX, 0.75, 1.25};
    const double origin[3] = {-3.0, 2.0, 7.0};
    image->SetSpacing(spacing);
    image->SetOrigin(origin);
    image->Allocate();
    // The iterator goes through x fastest, then y, then z. The fixed order matters for functions
    // that draw random numbers, since it ties each draw to the same voxel on every run.
    for (itk::ImageRegionIteratorWithIndex<ImageType> it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
      it.Set(static_cast<T>(f(it.GetIndex()[0], it.GetIndex()[1], it.GetIndex()[2])));
    auto writer = itk::ImageFileWriter<ImageType>::New();
    writer->SetInput(image);
    writer->SetFileName(path.string());
    // The file is written only here; the calls above merely set up the writer.
    writer->Update();
  }

  // Reads any scalar pixel type as double, so masks and probability images can be compared through
  // one image type.
  Image::Pointer ReadImage(const fs::path &path)
  {
    auto reader = itk::ImageFileReader<Image>::New();
    reader->SetFileName(path.string());
    reader->Update();
    return reader->GetOutput();
  }

  // Sorted because a directory has no fixed order. The order is by bytes, so "RandomForest.hdf5"
  // comes before "keep.txt": capitals precede small letters.
  std::vector<std::string> Entries(const fs::path &folder)
  {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  /** Labels 1..3 by thirds of x in the lower half (z < 8), 0 above. */
  double ThreeLabels(long x, long, long z) { return z < 8 ? 1 + x * 3 / Side : 0; }
  // Labels 1 and 2 by halves of x, in integer division: x = 7 gives 1 + 14 / 16 = 1 and x = 8
  // gives 1 + 16 / 16 = 2. As in ThreeLabels, z from 8 up is 0.
  double TwoLabels(long x, long, long z) { return z < 8 ? 1 + x * 2 / Side : 0; }

  /** A folder "in" with f1.nrrd (the label times 10 plus noise), f2.nrrd (x), F3.NRRD (y) and
   *  notes.txt, a class mask beside it and an output folder holding one earlier file. */
  class RandomForestTrainingProgram : public ::testing::Test
  {
  protected:
    // Runs anew before each test, so a test may overwrite the mask or add features without
    // touching the others.
    void SetUp() override
    {
      fs::create_directory(In());
      fs::create_directory(Out());
      // The fixed seed repeats the same noise on every run. Its deviation of 1 is small against
      // the step of 10 between two labels, so f1 alone nearly tells the classes apart.
      std::mt19937 engine(7);
      std::normal_distribution<double> noise(0.0, 1.0);
      WriteImage<float>(In() / "f1.nrrd", [&](long x, long y, long z) { return 10 * ThreeLabels(x, y, z) + noise(engine); });
      WriteImage<short>(In() / "f2.nrrd", [](long x, long, long) { return x; });
      WriteImage<double>(In() / "F3.NRRD", [](long, long y, long) { return y; });
      std::ofstream(In() / "notes.txt") << "not an image";
      // Lies beside "in" and not inside it, so the default selection finds three features and not
      // four.
      WriteImage<unsigned char>(Folder() / "mask.nrrd", ThreeLabels);
      // Stands for a user's own file. The tests expect it in every listing of the output folder,
      // and the failure tests compare its content too.
      std::ofstream(Out() / "keep.txt") << "earlier";
    }

    const fs::path &Folder() const { return m_Scratch.Path(); }
    fs::path In() const { return Folder() / "in"; }
    fs::path Out() const { return Folder() / "out"; }

    // The tests give paths such as "in" and "mask.nrrd" relative to the scratch folder, which is
    // passed along for that purpose.
    vexotest::ProgramRun Run(std::vector<std::string> arguments) const
    {
      return vexotest::RunProgram(Folder(), RANDOM_FOREST_TRAINING_PROGRAM, arguments);
    }

    // at(0) throws when the reader delivers nothing, and a first object of another type turns into
    // a null pointer. The returned smart pointer keeps the forest alive after `data` is gone.
    vexo::VigraRandomForestClassifier::Pointer ReadForest() const
    {
      vexo::RandomForestFileIO io;
      // The casts pick SetInput and Read of the reader base, whatever the derived class makes of
      // these names.
      static_cast<vexo::AbstractFileReader &>(io).SetInput((Out() / "RandomForest.hdf5").string());
      const std::vector<vexo::BaseData::Pointer> data = static_cast<vexo::AbstractFileReader &>(io).Read();
      return dynamic_cast<vexo::VigraRandomForestClassifier *>(data.at(0).GetPointer());
    }

    /** Every probability image: double, on the mask's grid, summing to 1 on the mask and 0 off it. */
    void ExpectProbabilities(unsigned int count, const Voxel &labels) const
    {
      std::vector<Image::Pointer> images;
      for (unsigned int k = 1; k <= count; ++k)
      {
        // Stored as double, whatever the mask's pixel type (the reader below would convert any type).
        const std::string path = (Out() / ("probs_" + std::to_string(k) + ".nrrd")).string();
        auto io = itk::ImageIOFactory::CreateImageIO(path.c_str(), itk::ImageIOFactory::IOFileModeEnum::ReadMode);
        // The factory gives null when no reader fits the file. A failed ASSERT leaves only this
        // helper; the calling test is marked as failed but runs on.
        ASSERT_TRUE(io) << path;
        io->SetFileName(path);
        // Reads just the header, which is enough to learn the stored component type.
        io->ReadImageInformation();
        EXPECT_EQ(io->GetComponentType(), itk::IOComponentEnum::DOUBLE) << path;
        images.push_back(ReadImage(path));
      }
      auto mask = ReadImage(Folder() / "mask.nrrd");
      for (const auto &image : images)
      {
        EXPECT_EQ(image->GetLargestPossibleRegion(), mask->GetLargestPossibleRegion());
        EXPECT_EQ(image->GetSpacing(), mask->GetSpacing());
        EXPECT_EQ(image->GetOrigin(), mask->GetOrigin());
        EXPECT_EQ(image->GetDirection(), mask->GetDirection());
      }
      for (itk::ImageRegionIteratorWithIndex<Image> it(mask, mask->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
      {
        const auto index = it.GetIndex();
        double sum = 0.0;
        for (const auto &image : images)
          sum += image->GetPixel(index);
        // Single votes depend on the random trees, so only their sum is checked: 1 where the label
        // is above 0, and 0 elsewhere. ASSERT stops at the first wrong voxel instead of reporting
        // up to 16 * 16 * 16 = 4096 of them.
        ASSERT_NEAR(sum, labels(index[0], index[1], index[2]) > 0 ? 1.0 : 0.0, 1e-9) << index;
      }
    }

    // All paths of the fixture hang on this folder. As a member it exists before SetUp runs, and
    // each test gets its own.
    vexotest::ScratchFolder m_Scratch{"randomforesttraining"};
  };

  TEST_F(RandomForestTrainingProgram, TrainsOnTheMaskAndWritesTheForestAndThreeProbabilityImages)
  {
    const auto run = Run({"-i", "in", "-o", "out", "-m", "mask.nrrd", "-tc", "10"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // This text comes from PrintParameter, tabs included, and shows that the option's value
    // reached the classifier.
    EXPECT_THAT(run.out, HasSubstr("treecount\t\t10\n"));
    EXPECT_EQ(Entries(Out()), (std::vector<std::string>{"RandomForest.hdf5", "keep.txt", "probs_1.nrrd", "probs_2.nrrd", "probs_3.nrrd"}));

    auto forest = ReadForest();
    ASSERT_TRUE(forest.IsNotNull());
    EXPECT_EQ(forest->GetRandomForest().tree_count(), 10);
    EXPECT_EQ(forest->GetRandomForest().feature_count(), 3); // f1, f2, F3; not notes.txt
    EXPECT_EQ(forest->GetRandomForest().class_count(), 3);
    ExpectProbabilities(3, ThreeLabels);
  }

  TEST_F(RandomForestTrainingProgram, WritesProbabilitiesOnlyForTheClassesThereAre)
  {
    // Replaces only the mask. f1 still follows three labels, which does not matter here, since the
    // number of classes comes from the mask alone.
    WriteImage<short>(Folder() / "mask.nrrd", TwoLabels);
    // Uses the long option names and folders with a closing slash, where the first test uses the
    // short forms.
    const auto run = Run({"--inputdir", "in/", "--outputdir", "out/", "--classmask", "mask.nrrd", "-tc", "5"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Entries(Out()), (std::vector<std::string>{"RandomForest.hdf5", "keep.txt", "probs_1.nrrd", "probs_2.nrrd"}));
    EXPECT_THAT(run.err, HasSubstr("probs_3.nrrd is not written"));
    ExpectProbabilities(2, TwoLabels);
  }

  TEST_F(RandomForestTrainingProgram, AClassMaskInTheInputFolderIsAFeatureToo)
  {
    fs::copy_file(Folder() / "mask.nrrd", In() / "mask.nrrd");
    const auto run = Run({"-i", "in/", "-o", "out", "-m", "in/mask.nrrd", "-tc", "4"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The program reports the path as it was typed, relative to the scratch folder. The substr
    // cuts that folder and the slash after it off the full path, which leaves "in/mask.nrrd".
    EXPECT_THAT(run.err, HasSubstr("The class mask " + (In() / "mask.nrrd").string().substr(Folder().string().size() + 1)));
    EXPECT_THAT(run.err, HasSubstr("is read as a feature"));
    // f1, f2, F3 and the mask's copy: the warning does not drop the column.
    EXPECT_EQ(ReadForest()->GetRandomForest().feature_count(), 4);
  }

  // One way to make the program fail. `prepare`, which may be null, spoils the good folder made by
  // SetUp, `arguments` are added to a good command line, and `message` must occur on standard
  // error.
  struct FailureCase
  {
    const char *name;
    std::function<void(const fs::path &)> prepare;
    std::vector<std::string> arguments;
    const char *message;
  };

  // The two grid cases reach RequireMaskGrid by different ways: one image has 15 slices instead of
  // 16, the other has the right size but a spacing of 0.25 instead of 0.5 along x.
  const FailureCase FailureCases[] = {
    {"NoTree", nullptr, {"-tc", "0"}, "Invalid value \"0\" for \"treecount\""},
    {"NoSamplePerTree", nullptr, {"-f", "0"}, "Invalid value \"0\" for \"fraction\""},
    {"EmptyMask", [](const fs::path &folder) { WriteImage<short>(folder / "mask.nrrd", [](long, long, long) { return 0; }); }, {}, "no voxel above 0"},
    {"FeatureOfAnotherSize", [](const fs::path &folder) { WriteImage<float>(folder / "in" / "g.nrrd", ThreeLabels, 15); }, {},
     "\"g.nrrd\" does not lie on the class mask's grid"},
    {"FeatureOfAnotherSpacing", [](const fs::path &folder) { WriteImage<float>(folder / "in" / "g.nrrd", ThreeLabels, Side, 0.25); }, {},
     "\"g.nrrd\" does not lie on the class mask's grid"},
    {"NoMatchingFile", nullptr, {"-s", "*.vtk"}, "No file of the input folder matches"},
    {"MissingMask", [](const fs::path &folder) { fs::remove(folder / "mask.nrrd"); }, {}, "no such file"},
  };

  // A class of its own, so that the tests of the base fixture need no parameter while the folder
  // setup is shared.
  class RandomForestTrainingFailure : public RandomForestTrainingProgram, public ::testing::WithParamInterface<FailureCase>
  {
  };

  TEST_P(RandomForestTrainingFailure, StopsBeforeWritingAnything)
  {
    if (GetParam().prepare)
      GetParam().prepare(Folder());
    std::vector<std::string> arguments{"-i", "in", "-o", "out", "-m", "mask.nrrd", "-tc", "3"};
    // The case's arguments come last, so an option may occur twice. NoTree gives "-tc 3" and then
    // "-tc 0", and its message expects the later value to count.
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const auto run = Run(arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr(GetParam().message));
    // Comparing the whole listing also catches partly written files under names the test does not
    // know.
    EXPECT_EQ(Entries(Out()), std::vector<std::string>{"keep.txt"});
    EXPECT_EQ(vexotest::ReadFile(Out() / "keep.txt"), "earlier");
  }

  // The case name becomes part of the test's name, so it must be unique and hold only letters,
  // digits and underscores.
  INSTANTIATE_TEST_SUITE_P(Inputs, RandomForestTrainingFailure, ::testing::ValuesIn(FailureCases),
                           [](const auto &info) { return std::string(info.param.name); });

  TEST_F(RandomForestTrainingProgram, AMissingOutputFolderIsAnError)
  {
    const auto run = Run({"-i", "in", "-o", "missing", "-m", "mask.nrrd", "-tc", "3"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr("The folder \"missing\" does not exist"));
    // The program must refuse the folder and not create it on the way.
    EXPECT_FALSE(fs::exists(Folder() / "missing"));
  }

  TEST_F(RandomForestTrainingProgram, HelpAndParseFailures)
  {
    const auto help = Run({"-h"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_THAT(help.out, HasSubstr("Random Forest Training"));
    // The misspelt name is the one the parser registers, so the help has to show it this way.
    EXPECT_THAT(help.out, HasSubstr("replacment"));
    EXPECT_EQ(Run({"-i", "in", "-o", "out"}).exitCode, 1); // no class mask
    EXPECT_EQ(Entries(Out()), std::vector<std::string>{"keep.txt"});
  }
} // namespace
