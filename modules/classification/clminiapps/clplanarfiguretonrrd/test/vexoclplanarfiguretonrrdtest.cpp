// The label image of a planar figure (in process) and VexoCLPlanarFigureToNrrd run on files in a
// temporary folder.

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <tuple>
#include <vector>

#include "planarfigurelabelimage.h"
#include "vexoimageaccessor.h"
#include "vexoioutil.h"
#include "vexoplanarfigure.h"
#include "vexoplanarfiguremaskgenerator.h"
#include "vexoprogramtesthelpers.h"

using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace
{
  using Voxels = std::set<std::tuple<unsigned int, unsigned int, unsigned int>>;

  // The references are float by default while the label must be unsigned short, so a label that
  // took over the reference's pixel type would fail in Ones.
  const vexo::PixelType FloatPixels = vexo::MakePixelType(itk::IOComponentEnum::FLOAT, itk::IOPixelEnum::SCALAR, 1);
  const vexo::PixelType UshortPixels = vexo::MakePixelType(itk::IOComponentEnum::USHORT, itk::IOPixelEnum::SCALAR, 1);

  /** A zero image of `sizes`; `matrix` (row-wise) is its index-to-world matrix when given. */
  vexo::Image::Pointer Reference(std::vector<unsigned int> sizes, const vexo::PixelType &type = FloatPixels, std::vector<double> matrix = {})
  {
    auto image = vexo::Image::New();
    image->InitializeLayout(type, static_cast<unsigned int>(sizes.size()), sizes.data());
    if (!matrix.empty())
    {
      // Only the matrix is set, so the offset stays 0 and index (0, 0, 0) lies at the world
      // origin.
      auto transform = vexo::BaseGeometry::TransformType::New();
      vexo::BaseGeometry::MatrixType m;
      for (unsigned int r = 0; r < 3; ++r)
        for (unsigned int c = 0; c < 3; ++c)
          m[r][c] = matrix[3 * r + c];
      transform->SetMatrix(m);
      image->GetGeometry(0)->SetIndexToWorldTransform(transform);
    }
    vexo::ImageWriteAccessor write(image);
    return image;
  }

  // A figure on the plane through `origin`; a corner (u, v) lies at origin + u * axis0 + v * axis1
  // in world coordinates. With origin (0, 3, 0) and the axes x and z, corner (2.5, 0.5) is the
  // world point (2.5, 3, 0.5).
  vexo::PlanarFigure::Pointer Figure(std::array<double, 3> origin, std::array<double, 3> axis0, std::array<double, 3> axis1,
                                     const std::vector<std::array<double, 2>> &corners)
  {
    auto figure = vexo::PlanarFigure::New();
    figure->SetPlane(vexo::Point3D(origin.data()), vexo::Vector3D(axis0.data()), vexo::Vector3D(axis1.data()));
    vexo::PlanarFigure::PolygonType polygon;
    for (const auto &corner : corners)
      polygon.push_back(vexo::PlanarFigure::Point2D(corner.data()));
    figure->SetPolygon(polygon);
    return figure;
  }

  /** The triangle below the line x + y = 8.5 on slice 12 across z: the 28 centres with x, y >= 1
   *  and x + y <= 8. */
  vexo::PlanarFigure::Pointer Triangle() { return Figure({0, 0, 12}, {1, 0, 0}, {0, 1, 0}, {{0.5, 0.5}, {8, 0.5}, {0.5, 8}}); }

  // The voxels expected for Triangle(), built from the inequality instead of the code under test.
  // The inner loop gives 7 voxels for x = 1, 6 for x = 2 and so on down to 1 for x = 7, 28 in all.
  // No voxel centre lies on an edge of the triangle, so the result does not depend on how edge
  // points are counted.
  Voxels TriangleVoxels()
  {
    Voxels voxels;
    for (unsigned int x = 1; x <= 7; ++x)
      for (unsigned int y = 1; x + y <= 8; ++y)
        voxels.insert({x, y, 12});
    return voxels;
  }

  // Takes a figure to its label image in process, by the same steps as the program but without
  // files or a command line. The mask, axis and slice come from one generator, after the figure
  // and the image have been set on it, so that they belong together.
  vexo::Image::Pointer LabelImage(const vexo::PlanarFigure *figure, const vexo::Image *reference)
  {
    auto generator = vexo::PlanarFigureMaskGenerator::New();
    generator->SetPlanarFigure(figure);
    generator->SetInputImage(reference);
    vexo::planarfiguretonrrd::FigurePlacement placement;
    placement.mask = generator->GetMask();
    placement.axis = generator->GetPlanarFigureAxis();
    placement.slice = generator->GetPlanarFigureSlice();
    return vexo::planarfiguretonrrd::FillLabelImageFromMask(reference, placement);
  }

  /** The voxels of the label image that are not 0; each must be 1. */
  Voxels Ones(const vexo::Image *label)
  {
    // The buffer is read as unsigned short below, which holds only for this pixel type. EXPECT is
    // used because GoogleTest's ASSERT macros work only in functions that return void.
    EXPECT_EQ(label->GetPixelType(0), UshortPixels);
    Voxels ones;
    vexo::ImageReadAccessor read(label);
    const auto *voxels = static_cast<const unsigned short *>(read.GetData());
    // A 2-D label is walked as one slice, so its voxels are reported with z = 0.
    const unsigned int nx = label->GetDimension(0), ny = label->GetDimension(1), nz = label->GetDimension(2);
    for (unsigned int z = 0; z < nz; ++z)
      for (unsigned int y = 0; y < ny; ++y)
        for (unsigned int x = 0; x < nx; ++x)
          if (const unsigned short value = voxels[x + nx * (y + ny * z)])
          {
            EXPECT_EQ(value, 1);
            ones.insert({x, y, z});
          }
    return ones;
  }

  TEST(PlanarFigureLabelImageTest, PutsTheMaskOnTheFiguresSliceOnly)
  {
    // The three sizes all differ, so a mix-up of axes in the layout or in the buffer offsets
    // cannot go unnoticed.
    const vexo::Image::Pointer label = LabelImage(Triangle(), Reference({10, 11, 40}));
    ASSERT_EQ(label->GetDimension(), 3u);
    EXPECT_EQ(label->GetDimension(2), 40u);
    EXPECT_EQ(Ones(label), TriangleVoxels());
  }

  // In the first figure u runs from 0.5 to 2.5 along y and holds the centres 1 and 2, while v runs
  // from 0.5 to 1.5 along z and holds the centre 1. On the slice x = 7 that gives (7, 1, 1) and
  // (7, 2, 1).
  TEST(PlanarFigureLabelImageTest, PlacesMasksAcrossAxes0And1)
  {
    // Across x at 7: mask index (y, z); across y at 3: mask index (x, z).
    EXPECT_EQ(Ones(LabelImage(Figure({7, 0, 0}, {0, 1, 0}, {0, 0, 1}, {{0.5, 0.5}, {2.5, 0.5}, {2.5, 1.5}, {0.5, 1.5}}), Reference({9, 5, 4}))),
              (Voxels{{7, 1, 1}, {7, 2, 1}}));
    // Here u from 2.5 to 3.5 holds only x = 3, and v from 0.5 to 2.5 holds z = 1 and 2, all on the
    // slice y = 3.
    EXPECT_EQ(Ones(LabelImage(Figure({0, 3, 0}, {1, 0, 0}, {0, 0, 1}, {{2.5, 0.5}, {3.5, 0.5}, {3.5, 2.5}, {2.5, 2.5}}), Reference({6, 5, 4}))),
              (Voxels{{3, 3, 1}, {3, 3, 2}}));
  }

  // The matrix takes index (i, j, k) to world (-j, i, k). Comparing the matrices catches a label
  // that lost the direction; comparing the voxels catches a mask placed by world axes instead of
  // index axes. The square reaches 0.4 to each side of its centre, so it holds one voxel centre
  // only.
  TEST(PlanarFigureLabelImageTest, KeepsTheGridOfARotatedReference)
  {
    // Index x runs along world y, y along world -x; origin 0, spacing 1.
    const std::vector<double> rotated = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    const vexo::Image::Pointer reference = Reference({4, 4, 3}, FloatPixels, rotated);
    // World (-2, 1) is index (1, 2).
    const vexo::Image::Pointer label =
      LabelImage(Figure({-2, 1, 2}, {1, 0, 0}, {0, 1, 0}, {{-0.4, -0.4}, {0.4, -0.4}, {0.4, 0.4}, {-0.4, 0.4}}), reference);
    EXPECT_EQ(label->GetGeometry(0)->GetIndexToWorldTransform()->GetMatrix(), reference->GetGeometry(0)->GetIndexToWorldTransform()->GetMatrix());
    EXPECT_EQ(Ones(label), (Voxels{{1, 2, 2}}));
  }

  // The rectangle holds the centres x = 1 and y = 1 and 2. The label must stay 2-D and not become
  // a 3-D image of one slice.
  TEST(PlanarFigureLabelImageTest, A2DReferenceGivesA2DLabelImage)
  {
    const vexo::Image::Pointer label = LabelImage(Figure({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {{0.5, 0.5}, {1.5, 0.5}, {1.5, 2.5}, {0.5, 2.5}}), Reference({3, 4}));
    EXPECT_EQ(label->GetDimension(), 2u);
    EXPECT_EQ(Ones(label), (Voxels{{1, 1, 0}, {1, 2, 0}}));
  }

  // ---- The program ------------------------------------------------------------------------------

  class PlanarFigureToNrrdProgram : public ::testing::Test
  {
  protected:
    // Writes the inputs that the tests share. The folder is a member and so exists before this
    // body runs, and GoogleTest builds a new fixture for each test, so no test sees another's
    // files.
    PlanarFigureToNrrdProgram()
    {
      vexo::IOUtil::Save(Triangle(), Path("triangle.pf"));
      vexo::IOUtil::Save(Reference({10, 11, 40}), Path("reference.nrrd"));
    }
    // The tests pass bare file names as arguments, which counts on the program resolving them in
    // the scratch folder.
    vexotest::ProgramRun Run(const std::vector<std::string> &arguments) const
    {
      return vexotest::RunProgram(m_Folder.Path(), PLANAR_FIGURE_TO_NRRD_PROGRAM, arguments);
    }
    std::string Path(const std::string &name) const { return (m_Folder.Path() / name).string(); }

    vexotest::ScratchFolder m_Folder{"vexo-planarfiguretonrrd"};
  };

  TEST_F(PlanarFigureToNrrdProgram, WritesTheLabelImageOfTheFigure)
  {
    const vexotest::ProgramRun run = Run({"-p", "triangle.pf", "-i", "reference.nrrd", "-o", "label.nrrd"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The message repeats the output path just as it was given, so the bare name is expected here
    // and not the full path.
    EXPECT_THAT(run.out, HasSubstr("Save as: label.nrrd\n"));
    auto label = vexo::IOUtil::Load<vexo::Image>(Path("label.nrrd"));
    // Ones dereferences the label, so a failed load has to end the test here.
    ASSERT_TRUE(label.IsNotNull());
    EXPECT_EQ(Ones(label), TriangleVoxels());
  }

  // Runs the program once for each kind of bad input or output, expecting an exit code other than
  // 0 and a telling message, and checks at the end that the file named as output was never
  // touched.
  TEST_F(PlanarFigureToNrrdProgram, FailuresLeaveNoFileAndKeepAnEarlierOne)
  {
    const auto write = [&](const std::string &name, const std::string &text) { std::ofstream(Path(name)) << text; };
    // The common start of the plane, with its first axis along x. Each broken file adds its own
    // second axis: one with a NaN, one of (2, 0, 0) that is parallel to the first, and a valid one
    // for the figure whose polygon has too few points.
    const std::string plane = "<plane><origin x=\"0\" y=\"0\" z=\"12\"/><axis x=\"1\" y=\"0\" z=\"0\"/>";
    const std::string triangle = "<polygon><point u=\"0\" v=\"0\"/><point u=\"4\" v=\"0\"/><point u=\"0\" v=\"4\"/></polygon>";
    write("nan.pf", "<planarfigure version=\"1\">" + plane + "<axis x=\"0\" y=\"nan\" z=\"0\"/></plane>" + triangle + "</planarfigure>");
    write("parallel.pf", "<planarfigure version=\"1\">" + plane + "<axis x=\"2\" y=\"0\" z=\"0\"/></plane>" + triangle + "</planarfigure>");
    write("line.pf", "<planarfigure version=\"1\">" + plane +
                       "<axis x=\"0\" y=\"1\" z=\"0\"/></plane><polygon><point u=\"0\" v=\"0\"/><point u=\"4\" v=\"0\"/></polygon></planarfigure>");
    // A surface file with no points: data of another kind than a planar figure.
    write("surface.vtk", "# vtk DataFile Version 5.1\nvtk output\nASCII\nDATASET POLYDATA\nPOINTS 0 float\n");
    // Plain text, not an image, so anything the program wrote to this file would change what is
    // read back.
    write("earlier.nrrd", "earlier");
    // A valid figure at z = 50, while the reference's slices end at 39; only the combination of
    // the two is wrong.
    vexo::IOUtil::Save(Figure({0, 0, 50}, {1, 0, 0}, {0, 1, 0}, {{0, 0}, {1, 0}, {0, 1}}), Path("above.pf"));
    vexo::IOUtil::Save(Reference({4, 4, 4, 2}), Path("4d.nrrd"));
    vexo::IOUtil::Save(Reference({10, 11, 40}, vexo::MakePixelType(itk::IOComponentEnum::UCHAR, itk::IOPixelEnum::RGB, 3)), Path("rgb.nrrd"));

    // `message` is a part of the expected error output, and `name` tells in a failure report which
    // case went wrong.
    struct Case
    {
      const char *name;
      std::vector<std::string> arguments;
      const char *message;
    };
    // The cases aim at earlier.nrrd, except the last: on Linux, writing to /dev/full fails as on a
    // full disk, so there the inputs are good and the error comes from saving.
    const Case cases[] = {
      {"missing figure", {"-p", "nothere.pf", "-i", "reference.nrrd", "-o", "earlier.nrrd"}, "nothere.pf\": no such file"},
      {"missing image", {"-p", "triangle.pf", "-i", "nothere.nrrd", "-o", "earlier.nrrd"}, "nothere.nrrd\": no such file"},
      {"image given as figure", {"-p", "reference.nrrd", "-i", "reference.nrrd", "-o", "earlier.nrrd"},
       "Error: The loaded data is not a planar figure (option \"planar\", file \"reference.nrrd\")"},
      {"surface given as figure", {"-p", "surface.vtk", "-i", "reference.nrrd", "-o", "earlier.nrrd"}, "surface.vtk"},
      {"figure given as image", {"-p", "triangle.pf", "-i", "triangle.pf", "-o", "earlier.nrrd"}, "The loaded data is not an image"},
      {"NaN axis", {"-p", "nan.pf", "-i", "reference.nrrd", "-o", "earlier.nrrd"}, "y=\"nan\" is no finite number"},
      {"parallel axes", {"-p", "parallel.pf", "-i", "reference.nrrd", "-o", "earlier.nrrd"}, "parallel"},
      {"two points", {"-p", "line.pf", "-i", "reference.nrrd", "-o", "earlier.nrrd"}, "the polygon has 2 points"},
      {"figure above the image", {"-p", "above.pf", "-i", "reference.nrrd", "-o", "earlier.nrrd"}, "outside the image's 40 slices"},
      {"RGB reference", {"-p", "triangle.pf", "-i", "rgb.nrrd", "-o", "earlier.nrrd"}, "Error: Pixel type "},
      {"4-D reference", {"-p", "triangle.pf", "-i", "4d.nrrd", "-o", "earlier.nrrd"}, "Error: Dimension 4 is not in (2)(3)"},
      {"device as output", {"-p", "triangle.pf", "-i", "reference.nrrd", "-o", "/dev/full"}, "/dev/full"},
    };
    for (const Case &c : cases)
    {
      // The checks in this loop are EXPECT and not ASSERT, so one failing case does not hide the
      // ones after it.
      const vexotest::ProgramRun run = Run(c.arguments);
      EXPECT_NE(run.exitCode, 0) << c.name;
      EXPECT_THAT(run.err, HasSubstr(c.message)) << c.name;
    }
    // One look after the loop covers all the runs, since a change made by any of them would still
    // be visible.
    EXPECT_EQ(vexotest::ReadFile(Path("earlier.nrrd")), "earlier");
  }
} // namespace
