/*
 * Checks project files, small XML lists of member files that the loader turns into one flat list
 * of data objects. The fixture writes two images with different voxel values and a point set, so a
 * test can tell from the loaded data which member came from where. The tests look at the order of
 * the results, at how relative paths are resolved and at duplicates. Refused projects come from a
 * table whose rows must raise an exception naming the project and the reason.
 */
#include "vexoiotesthelpers.h"

#include "vexocoreimage.h"
#include "vexoexception.h"
#include "vexoimageaccessor.h"
#include "vexoioutil.h"
#include "vexopointset.h"

#include <gmock/gmock.h>

using ::testing::HasSubstr;

namespace
{
  namespace fs = std::filesystem;

  /** A folder with two short images ("a.nrrd" of value 1, "sub/b.nrrd" of value 2) and a point set. */
  class ProjectFileTest : public vexo_io_test::TemporaryFolderTest
  {
  protected:
    void SetUp() override
    {
      SaveImage(PathOf("a.nrrd"), 1);
      // The folder has to exist before the image can be saved into it.
      fs::create_directory(m_Folder / "sub");
      SaveImage(PathOf("sub/b.nrrd"), 2);
      WriteText(PathOf("seeds.mps"), "<pointset version=\"1\"><timestep><point id=\"0\" x=\"1\" y=\"2\" z=\"3\"/></timestep></pointset>");
    }

    // Writes a 2 x 2 x 1 image whose four voxels all hold the value. The pixel type must stay a
    // single short, because the buffer is filled through a short pointer.
    static void SaveImage(const std::string &path, short value)
    {
      const unsigned int sizes[] = {2, 2, 1};
      auto image = vexo::Image::New();
      image->InitializeLayout(vexo::MakePixelType(itk::IOComponentEnum::SHORT, itk::IOPixelEnum::SCALAR, 1), 3, sizes);
      {
        // The inner block ends the write access before the image is handed to the save.
        vexo::ImageWriteAccessor access(image);
        auto *voxels = static_cast<short *>(access.GetData());
        std::fill(voxels, voxels + 4, value);
      }
      vexo::IOUtil::Save(image, path);
    }

    // Gives -1 for an object that is no image. The fixture stores just 1 and 2, so a member of the
    // wrong type fails the comparison instead of crashing the test.
    static short FirstVoxel(const vexo::BaseData::Pointer &data)
    {
      auto *image = dynamic_cast<vexo::Image *>(data.GetPointer());
      if (image == nullptr)
        return -1;
      vexo::ImageReadAccessor access{vexo::Image::ConstPointer(image)};
      return *static_cast<const short *>(access.GetData());
    }

    // Puts the member lines, unchanged, between a valid declaration and root, and returns the full
    // path for loading.
    std::string WriteProject(const std::string &name, const std::string &members)
    {
      WriteText(PathOf(name), "<?xml version=\"1.0\"?>\n<project version=\"1\">\n" + members + "</project>\n");
      return PathOf(name);
    }
  };

  TEST_F(ProjectFileTest, GivesTheMembersObjectsInOrder)
  {
    // The order differs from both the alphabetical order and the order in which the files were
    // made. The values 2, point set, 1 therefore prove that the list follows the project, and "./"
    // must not hinder the lookup.
    const std::string project =
      WriteProject("case.vexo", "  <member file=\"sub/b.nrrd\"/>\n  <member file=\"seeds.mps\"/>\n  <member file=\"./a.nrrd\"/>\n");
    const std::vector<vexo::BaseData::Pointer> data = vexo::IOUtil::Load(project);
    ASSERT_EQ(data.size(), 3u);
    EXPECT_EQ(FirstVoxel(data[0]), 2);
    auto *points = dynamic_cast<vexo::PointSet *>(data[1].GetPointer());
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->GetPoint(0)[2], 3.0);
    EXPECT_EQ(FirstVoxel(data[2]), 1);
  }

  TEST_F(ProjectFileTest, MembersAreFoundBesideTheProjectWhateverTheWorkingFolder)
  {
    fs::create_directory(m_Folder / "projects");
    // The links start from the project's own folder: "projects/../a.nrrd" is the fixture's first
    // image. Naming it twice must give two entries, so duplicates are not merged.
    const std::string project = WriteProject("projects/case.VEXO", "<member file=\"../a.nrrd\"/><member file=\"../a.nrrd\"/>");
    const std::vector<vexo::BaseData::Pointer> data = vexo::IOUtil::Load(project);
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(FirstVoxel(data[1]), 1);
  }

  struct RefusedCase
  {
    const char *name;
    std::string members;
    const char *reason;
  };

  // Two rows put a good member first, which must not turn the failure into a partial result. The
  // mixed case in "other.VeXo" shows that a nested project is recognised whatever the case of its
  // extension.
  const RefusedCase RefusedCases[] = {
    {"NoMember", "", "lists no member file"},
    {"EmptyLink", "<member file=\"\"/>", "member file \"\" is not a path relative"},
    {"AbsoluteLink", "<member file=\"/tmp/a.nrrd\"/>", "member file \"/tmp/a.nrrd\" is not a path relative"},
    {"NestedProject", "<member file=\"a.nrrd\"/><member file=\"other.VeXo\"/>", "is a project file; projects are not nested"},
    {"NoFileAttribute", "<member name=\"a.nrrd\"/>", "unknown attribute \"name\""},
    {"UnknownElement", "<image file=\"a.nrrd\"/>", "<image> is not expected inside <project>"},
    {"MissingMember", "<member file=\"a.nrrd\"/><member file=\"gone.nrrd\"/>", "gone.nrrd\": no such file"},
    {"UnreadableMember", "<member file=\"notes.txt\"/>", "no reader for the extension \".txt\""},
  };

  class RefusedProjectFileTest : public ProjectFileTest, public ::testing::WithParamInterface<RefusedCase>
  {
  };

  TEST_P(RefusedProjectFileTest, IsRefusedWithItsReason)
  {
    // Both files are made so that their rows fail because of the kind of file and not because it
    // is missing.
    WriteText(PathOf("notes.txt"), "text");
    WriteText(PathOf("other.VeXo"), "<project version=\"1\"><member file=\"a.nrrd\"/></project>");
    const std::string project = WriteProject("refused.vexo", GetParam().members);
    try
    {
      vexo::IOUtil::Load(project);
      FAIL() << "loaded";
    }
    catch (const vexo::Exception &error)
    {
      // The project must be named even when the fault lies in one of its members.
      EXPECT_THAT(error.what(), HasSubstr(project));
      EXPECT_THAT(error.what(), HasSubstr(GetParam().reason));
    }
  }

  INSTANTIATE_TEST_SUITE_P(Files, RefusedProjectFileTest, ::testing::ValuesIn(RefusedCases),
                           [](const auto &info) { return std::string(info.param.name); });

  TEST_F(ProjectFileTest, OtherRootsAndVersionsAreRefused)
  {
    // The member named in both files exists, so the root's name and the version are the sole
    // grounds for refusal.
    WriteText(PathOf("scene.vexo"), "<scene version=\"1\"><member file=\"a.nrrd\"/></scene>");
    WriteText(PathOf("future.vexo"), "<project version=\"2\"><member file=\"a.nrrd\"/></project>");
    EXPECT_THROW(vexo::IOUtil::Load(PathOf("scene.vexo")), vexo::Exception);
    EXPECT_THROW(vexo::IOUtil::Load(PathOf("future.vexo")), vexo::Exception);
  }
} // namespace
