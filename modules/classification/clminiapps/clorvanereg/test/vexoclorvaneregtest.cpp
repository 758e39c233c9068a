// Runs a copy of the built VexoCLOrvaneReg, with the test algorithm libraries beside it or in a
// temporary home folder, on small images written into a temporary folder: the lists it prints, the
// registered and mapped image, and the runs that fail.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "orvaneregtexts.h"
#include "orvdemocentroidalgorithm.h"
#include "orvdeployment.h"
#include "vexoalgorithmhelper.h"
#include "vexoimagetesthelpers.h"
#include "vexoimagemappinghelper.h"
#include "vexoioutil.h"
#include "vexopixeltypetraits.h"
#include "vexoprogramtesthelpers.h"

namespace
{
  namespace fs = std::filesystem;
  using Interpolator = vexo::ImageMappingInterpolator::Type;
  using vexotest::ProgramRun;

  // The libraries stay in this build folder and are copied by Place, so a run can list only those
  // a test has put where the program looks.
  const fs::path TestLibraries(TEST_ALGORITHM_FOLDER);
  // In the failure test, which places both libraries, the demo is expected at index 0 and the null
  // factory at index 1.
  constexpr const char *Demo = "orvdemocentroid.orvalg.so";
  constexpr const char *NullFactory = "orvnullfactory.orvalg.so";

  /** The lists every run prints first, for algorithms of these names. */
  std::string Lists(const std::vector<std::string> &names)
  {
    // The result is compared with standard output character by character, so the empty line before
    // each header and the order of the names count too.
    std::string text = "\n --- Algorithm List --- \n";
    for (std::size_t i = 0; i < names.size(); ++i)
      text += "Algorithm ID " + std::to_string(i) + ": " + names[i] + "\n";
    // Spelled out here instead of built from the constants in orvaneregtexts.h, so changing a text
    // there fails these tests. The blank after "Linear Interpolation" belongs to the program's
    // line.
    return text +
           "\n --- Interpolation List --- \n"
           "Interpolation ID 0: Linear Interpolation \n"
           "Interpolation ID 1: Nearest Neighbour\n"
           "Interpolation ID 2: BSpline 3D\n\n";
  }

  /** A 3-D image of T, 20 voxels a side, spacing 1 and the given origin, holding a Gaussian blob of
   *  the given height and centre (world coordinates, sigma 1.8 mm). */
  template <typename T>
  vexo::Image::Pointer Blob(const vexo::Point3D &origin, const vexo::Point3D &centre, double height, unsigned int dimension = 3)
  {
    // The layout and the loops must agree on the voxel count: 20 * 20 * 20 = 8000 in 3-D, 20 * 20
    // = 400 in 2-D, where depth is 1.
    const unsigned int sizes[] = {20, 20, 20};
    std::vector<T> voxels;
    const unsigned int depth = dimension == 3 ? 20 : 1;
    // x runs fastest, then y, then z. Centroid counts its voxels in the same order.
    for (unsigned int z = 0; z < depth; ++z)
      for (unsigned int y = 0; y < 20; ++y)
        for (unsigned int x = 0; x < 20; ++x)
        {
          // With spacing 1 and no rotation, a voxel's world coordinate is origin plus index. In
          // 2-D dz is 0, so the z of the centre has no effect.
          const double dx = origin[0] + x - centre[0], dy = origin[1] + y - centre[1], dz = dimension == 3 ? origin[2] + z - centre[2] : 0.0;
          // Values are whole numbers even for float: with height 100, a voxel 1 mm from the centre
          // gets 100 * exp(-1 / 6.48) = 85.7, stored as 86. Beyond about 5.9 mm it rounds to 0, so
          // the fixed blob of SaveBlobs ends well inside its image and the border does not shift
          // its centroid.
          voxels.push_back(static_cast<T>(std::lround(height * std::exp(-(dx * dx + dy * dy + dz * dz) / (2 * 1.8 * 1.8)))));
        }
    auto image = vexo::Image::New();
    image->InitializeLayout(vexo::ScalarPixelTypeOf<T>(), dimension, sizes);
    // The image needs its own copy, because the vector is gone when the function returns.
    image->ImportBuffer(voxels.data(), vexo::Image::CopyMemory);
    image->GetGeometry(0)->SetOrigin(origin);
    return image;
  }

  /** The intensity-weighted mean of the voxels' world points. */
  template <typename T>
  vexo::Point3D Centroid(const vexo::Image *image)
  {
    const std::vector<T> voxels = vexotest::ImageVoxels<T>(image);
    // The weights must not sum to zero. An image of zeros gives 0 / 0, a NaN, and EXPECT_NEAR
    // fails on that.
    double total = 0.0, sum[3] = {0.0, 0.0, 0.0};
    std::size_t n = 0;
    for (unsigned int z = 0; z < image->GetDimension(2); ++z)
      for (unsigned int y = 0; y < image->GetDimension(1); ++y)
        for (unsigned int x = 0; x < image->GetDimension(0); ++x, ++n)
        {
          // Going through the geometry gives millimetres in world space, so images with different
          // origins can be compared.
          vexo::Point3D index, world;
          index[0] = x;
          index[1] = y;
          index[2] = z;
          image->GetGeometry(0)->IndexToWorld(index, world);
          total += voxels[n];
          for (unsigned int axis = 0; axis < 3; ++axis)
            sum[axis] += voxels[n] * world[axis];
        }
    vexo::Point3D centroid;
    // Dividing by the total weight cancels the blob's height, so a blob of height 1000 and one of
    // height 100 have comparable centroids.
    for (unsigned int axis = 0; axis < 3; ++axis)
      centroid[axis] = sum[axis] / total;
    return centroid;
  }

  // Gives each test its own folder tree with a private copy of the program, so the libraries
  // placed by one test are not seen by another. Tests place libraries, save inputs under Data(),
  // then call Run and inspect Out() and Work().
  class OrvaneRegProgram : public ::testing::Test
  {
  protected:
    OrvaneRegProgram()
    {
      // The folders come first, since copy_file does not create the parent folder of its target.
      for (const fs::path &folder : {Bin(), Home(), Work(), Data(), Out()})
        fs::create_directories(folder);
      // A copy, not a link: the program finds its folder through its own file.
      fs::copy_file(ORVANEREG_PROGRAM, Program());
    }

    fs::path Bin() const { return m_Scratch.Path() / "bin"; }
    fs::path Home() const { return m_Scratch.Path() / "home"; }
    // The program runs here. The captured stdout.txt and stderr.txt land here as well, which is
    // why the failure test passes over these two names.
    fs::path Work() const { return m_Scratch.Path() / "work"; }
    fs::path Data() const { return m_Scratch.Path() / "data"; }
    fs::path Out() const { return m_Scratch.Path() / "out"; }
    fs::path Program() const { return Bin() / "VexoCLOrvaneReg"; }

    // Throws if the folder already holds the library, so a test that reuses a folder has to clear
    // it first.
    static void Place(const char *library, const fs::path &folder) { fs::copy_file(TestLibraries / library, folder / library); }

    /** Runs the program in the working folder with the environment settings given (HOME=... or -u
     *  HOME); by default the home folder of the test. */
    ProgramRun Run(const std::vector<std::string> &arguments, std::vector<std::string> environment = {}) const
    {
      // An empty list means the default and not an empty environment. A case that wants HOME empty
      // or unset has to say so with "HOME=" or "-u", "HOME".
      if (environment.empty())
        environment.push_back("HOME=" + Home().string());
      // env reads its settings up to the first word that is neither an option nor an assignment,
      // so the order must be settings, program, arguments, as in: env HOME=/x/home
      // /x/bin/VexoCLOrvaneReg -r 0.
      std::vector<std::string> command = environment;
      command.push_back(Program().string());
      command.insert(command.end(), arguments.begin(), arguments.end());
      return vexotest::RunProgram(Work(), "env", command);
    }

    std::string Save(const vexo::Image *image, const std::string &name) const
    {
      // Inputs go to Data(), apart from Out() and Work(), whose contents the failure test lists in
      // full.
      const std::string path = (Data() / name).string();
      vexo::IOUtil::Save(image, path);
      return path;
    }

    /** The fixed image (float, origin 0) and the moving one (short, another origin), whose blob lies
     *  3 mm further along x. */
    void SaveBlobs()
    {
      const vexo::Point3D centre(std::vector<double>{9.5, 9.0, 10.0}.data());
      const vexo::Point3D movedCentre(std::vector<double>{12.5, 9.0, 10.0}.data());
      // The two grids are offset by (0.4, -0.3, 0.2), so the moving samples fall between the fixed
      // voxels and the interpolators give different values. The differing pixel types let the test
      // see that the result keeps the moving image's type.
      m_Fixed = Save(Blob<float>(vexo::Point3D(0.0), centre, 100.0), "fixed.nrrd");
      m_Moving = Save(Blob<short>(vexo::Point3D(std::vector<double>{0.4, -0.3, 0.2}.data()), movedCentre, 1000.0), "moving.nrrd");
    }

    vexotest::ScratchFolder m_Scratch{"orvanereg"};
    // Paths of the saved images, empty until SaveBlobs has run.
    std::string m_Fixed, m_Moving;
  };

  // Each case fills the three folders afresh and compares the whole of standard output, so a
  // library too many, one too few or a different order fails alike.
  TEST_F(OrvaneRegProgram, ListsTheAlgorithmsOfTheHomeAndProgramFoldersNeverOfTheWorkingFolder)
  {
    struct Case
    {
      const char *name;
      std::vector<const char *> home, bin, work;
      std::vector<std::string> environment;
      // The expected names in list order; the position is the algorithm's ID.
      std::vector<std::string> listed;
    };
    // A library that gives no algorithm is still listed, under its file name.
    const std::string nullName = NullFactory;
    // The last case places the demo in two folders and expects it twice: ID 0 from the home
    // folder, ID 1 from the program's folder, then the null factory as ID 2. Copies are not
    // merged, so an ID depends on what the home folder holds.
    const std::vector<Case> cases{
      {"no library anywhere", {}, {}, {}, {}, {}},
      {"the demo beside the program", {}, {Demo}, {}, {}, {orv::demo::AlgorithmName}},
      {"a library in the working folder", {}, {}, {Demo}, {}, {}},
      {"HOME naming the working folder relatively", {}, {}, {Demo}, {"HOME=."}, {}},
      {"HOME empty", {}, {Demo}, {}, {"HOME="}, {orv::demo::AlgorithmName}},
      {"HOME unset", {}, {Demo}, {}, {"-u", "HOME"}, {orv::demo::AlgorithmName}},
      {"the home folder first, then the program's", {Demo}, {Demo, NullFactory}, {}, {},
       {orv::demo::AlgorithmName, orv::demo::AlgorithmName, nullName}},
    };
    for (const Case &c : cases)
    {
      SCOPED_TRACE(c.name);
      for (const fs::path &folder : {Home(), Work()})
      {
        fs::remove_all(folder);
        fs::create_directories(folder);
      }
      // This folder cannot be wiped like the other two, because it also holds the program; only
      // the files beside it are removed.
      for (const auto &library : fs::directory_iterator(Bin()))
        if (library.path() != Program())
          fs::remove(library.path());
      for (const char *library : c.home)
        Place(library, Home());
      for (const char *library : c.bin)
        Place(library, Bin());
      for (const char *library : c.work)
        Place(library, Work());

      // An empty command line: the lists, then the parse fails.
      const ProgramRun run = Run({}, c.environment);
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_EQ(run.out, Lists(c.listed));
    }
  }

  // The expected voxels come from the same library and mapping helper called in this process,
  // which checks how the program wires its options and inputs together. The centroid comparison
  // further down checks the registration itself, independently of that.
  TEST_F(OrvaneRegProgram, RegistersAndMapsTheMovingBlobOntoTheFixedOne)
  {
    Place(Demo, Bin());
    SaveBlobs();
    // Read back from the files, so this calculation starts from the same data as the program's.
    const vexo::Image::Pointer moving = vexo::IOUtil::Load<vexo::Image>(m_Moving);
    const vexo::Image::Pointer fixed = vexo::IOUtil::Load<vexo::Image>(m_Fixed);

    // What the program should write: the demo's registration, mapped here with each interpolator.
    const auto library = orv::deployment::openDeploymentDLL((TestLibraries / Demo).string());
    // The library handle is declared before the helper and the registration and so is released
    // after them; their code lives in that library.
    vexo::VEXOAlgorithmHelper helper(orv::deployment::getRegistrationAlgorithm(library));
    helper.SetData(moving, fixed);
    const orv::core::RegistrationBase::Pointer registration = helper.GetRegistration();
    std::map<Interpolator, std::vector<short>> expected;
    for (const Interpolator interpolator :
         {vexo::ImageMappingInterpolator::Linear, vexo::ImageMappingInterpolator::NearestNeighbour, vexo::ImageMappingInterpolator::BSpline3})
      expected[interpolator] = vexotest::ImageVoxels<short>(
        vexo::ImageMappingHelper::map(moving, registration, false, 0.0, fixed->GetGeometry(0), false, 0.0, interpolator));
    // Otherwise the comparison below could not tell the interpolators apart.
    ASSERT_NE(expected[vexo::ImageMappingInterpolator::Linear], expected[vexo::ImageMappingInterpolator::NearestNeighbour]);
    ASSERT_NE(expected[vexo::ImageMappingInterpolator::Linear], expected[vexo::ImageMappingInterpolator::BSpline3]);

    struct Case
    {
      // Either empty or exactly a flag and its value, since the trace text reads both entries.
      std::vector<std::string> option;
      Interpolator interpolator;
    };
    // Without the option the program takes 0. The numbers 5 and -1 name no entry of the list and
    // fall to the default branch of InterpolatorOfChoice, so all of these give linear.
    const std::vector<Case> cases{{{}, vexo::ImageMappingInterpolator::Linear},
                                  {{"-interp", "0"}, vexo::ImageMappingInterpolator::Linear},
                                  {{"-interp", "1"}, vexo::ImageMappingInterpolator::NearestNeighbour},
                                  {{"-interp", "2"}, vexo::ImageMappingInterpolator::BSpline3},
                                  {{"--interpolation", "5"}, vexo::ImageMappingInterpolator::Linear},
                                  {{"-interp", "-1"}, vexo::ImageMappingInterpolator::Linear}};
    for (const Case &c : cases)
    {
      SCOPED_TRACE(c.option.empty() ? std::string("no interpolation option") : c.option[0] + " " + c.option[1]);
      // Each case writes to this same name. The file is removed at the end of a case, so the next
      // one cannot load an old result.
      const std::string output = (Out() / "mapped.nrrd").string();
      std::vector<std::string> arguments{"-m", m_Moving, "-f", m_Fixed, "-o", output, "-r", "0"};
      arguments.insert(arguments.end(), c.option.begin(), c.option.end());
      const ProgramRun run = Run(arguments);
      ASSERT_EQ(run.exitCode, 0) << run.err;
      // One progress line follows the algorithm's creation, one the registration and one the
      // mapping, so three lines mean that all steps before saving were done.
      EXPECT_EQ(run.out, Lists({orv::demo::AlgorithmName}) + "Well....\nWell....\nWell....\n");
      EXPECT_EQ(run.err, "");

      const vexo::Image::Pointer mapped = vexo::IOUtil::Load<vexo::Image>(output);
      ASSERT_EQ(mapped->GetDimension(), 3u);
      for (unsigned int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(mapped->GetDimension(axis), 20u);
      // Exact equality holds because the program maps onto a clone of the fixed image's geometry.
      EXPECT_EQ(mapped->GetGeometry(0)->GetOrigin(), fixed->GetGeometry(0)->GetOrigin());
      EXPECT_EQ(mapped->GetGeometry(0)->GetSpacing(), fixed->GetGeometry(0)->GetSpacing());
      // The mapped image has the type of the moving image, short, although the fixed one is float.
      ASSERT_TRUE(mapped->GetPixelType(0) == vexo::ScalarPixelTypeOf<short>());
      EXPECT_EQ(vexotest::ImageVoxels<short>(mapped), expected[c.interpolator]);

      // Nearest neighbour takes the moving image's samples, whose grid lies up to 0.4 mm off the
      // fixed one along an axis: the blob lands within half a voxel.
      const double tolerance = c.interpolator == vexo::ImageMappingInterpolator::NearestNeighbour ? 0.5 : 0.1;
      // Without registration the blob would stay near x = 12.5 instead of 9.5, an error of 3 mm
      // that exceeds both tolerances.
      const vexo::Point3D mappedCentre = Centroid<short>(mapped), fixedCentre = Centroid<float>(fixed);
      for (unsigned int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(mappedCentre[axis], fixedCentre[axis], tolerance) << "axis " << axis;

      if (c.interpolator == vexo::ImageMappingInterpolator::NearestNeighbour)
      {
        // Nearest neighbour writes the moving image's own values only.
        const std::vector<short> movingVoxels = vexotest::ImageVoxels<short>(moving);
        // Zero is in the set, since moving voxels more than about 7 mm from the blob's centre
        // round to 0.
        const std::set<short> values(movingVoxels.begin(), movingVoxels.end());
        for (const short value : vexotest::ImageVoxels<short>(mapped))
          ASSERT_EQ(values.count(value), 1u) << value;
      }
      fs::remove(output);
    }
  }

  // Most cases aim their output at an existing file, which must come through unchanged. The number
  // of progress lines on standard output shows how far each run got before it failed.
  TEST_F(OrvaneRegProgram, FailuresWriteNothingAndKeepAnEarlierOutput)
  {
    Place(Demo, Bin());
    Place(NullFactory, Bin());
    SaveBlobs();
    // The centre (5, 5) lies in the plane; its third coordinate is ignored for a 2-D image.
    const std::string flat = Save(Blob<float>(vexo::Point3D(0.0), vexo::Point3D(5.0), 100.0, 2), "flat.nrrd");
    // This file loads without error, but as a point set, so the run fails on the type of the data
    // and not on reading it.
    const std::string points = (Data() / "points.mps").string();
    std::ofstream(points) << "<pointset version=\"1\"><timestep><point id=\"0\" x=\"1\" y=\"0\" z=\"0\"/></timestep></pointset>\n";
    const std::string missing = (Data() / "missing.nrrd").string();
    const fs::path earlier = Out() / "earlier.nrrd";
    // Plain text in place of an image: whatever a run wrote over it would show up in the
    // comparison.
    std::ofstream(earlier) << "an earlier output";
    const std::string lists = Lists({orv::demo::AlgorithmName, NullFactory});

    struct Case
    {
      const char *name;
      std::vector<std::string> arguments;
      // The code as the parent process sees it, the low 8 bits: -1 becomes 255 and -2 becomes 254.
      int exitCode;
      std::string out;
      // Only the start of standard error is compared, which leaves room for further detail after
      // it.
      std::string errPrefix;
    };
    // Without a fourth argument the output is the earlier file, so a run that wrote too soon would
    // damage it.
    const auto with = [&](const std::string &movingPath, const std::string &fixedPath, const std::string &reader,
                          const std::string &output = std::string()) {
      return std::vector<std::string>{"-m", movingPath, "-f", fixedPath, "-o", output.empty() ? earlier.string() : output, "-r", reader};
    };
    // A refused index ends the run before a library is opened, hence no progress line. The null
    // factory's library is opened and the line printed before the missing algorithm is noticed,
    // hence one. The 2-D images fail in the registration, after the first line, and the full
    // device only when saving, after all three.
    const std::vector<Case> cases{
      {"the index after the last algorithm", with(m_Moving, m_Fixed, "2"), 255, lists,
       "Error: No valid algorithm is selected. Cannot load algorithm. ABORTING.\n"},
      {"a negative index", with(m_Moving, m_Fixed, "-1"), 255, lists, "Error: No valid algorithm is selected. Cannot load algorithm. ABORTING.\n"},
      {"a library that gives no algorithm", with(m_Moving, m_Fixed, "1"), 254, lists + "Well....\n",
       "Error: Error. Cannot load selected algorithm.\n"},
      {"2-D images", with(flat, flat, "0"), 1, lists + "Well....\n",
       "Error: The centroid demo registers 3-D images only: the moving image has 2 dimensions\n"},
      {"a moving file that holds no image", with(points, m_Fixed, "0"), 1, lists + "The loaded data is not an image\n",
       "Error: The loaded data is not an image (option \"moving\", file \"" + points + "\")\n"},
      {"a missing fixed file", with(m_Moving, missing, "0"), 1, lists, "Error: Cannot load \"" + missing + "\": no such file or folder\n"},
      {"an output on a full device", with(m_Moving, m_Fixed, "0", "/dev/full"), 1, lists + "Well....\nWell....\nWell....\n",
       "Error: Cannot save \"/dev/full\""},
      {"an empty command line", {}, 1, lists, "Error parsing arguments"},
    };
    for (const Case &c : cases)
    {
      SCOPED_TRACE(c.name);
      const ProgramRun run = Run(c.arguments);
      EXPECT_EQ(run.exitCode, c.exitCode);
      EXPECT_EQ(run.out, c.out);
      EXPECT_EQ(run.err.rfind(c.errPrefix, 0), 0u) << run.err;

      EXPECT_EQ(vexotest::ReadFile(earlier), "an earlier output");
      // Beyond the earlier file being intact, nothing may be added: a partial or temporary file
      // left in either folder fails the case.
      std::vector<fs::path> outputs, leftInWork;
      for (const auto &entry : fs::directory_iterator(Out()))
        outputs.push_back(entry.path());
      for (const auto &entry : fs::directory_iterator(Work()))
        if (entry.path().filename() != "stdout.txt" && entry.path().filename() != "stderr.txt")
          leftInWork.push_back(entry.path());
      EXPECT_EQ(outputs, std::vector<fs::path>{earlier});
      // The message is evaluated only when the check fails, so front() is not called on an empty
      // vector.
      EXPECT_TRUE(leftInWork.empty()) << leftInWork.front();
    }
  }

  // The moving file does not exist, index 7 is out of range, and the required fixed and output
  // options are absent, yet the run succeeds: help is answered while parsing, before any value is
  // used.
  TEST_F(OrvaneRegProgram, HelpComesAfterTheListsAndLoadsNothing)
  {
    Place(Demo, Bin());
    const ProgramRun run = Run({"-m", (Data() / "missing.nrrd").string(), "-r", "7", "-h"});
    EXPECT_EQ(run.exitCode, 0);
    const std::string lists = Lists({orv::demo::AlgorithmName});
    // Has to stop the test on failure, because substr throws when the output is shorter than the
    // lists.
    ASSERT_EQ(run.out.rfind(lists, 0), 0u) << run.out;
    const std::string help = run.out.substr(lists.size());
    EXPECT_EQ(help.rfind("Dicom Loader\n", 0), 0u) << help;
    // Each text spans an option's line and its description, so a description under the wrong
    // option is not found.
    for (const char *entry : {"Category: Preprocessing Tools", "--moving, -m <input file or folder> (required)\n      Input folder: Input folder",
                              "--reader, -r <integer> (required)\n      Reader ID: Reader Name",
                              "--interpolation, -interp <integer>\n      Reader ID: Reader Name"})
      EXPECT_NE(help.find(entry), std::string::npos) << entry << "\n" << help;
    EXPECT_EQ(help.find("Well...."), std::string::npos);
    EXPECT_EQ(run.err, "");
  }
} // namespace
