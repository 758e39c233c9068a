/*
 * Tests the scan, the opening of libraries and the demo algorithm with real library files. The
 * scan tests lay out scratch folders, run a DLLDirectoryBrowser over them, mostly through Scan,
 * and compare the list and the logged warnings as plain values. The deployment tests call
 * openDeploymentDLL and getRegistrationAlgorithm directly. The demo tests go one step further and
 * register images with a single bright voxel, whose centroid is that voxel's position, so the
 * expected shift can be worked out by hand.
 */
#include "orvdeployment.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "orvdemocentroidalgorithm.h"
#include "orvtransformregistration.h"
#include "quolog.h"
#include "vexoprogramtesthelpers.h"

namespace
{
  namespace fs = std::filesystem;
  using orv::algorithm::RegistrationAlgorithmBase;

  const fs::path TestLibraries(TEST_ALGORITHM_FOLDER);
  // The three libraries stand for the three outcomes once a library is open: a factory that gives
  // an algorithm, a factory that gives none, and no factory at all.
  constexpr const char *Demo = "orvdemocentroid.orvalg.so";
  constexpr const char *NullFactory = "orvnullfactory.orvalg.so";
  constexpr const char *NoFactory = "orvnofactory.orvalg.so";

  // Creates the folder when needed, so a test names its folders without making them first. Copying
  // the same library into one folder twice throws.
  void CopyLibrary(const char *name, const fs::path &folder)
  {
    fs::create_directories(folder);
    fs::copy_file(TestLibraries / name, folder / name);
  }

  // A found library as a plain value, so that whole lists can be compared; the output operator
  // lets a failed comparison print them.
  struct Listed
  {
    std::string name;
    fs::path file;
    bool operator==(const Listed &other) const { return name == other.name && file == other.file; }
  };

  std::ostream &operator<<(std::ostream &os, const Listed &listed) { return os << listed.name << " @ " << listed.file; }

  // One complete scan with a new browser. The log is captured from before the scan, and a message
  // of any level but Warn fails the test, even when the caller does not ask for the warnings.
  std::vector<Listed> Scan(const std::vector<std::string> &folders, std::vector<std::string> *warnings = nullptr)
  {
    quolog::ScopedCapture log;
    auto browser = orv::deployment::DLLDirectoryBrowser::New();
    for (const auto &folder : folders)
      browser->addDLLSearchLocation(folder);
    browser->update();
    std::vector<Listed> listed;
    for (const auto &info : browser->getLibraryInfos())
      listed.push_back({info->getAlgorithmUID().getName(), info->getLibraryFilePath()});
    for (const auto &message : log.Messages())
    {
      EXPECT_EQ(message.level, quolog::Warn) << message.text;
      if (warnings != nullptr)
        warnings->push_back(message.text);
    }
    return listed;
  }

  TEST(DLLDirectoryBrowser, ListsTheLibrariesOfTheFoldersInTheOrderAddedAndByName)
  {
    vexotest::ScratchFolder scratch("orvdeployment");
    const fs::path first = scratch.Path() / "first", second = scratch.Path() / "second";
    CopyLibrary(NullFactory, first);
    CopyLibrary(Demo, first);
    CopyLibrary(Demo, second);
    // Not algorithm libraries: another suffix, a folder with the suffix, a file that does not open.
    fs::copy_file(TestLibraries / Demo, first / "orvdemocentroid.so");
    fs::create_directories(first / "folder.orvalg.so");
    std::ofstream(first / "broken.orvalg.so") << "not a library";
    CopyLibrary(NoFactory, second);

    std::vector<std::string> warnings;
    const auto listed = Scan({first.string(), second.string()}, &warnings);
    // Within the first folder the order is by name, not by copying: "orvdemocentroid" comes before
    // "orvnullfactory" although it was copied later. The demo appears again for the second folder,
    // as equal algorithms are not merged.
    const std::vector<Listed> expected{{orv::demo::AlgorithmName, first / Demo},
                                       {NullFactory, first / NullFactory},
                                       {orv::demo::AlgorithmName, second / Demo}};
    EXPECT_EQ(listed, expected);

    // The wrong suffix and the folder are passed over in silence; only the broken file and the
    // library without a factory are reported, in the order of their folders.
    ASSERT_EQ(warnings.size(), 2u);
    // rfind with position 0 tests for a prefix. The rest of the message is the loader's own
    // reason, whose wording is not fixed here.
    EXPECT_EQ(warnings[0].rfind("The algorithm library \"" + (first / "broken.orvalg.so").string() + "\" is skipped: Cannot open", 0), 0u) << warnings[0];
    EXPECT_EQ(warnings[1], "The algorithm library \"" + (second / NoFactory).string() +
                             "\" has no factory \"orvDeploymentCreateRegistrationAlgorithm\" and is skipped");
  }

  TEST(DLLDirectoryBrowser, NeverSearchesTheWorkingFolderNorMissingFolders)
  {
    vexotest::ScratchFolder scratch("orvdeployment");
    // A valid library in what becomes the working folder, so any search there would give a row.
    CopyLibrary(Demo, scratch.Path());
    const fs::path previous = fs::current_path();
    fs::current_path(scratch.Path());
    std::vector<std::string> warnings;
    // The empty text and "." name the working folder, "sub/.." too; a missing folder is no error.
    const auto listed = Scan({"", ".", "sub/..", (scratch.Path() / "missing").string()}, &warnings);
    // Restored before the checks and before the scratch folder ends, since the working folder
    // belongs to the whole process.
    fs::current_path(previous);

    EXPECT_TRUE(listed.empty());
    // Just two warnings for four folders: the empty text and the missing folder are skipped
    // without one.
    EXPECT_EQ(warnings, (std::vector<std::string>{
                          "The algorithm folder \".\" is not an absolute path and is not searched",
                          "The algorithm folder \"sub/..\" is not an absolute path and is not searched"}));
  }

  TEST(DLLDirectoryBrowser, AScanReplacesTheList)
  {
    vexotest::ScratchFolder scratch("orvdeployment");
    auto browser = orv::deployment::DLLDirectoryBrowser::New();
    browser->addDLLSearchLocation(scratch.Path().string());
    browser->update();
    EXPECT_TRUE(browser->getLibraryInfos().empty());
    CopyLibrary(Demo, scratch.Path());
    browser->update();
    // Scanned again with nothing changed: a list that grew instead of being replaced would now
    // hold two entries.
    browser->update();
    ASSERT_EQ(browser->getLibraryInfos().size(), 1u);
    EXPECT_EQ(browser->getDLLSearchLocations(), std::vector<std::string>{scratch.Path().string()});
  }

  TEST(Deployment, OpensALibraryAndCreatesItsAlgorithm)
  {
    struct Case
    {
      const char *library;
      bool hasAlgorithm;
    };
    // All three open without an exception. A missing factory shows only when the algorithm is
    // asked for, and gives the same empty pointer as a factory that gives nothing.
    for (const Case &c : {Case{Demo, true}, Case{NullFactory, false}, Case{NoFactory, false}})
    {
      const auto handle = orv::deployment::openDeploymentDLL((TestLibraries / c.library).string());
      EXPECT_EQ(handle->getLibraryFilePath(), (TestLibraries / c.library).string());
      // Declared after the handle and so released before it in each round.
      const RegistrationAlgorithmBase::Pointer algorithm = orv::deployment::getRegistrationAlgorithm(handle);
      EXPECT_EQ(algorithm.IsNotNull(), c.hasAlgorithm) << c.library;
      if (algorithm.IsNotNull())
        EXPECT_EQ(algorithm->getUID().getName(), orv::demo::AlgorithmName);
    }
    EXPECT_THROW(orv::deployment::getRegistrationAlgorithm(nullptr), std::invalid_argument);
  }

  TEST(Deployment, RefusesFilesThatAreNoLibraries)
  {
    vexotest::ScratchFolder scratch("orvdeployment");
    const fs::path text = scratch.Path() / "text.orvalg.so", fifo = scratch.Path() / "fifo.orvalg.so";
    std::ofstream(text) << "not a library";
    // Nobody writes to this FIFO, so opening it for reading would wait forever.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case
    {
      fs::path path;
      std::string reason;
    };
    // The first three are refused before the loader sees them. The text file is a regular file and
    // reaches dlopen, so its reason is left empty and just the fixed start of the message is
    // checked.
    for (const Case &c : {Case{scratch.Path() / "missing.orvalg.so", "it is no regular file"},
                          Case{fifo, "it is no regular file"},
                          Case{scratch.Path(), "it is no regular file"},
                          Case{text, ""}})
    {
      try
      {
        orv::deployment::openDeploymentDLL(c.path.string());
        ADD_FAILURE() << c.path << " was opened";
      }
      catch (const std::runtime_error &error)
      {
        const std::string prefix = "Cannot open the algorithm library \"" + c.path.string() + "\": " + c.reason;
        EXPECT_EQ(std::string(error.what()).rfind(prefix, 0), 0u) << error.what();
      }
    }
    // The scan skips the FIFO without opening it (it would block).
    EXPECT_TRUE(Scan({scratch.Path().string()}).empty());
  }

  /** A float image of 8 x 8 x 8 voxels (spacing 1, origin 0) that is 0 but at one voxel. */
  RegistrationAlgorithmBase::ImageType<3>::Pointer OneBrightVoxel(unsigned int x, unsigned int y, unsigned int z)
  {
    auto image = RegistrationAlgorithmBase::ImageType<3>::New();
    itk::Size<3> size;
    size.Fill(8);
    image->SetRegions(size);
    // The argument makes ITK set the voxels to zero; without it their values would be undefined
    // and the centroid with them.
    image->Allocate(true);
    // With every other voxel at 0, the centroid is (x, y, z) whatever the positive value is.
    image->SetPixel({{x, y, z}}, 5.0f);
    return image;
  }

  TEST(DemoAlgorithm, TranslatesTheMovingCentroidOntoTheTargetCentroidAndOutlivesItsLibrary)
  {
    // Declared outside the block, so it is all that is left when algorithm and handle have gone.
    orv::core::RegistrationBase::Pointer registration;
    {
      const auto handle = orv::deployment::openDeploymentDLL((TestLibraries / Demo).string());
      RegistrationAlgorithmBase::Pointer algorithm = orv::deployment::getRegistrationAlgorithm(handle);
      ASSERT_TRUE(algorithm.IsNotNull());
      algorithm->setMovingImage(OneBrightVoxel(5, 3, 4));
      algorithm->setTargetImage(OneBrightVoxel(2, 3, 1));
      registration = algorithm->determineRegistration();
      // Released before the registration is used: the library stays mapped.
      algorithm = nullptr;
    }
    const auto *registration3D = dynamic_cast<const orv::algorithm::Registration3D *>(registration.GetPointer());
    ASSERT_NE(registration3D, nullptr);
    // The target centroid (2, 3, 1) lies at (5, 3, 4) in the moving image: a shift of (3, 0, 3).
    orv::algorithm::Registration3D::TargetPointType target, moving;
    // The origin is mapped, so the result is the shift itself: 5 - 2 = 3, 3 - 3 = 0 and 4 - 1 = 3.
    target.Fill(0.0);
    ASSERT_TRUE(registration3D->mapTargetPoint(target, moving));
    EXPECT_EQ(moving[0], 3.0);
    EXPECT_EQ(moving[1], 0.0);
    EXPECT_EQ(moving[2], 3.0);
    // The way back must undo the shift: (3, 0, 3) leads to 0 again in the first coordinate.
    // `target` is overwritten here.
    ASSERT_TRUE(registration3D->mapMovingPoint(moving, target));
    EXPECT_EQ(target[0], 0.0);
    // Released explicitly, so its destructor too runs after the handle was closed.
    registration = nullptr;
  }

  TEST(DemoAlgorithm, RefusesImagesItCannotRegister)
  {
    const auto handle = orv::deployment::openDeploymentDLL((TestLibraries / Demo).string());
    const RegistrationAlgorithmBase::Pointer algorithm = orv::deployment::getRegistrationAlgorithm(handle);
    ASSERT_TRUE(algorithm.IsNotNull());
    auto flat = RegistrationAlgorithmBase::ImageType<2>::New();
    itk::Size<2> size;
    size.Fill(4);
    flat->SetRegions(size);
    flat->Allocate(true);
    // An empty message marks a pair that must register.
    struct Case
    {
      itk::DataObject::Pointer moving, target;
      std::string message;
    };
    // The first pair fails by dimension, the second by pixel type, the third is valid. The short
    // image is never allocated, as its type alone must lead to the refusal. Each case holds its
    // own references, which keep the temporary images alive.
    const std::vector<Case> cases{
      {flat.GetPointer(), OneBrightVoxel(1, 1, 1).GetPointer(), "The centroid demo registers 3-D images only: the moving image has 2 dimensions"},
      {OneBrightVoxel(1, 1, 1).GetPointer(), itk::Image<short, 3>::New().GetPointer(),
       "The centroid demo registers 3-D images only: the target image has no image type it reads"},
      {OneBrightVoxel(1, 1, 1).GetPointer(), OneBrightVoxel(1, 1, 1).GetPointer(), ""},
    };
    for (const Case &c : cases)
    {
      // All cases share one algorithm, so the valid pair at the end also shows that earlier
      // refusals leave nothing behind.
      algorithm->setMovingImage(c.moving);
      algorithm->setTargetImage(c.target);
      if (c.message.empty())
      {
        EXPECT_NO_THROW(algorithm->determineRegistration());
        continue;
      }
      try
      {
        algorithm->determineRegistration();
        ADD_FAILURE() << "registered: " << c.message;
      }
      catch (const std::invalid_argument &error)
      {
        EXPECT_EQ(std::string(error.what()), c.message);
      }
    }
    auto dark = OneBrightVoxel(1, 1, 1);
    // A sum of zero leaves the centroid undefined, as it is the weighted sum divided by this sum.
    dark->FillBuffer(0.0f);
    // Only the moving image is replaced; the target is still the valid one of the last case, so
    // the refusal can only come from the dark image.
    algorithm->setMovingImage(dark);
    try
    {
      algorithm->determineRegistration();
      ADD_FAILURE() << "a dark image was registered";
    }
    catch (const std::invalid_argument &error)
    {
      EXPECT_EQ(std::string(error.what()), "The centroid demo needs a positive intensity sum in the moving image");
    }
  }
} // namespace
