// The surface of a mask (in process) and VexoCLNrrdToPoly run on files in a temporary folder.

#include <vtkPolyData.h>

#include <gmock/gmock.h>

#include <array>
#include <filesystem>
#include <vector>

#include "masksurface.h"
#include "vexoexception.h"
#include "vexoimageaccessor.h"
#include "vexoioutil.h"
#include "vexoprogramtesthelpers.h"

using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace
{
  using Bounds = std::array<double, 6>;

  const vexo::PixelType UcharPixels = vexo::MakePixelType(itk::IOComponentEnum::UCHAR, itk::IOPixelEnum::SCALAR, 1);

  const std::vector<double> Identity = {1, 0, 0, 0, 1, 0, 0, 0, 1};

  /** A 5 x 5 x 5 mask at origin (10, 20, 30), spacing 1, with `value` in the block of indices 1 to
   *  `last` and 0 elsewhere; `matrix` (row-wise) is its direction. */
  vexo::Image::Pointer BlockMask(unsigned char value, const std::vector<double> &matrix = Identity, std::array<unsigned int, 3> last = {3, 3, 3})
  {
    auto mask = vexo::Image::New();
    const unsigned int sizes[3] = {5, 5, 5};
    mask->InitializeLayout(UcharPixels, 3, sizes);
    auto transform = vexo::BaseGeometry::TransformType::New();
    vexo::BaseGeometry::MatrixType m;
    // The matrix is given row by row: entry 5 is row 1, column 2. Column c is the world step for
    // one step along index c, so columns of length 1 give a spacing of 1.
    for (unsigned int r = 0; r < 3; ++r)
      for (unsigned int c = 0; c < 3; ++c)
        m[r][c] = matrix[3 * r + c];
    transform->SetMatrix(m);
    vexo::BaseGeometry::TransformType::OutputVectorType offset;
    offset[0] = 10, offset[1] = 20, offset[2] = 30;
    transform->SetOffset(offset);
    mask->GetGeometry(0)->SetIndexToWorldTransform(transform);
    vexo::ImageWriteAccessor write(mask);
    auto *voxels = static_cast<unsigned char *>(write.GetData());
    // x runs fastest in the buffer: voxel (1, 2, 3) lies at 1 + 5 * (2 + 5 * 3) = 86. With `last`
    // at 3 the outermost layer stays 0, which closes the surface on all sides.
    for (unsigned int z = 0; z < 5; ++z)
      for (unsigned int y = 0; y < 5; ++y)
        for (unsigned int x = 0; x < 5; ++x)
          voxels[x + 5 * (y + 5 * z)] = x >= 1 && x <= last[0] && y >= 1 && y <= last[1] && z >= 1 && z <= last[2] ? value : 0;
    return mask;
  }

  // VTK fills the six values as the minimum and maximum of x, then of y, then of z.
  Bounds BoundsOf(vtkPolyData *mesh)
  {
    Bounds bounds;
    mesh->GetBounds(bounds.data());
    return bounds;
  }

  // The narrow tolerance works because the expected values are multiples of 0.5, which
  // single-precision mesh points hold exactly. The printed k tells which bound is off.
  void ExpectBounds(vtkPolyData *mesh, const Bounds &expected)
  {
    const Bounds bounds = BoundsOf(mesh);
    for (std::size_t k = 0; k < 6; ++k)
      EXPECT_NEAR(bounds[k], expected[k], 1e-9) << k;
  }

  TEST(MaskSurfaceTest, LiesHalfWayBetweenTheBlockAndItsSurroundingAtTheMasksOrigin)
  {
    const vexo::Surface::Pointer surface = vexo::nrrdtopoly::MaskSurface(BlockMask(1));
    // The bounds of an empty mesh mean nothing, so the test stops here if there are no points.
    ASSERT_GT(surface->GetVtkPolyData()->GetNumberOfPoints(), 0);
    // Inside voxel centres 1..3 and outside centres 0 and 4: the surface at 0.5 and 3.5.
    ExpectBounds(surface->GetVtkPolyData(), {10.5, 13.5, 20.5, 23.5, 30.5, 33.5});
  }

  TEST(MaskSurfaceTest, APermutedDirectionPermutesTheBounds)
  {
    // The block spans index x 0.5..3.5, y 0.5..2.5 and z 0.5..1.5. Index x runs along world z, y
    // along world x and z along world -y, about the origin (10, 20, 30).
    const std::array<unsigned int, 3> last = {3, 2, 1};
    // The unturned block comes first as a reference. Its sides of 3, 2 and 1 differ, so a mix-up
    // of axes shows in the bounds.
    ExpectBounds(vexo::nrrdtopoly::MaskSurface(BlockMask(1, Identity, last))->GetVtkPolyData(), {10.5, 13.5, 20.5, 22.5, 30.5, 31.5});
    const vexo::Surface::Pointer surface = vexo::nrrdtopoly::MaskSurface(BlockMask(1, {0, 1, 0, 0, 0, -1, 1, 0, 0}, last));
    // World x is 10 + index y, so 10.5..12.5; world y is 20 - index z, so 18.5..19.5; world z is
    // 30 + index x, so 30.5..33.5.
    ExpectBounds(surface->GetVtkPolyData(), {10.5, 12.5, 18.5, 19.5, 30.5, 33.5});
  }

  TEST(MaskSurfaceTest, AMaskOfOneValueGivesAnEmptyMesh)
  {
    for (const unsigned char value : {0, 1})
    {
      vexo::Image::Pointer mask = BlockMask(value);
      // BlockMask(1) keeps a border of 0 and so has a surface. To get a mask of 1 throughout, all
      // 5 * 5 * 5 = 125 voxels are overwritten. The write access ends with this block, before the
      // mask is read.
      if (value == 1)
      {
        vexo::ImageWriteAccessor write(mask);
        std::fill_n(static_cast<unsigned char *>(write.GetData()), 125, 1);
      }
      EXPECT_EQ(vexo::nrrdtopoly::MaskSurface(mask)->GetVtkPolyData()->GetNumberOfPoints(), 0) << int(value);
    }
  }

  TEST(MaskSurfaceTest, RefusesA2DMask)
  {
    auto mask = vexo::Image::New();
    const unsigned int sizes[2] = {4, 4};
    mask->InitializeLayout(UcharPixels, 2, sizes);
    // The voxels are never filled: the check of the dimension comes before any access to them.
    EXPECT_THROW(vexo::nrrdtopoly::MaskSurface(mask), vexo::Exception);
  }

  // ---- The program ------------------------------------------------------------------------------

  class NrrdToPolyProgram : public ::testing::Test
  {
  protected:
    vexotest::ProgramRun Run(const std::vector<std::string> &arguments) const
    {
      return vexotest::RunProgram(m_Folder.Path(), NRRD_TO_POLY_PROGRAM, arguments);
    }
    // Gives a string rather than a path, as it is passed to the load and save functions. The
    // program itself gets bare names, which relies on it running in the scratch folder.
    std::string Path(const std::string &name) const { return (m_Folder.Path() / name).string(); }

    vexotest::ScratchFolder m_Folder{"vexo-nrrdtopoly"};
  };

  TEST_F(NrrdToPolyProgram, WritesTheSurfaceOfTheMaskToTheGivenPath)
  {
    vexo::IOUtil::Save(BlockMask(1), Path("mask.nrrd"));
    const vexotest::ProgramRun run = Run({"-m", "mask.nrrd", "-o", "surface.vtk"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("Version: 1\n"));
    auto surface = vexo::IOUtil::Load<vexo::Surface>(Path("surface.vtk"));
    ASSERT_TRUE(surface.IsNotNull());
    // These are the bounds of the in-process test, so neither reading the mask nor writing the
    // surface may lose the origin or the spacing.
    ExpectBounds(surface->GetVtkPolyData(), {10.5, 13.5, 20.5, 23.5, 30.5, 33.5});
  }

  // A mask without any set voxel is no error: the program has to succeed and write a loadable file
  // without points. This run also uses the long option names, where the test above uses the short
  // ones.
  TEST_F(NrrdToPolyProgram, AnEmptyMaskGivesAnEmptySurfaceFile)
  {
    vexo::IOUtil::Save(BlockMask(0), Path("empty.nrrd"));
    const vexotest::ProgramRun run = Run({"--mask", "empty.nrrd", "--output", "empty.vtk"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto surface = vexo::IOUtil::Load<vexo::Surface>(Path("empty.vtk"));
    ASSERT_TRUE(surface.IsNotNull());
    EXPECT_EQ(surface->GetVtkPolyData()->GetNumberOfPoints(), 0);
  }

  TEST_F(NrrdToPolyProgram, FailuresLeaveNoFileAndKeepAnEarlierOne)
  {
    vexo::IOUtil::Save(BlockMask(1), Path("mask.nrrd"));
    auto surface = vexo::Surface::New();
    // This valid surface plays two parts below: the earlier output that must survive, and an input
    // that loads but is not an image. The space in its name also checks that arguments reach the
    // program in one piece.
    surface->SetVtkPolyData(vexo::nrrdtopoly::MaskSurface(BlockMask(1))->GetVtkPolyData());
    vexo::IOUtil::Save(surface, Path("a surface.vtk"));
    auto rgb = vexo::Image::New();
    // The RGB image has three dimensions and reads only the first three sizes; the 4-D image uses
    // all four.
    const unsigned int sizes[4] = {3, 3, 3, 2};
    rgb->InitializeLayout(vexo::MakePixelType(itk::IOComponentEnum::UCHAR, itk::IOPixelEnum::RGB, 3), 3, sizes);
    vexo::IOUtil::Save(rgb, Path("rgb.nrrd"));
    auto fourD = vexo::Image::New();
    fourD->InitializeLayout(UcharPixels, 4, sizes);
    vexo::IOUtil::Save(fourD, Path("4d.nrrd"));
    // The content is kept before any case runs, for the comparison at the end.
    const std::string earlier = vexotest::ReadFile(Path("a surface.vtk"));

    struct Case
    {
      const char *name;
      std::vector<std::string> arguments;
      const char *message;
    };
    // The first case aims at the existing surface and fails on its input, so that file must stay
    // as it was. The case "a surface.vtk/x.vtk" uses a file as if it were a folder. On Linux,
    // /dev/full can be opened but fails each write for lack of space, which tests an error that
    // shows only while writing.
    const Case cases[] = {
      {"missing mask", {"-m", "nothere.nrrd", "-o", "a surface.vtk"}, "nothere.nrrd\": no such file"},
      {"surface given as mask", {"-m", "a surface.vtk", "-o", "out.vtk"}, "The loaded data is not an image"},
      {"RGB mask", {"-m", "rgb.nrrd", "-o", "out.vtk"}, "Error: Pixel type "},
      {"4-D mask", {"-m", "4d.nrrd", "-o", "out.vtk"}, "Error: Dimension 4 is not in (2)(3)"},
      {"no surface writer for the extension", {"-m", "mask.nrrd", "-o", "out.stl"}, "no writer for"},
      {"output inside a file", {"-m", "mask.nrrd", "-o", "a surface.vtk/x.vtk"}, "Error: "},
      {"device as output", {"-m", "mask.nrrd", "-o", "/dev/full"}, "/dev/full"},
    };
    for (const Case &c : cases)
    {
      const vexotest::ProgramRun run = Run(c.arguments);
      // EXPECT rather than ASSERT lets the remaining cases run after a failure; the name of the
      // case tells which one it was.
      EXPECT_NE(run.exitCode, 0) << c.name;
      EXPECT_THAT(run.err, HasSubstr(c.message)) << c.name;
    }
    // Checked once after all cases, since several of them share the name out.vtk: a file left by
    // any of them fails the test.
    EXPECT_FALSE(fs::exists(Path("out.vtk")));
    EXPECT_FALSE(fs::exists(Path("out.stl")));
    EXPECT_EQ(vexotest::ReadFile(Path("a surface.vtk")), earlier);
  }
} // namespace
