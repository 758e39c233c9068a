// Runs the built VexoCLPolyToNrrd on meshes and images written into a temporary folder.

#include <vtkCellArray.h>
#include <vtkFloatArray.h>
#include <vtkPointData.h>
#include <vtkPoints.h>

#include <gmock/gmock.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <vector>

#include "vexoimageaccessor.h"
#include "vexoioutil.h"
#include "vexoprogramtesthelpers.h"
#include "vexosmallfilesystem.h"
#include "vexosurface.h"

using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace
{
  /** A closed polygon of `corners` at height z, with point normals (0, 0, 1) when asked. */
  vexo::Surface::Pointer Polygon(const std::vector<std::array<double, 2>> &corners, double z, bool normals = false)
  {
    // VTK cells refer to points by id. InsertNextCell announces the number of corners and must be
    // followed by exactly that many InsertCellPoint calls, each taking the id that InsertNextPoint
    // has just returned.
    auto points = vtkSmartPointer<vtkPoints>::New();
    auto polygon = vtkSmartPointer<vtkCellArray>::New();
    polygon->InsertNextCell(static_cast<int>(corners.size()));
    for (const auto &corner : corners)
      polygon->InsertCellPoint(points->InsertNextPoint(corner[0], corner[1], z));
    auto mesh = vtkSmartPointer<vtkPolyData>::New();
    mesh->SetPoints(points);
    mesh->SetPolys(polygon);
    if (normals)
    {
      // Point data is matched to the points by position, so the array needs one tuple for each
      // corner, in the same number as the points.
      auto n = vtkSmartPointer<vtkFloatArray>::New();
      n->SetNumberOfComponents(3);
      for (std::size_t k = 0; k < corners.size(); ++k)
        n->InsertNextTuple3(0, 0, 1);
      mesh->GetPointData()->SetNormals(n);
    }
    auto surface = vexo::Surface::New();
    surface->SetVtkPolyData(mesh);
    return surface;
  }

  // The edges lie halfway between voxel centres, so no centre falls on the border, where rounding
  // could decide. With spacing 1 and origin 0, the centres 0, 1, 2 and 3 lie inside -0.5..3.5 and
  // 4 lies outside.
  const std::vector<std::array<double, 2>> Square = {{-0.5, -0.5}, {3.5, -0.5}, {3.5, 3.5}, {-0.5, 3.5}};

  /** A zero image of `sizes` and `pixelType`, spacing (1, 1, 2.5), origin 0. */
  vexo::Image::Pointer Reference(std::vector<unsigned int> sizes, const vexo::PixelType &pixelType)
  {
    auto image = vexo::Image::New();
    image->InitializeLayout(pixelType, static_cast<unsigned int>(sizes.size()), sizes.data());
    vexo::Vector3D spacing;
    spacing[0] = 1.0, spacing[1] = 1.0, spacing[2] = 2.5;
    // The z spacing is what the program uses as the length of the extrusion, so the heights and
    // bounds expected below follow from this 2.5.
    image->GetGeometry(0)->SetSpacing(spacing);
    vexo::ImageWriteAccessor write(image); // zero-filled
    return image;
  }

  // The reference is written with float pixels and the segmentation is expected with unsigned char
  // ones, so a program that merely passed on the reference's pixel type would be noticed.
  const vexo::PixelType FloatPixels = vexo::MakePixelType(itk::IOComponentEnum::FLOAT, itk::IOPixelEnum::SCALAR, 1);
  const vexo::PixelType UcharPixels = vexo::MakePixelType(itk::IOComponentEnum::UCHAR, itk::IOPixelEnum::SCALAR, 1);

  class PolyToNrrdProgram : public ::testing::Test
  {
  protected:
    PolyToNrrdProgram()
    {
      // Results go into a folder of their own, apart from the inputs, so that a test can check
      // that nothing was written by finding it empty.
      fs::create_directory(m_Folder.Path() / "out");
      vexo::IOUtil::Save(Reference({8, 8, 4}, FloatPixels), Path("reference.nrrd"));
      // The height is minus half the slice spacing: extruded by 2.5, the square fills z from -1.25
      // to 1.25 and is centred on slice 0.
      vexo::IOUtil::Save(Polygon(Square, -1.25), Path("square.vtk"));
    }
    vexotest::ProgramRun Run(const std::vector<std::string> &arguments) const
    {
      return vexotest::RunProgram(m_Folder.Path(), POLY_TO_NRRD_PROGRAM, arguments);
    }
    std::string Path(const std::string &name) const { return (m_Folder.Path() / name).string(); }

    // GoogleTest builds a new fixture for each test, so every test gets its own folder, and the
    // member exists before the constructor's body writes into it.
    vexotest::ScratchFolder m_Folder{"vexo-polytonrrd"};
  };

  TEST_F(PolyToNrrdProgram, WritesTheExtrudedSurfaceAndItsSegmentation)
  {
    const vexotest::ProgramRun run = Run({"-p", "square.vtk", "-i", "reference.nrrd", "-o", "out/seg"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("Save as: out/seg\n"));
    // The second search starts one character after the first match, so it succeeds only if the
    // line is printed twice, once for each of the two files.
    EXPECT_EQ(run.out.find("Save as: out/seg\n", run.out.find("Save as: out/seg\n") + 1) != std::string::npos, true) << run.out;

    // The square extruded by the z spacing, 2.5.
    auto surface = vexo::IOUtil::Load<vexo::Surface>(Path("out/seg.vtk"));
    ASSERT_TRUE(surface.IsNotNull());
    double bounds[6];
    surface->GetVtkPolyData()->GetBounds(bounds);
    // Exact comparison works here because -0.5, 3.5 and 1.25 have exact binary representations.
    EXPECT_EQ(std::vector<double>(bounds, bounds + 6), (std::vector<double>{-0.5, 3.5, -0.5, 3.5, -1.25, 1.25}));

    // Slice 0 (z = 0) lies inside the slab, slice 1 (z = 2.5) outside: the 4 x 4 centres of the square.
    auto segmentation = vexo::IOUtil::Load<vexo::Image>(Path("out/seg.nrrd"));
    ASSERT_TRUE(segmentation.IsNotNull());
    EXPECT_EQ(segmentation->GetPixelType(0), UcharPixels);
    ASSERT_EQ(segmentation->GetDimension(), 3u);
    // The depth is that of the reference, not of the slab, which reaches only one slice.
    EXPECT_EQ(segmentation->GetDimension(2), 4u);
    vexo::ImageReadAccessor read(segmentation);
    const auto *voxels = static_cast<const unsigned char *>(read.GetData());
    // x runs fastest in the buffer, then y, then z. Voxel (3, 3, 0) is at 3 + 8 * 3 = 27 and must
    // be 1; voxel (4, 0, 0) at 4 and voxel (0, 0, 1) at 64 must be 0.
    for (unsigned int z = 0; z < 4; ++z)
      for (unsigned int y = 0; y < 8; ++y)
        for (unsigned int x = 0; x < 8; ++x)
          EXPECT_EQ(voxels[x + 8 * (y + 8 * z)], z == 0 && x < 4 && y < 4 ? 1 : 0) << x << " " << y << " " << z;
  }

  // An extrusion along the normals would move the square by 1 instead of 2.5, from z = -1.25 to
  // -0.25. That slab misses the centres of slice 0 at z = 0, so the segmentation would differ as
  // well as the mesh.
  TEST_F(PolyToNrrdProgram, PointNormalsDoNotChangeTheExtrusion)
  {
    ASSERT_EQ(Run({"-p", "square.vtk", "-i", "reference.nrrd", "-o", "out/plain"}).exitCode, 0);
    vexo::IOUtil::Save(Polygon(Square, -1.25, true), Path("normals.vtk"));
    const vexotest::ProgramRun run = Run({"-p", "normals.vtk", "-i", "reference.nrrd", "-o", "out/normals"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Whole files are compared byte for byte, which also shows that the normals do not end up in
    // the written surface.
    EXPECT_EQ(vexotest::ReadFile(Path("out/normals.nrrd")), vexotest::ReadFile(Path("out/plain.nrrd")));
    EXPECT_EQ(vexotest::ReadFile(Path("out/normals.vtk")), vexotest::ReadFile(Path("out/plain.vtk")));
  }

  TEST_F(PolyToNrrdProgram, FailuresLeaveNoFileAndKeepEarlierOnes)
  {
    auto rgb = vexo::Image::New();
    const unsigned int sizes[4] = {8, 8, 4, 2};
    rgb->InitializeLayout(vexo::MakePixelType(itk::IOComponentEnum::UCHAR, itk::IOPixelEnum::RGB, 3), 3, sizes);
    vexo::IOUtil::Save(rgb, Path("rgb.nrrd"));
    vexo::IOUtil::Save(Reference({8, 8, 4, 2}, FloatPixels), Path("4d.nrrd"));

    struct Case
    {
      const char *name;
      std::vector<std::string> arguments;
      const char *message;
    };
    // Each case breaks one thing and keeps the rest valid, and its message fragment tells which
    // check stopped the run. The last case has good inputs, so it gets as far as the output files.
    const Case cases[] = {
      {"missing polydata", {"-p", "nothere.vtk", "-i", "reference.nrrd", "-o", "out/seg"}, "nothere.vtk\": no such file"},
      {"missing image", {"-p", "square.vtk", "-i", "nothere.nrrd", "-o", "out/seg"}, "nothere.nrrd\": no such file"},
      {"image given as surface", {"-p", "reference.nrrd", "-i", "reference.nrrd", "-o", "out/seg"},
       "Error: The loaded data is not a surface (option \"polydata\", file \"reference.nrrd\")"},
      {"surface given as image", {"-p", "square.vtk", "-i", "square.vtk", "-o", "out/seg"}, "The loaded data is not an image"},
      {"RGB reference", {"-p", "square.vtk", "-i", "rgb.nrrd", "-o", "out/seg"}, "Error: Pixel type "},
      {"4-D reference", {"-p", "square.vtk", "-i", "4d.nrrd", "-o", "out/seg"}, "Error: Dimension 4 is not in (2)(3)"},
      {"missing output folder", {"-p", "square.vtk", "-i", "reference.nrrd", "-o", "nothere/seg"}, "nothere"},
    };
    for (const Case &c : cases)
    {
      const vexotest::ProgramRun run = Run(c.arguments);
      EXPECT_NE(run.exitCode, 0) << c.name;
      EXPECT_THAT(run.err, HasSubstr(c.message)) << c.name;
    }
    // One look after the loop covers all cases, since a file left behind by any of them would
    // still be there.
    EXPECT_TRUE(fs::is_empty(m_Folder.Path() / "out"));
  }

  TEST_F(PolyToNrrdProgram, AFullDiskKeepsTheEarlierFiles)
  {
    // The limit has to hold the first run's small results, a square and 8 * 8 * 4 = 256 voxels,
    // but not the large mesh of the second run.
    vexotest::SmallFileSystem disk(m_Folder.Path() / "disk", 64 * 1024);
    // Where the small file system cannot be mounted the test is skipped with the reason, not
    // failed.
    if (!disk.Mounted())
      GTEST_SKIP() << disk.Reason();
    const std::string prefix = (disk.Path() / "seg").string();
    ASSERT_EQ(Run({"-p", "square.vtk", "-i", "reference.nrrd", "-o", prefix}).exitCode, 0);
    const std::string vtk = vexotest::ReadFile(prefix + ".vtk");
    const std::string nrrd = vexotest::ReadFile(prefix + ".nrrd");

    // A polygon of 4000 corners extrudes into more than 200 kB of mesh.
    std::vector<std::array<double, 2>> circle;
    // The circle has centre (2, 2) and radius 1.5, so it stays within 0.5..3.5 on the reference's
    // grid. Only the number of corners makes this run fail, not the place of the mesh.
    for (int k = 0; k < 4000; ++k)
      circle.push_back({2 + 1.5 * std::cos(k * 2 * M_PI / 4000), 2 + 1.5 * std::sin(k * 2 * M_PI / 4000)});
    vexo::IOUtil::Save(Polygon(circle, -1.25), Path("circle.vtk"));
    const vexotest::ProgramRun run = Run({"-p", "circle.vtk", "-i", "reference.nrrd", "-o", prefix});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_THAT(run.err, HasSubstr("No space left on device"));
    // Both files must still have the first run's bytes: a new surface beside an old image would be
    // a mismatched pair.
    EXPECT_EQ(vexotest::ReadFile(prefix + ".vtk"), vtk);
    EXPECT_EQ(vexotest::ReadFile(prefix + ".nrrd"), nrrd);
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(disk.Path()))
      names.push_back(entry.path().filename().string());
    // A directory iterator gives no fixed order, so the names are sorted before the comparison.
    // Exactly two names also means that no partly written file remains.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"seg.nrrd", "seg.vtk"}));
  }
} // namespace
