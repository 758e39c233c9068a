// The box of a point set (in process) and VexoCLPointSetToSegmentation run on files in a temporary
// folder.

#include <itkImageRegionConstIterator.h>

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include "pointsetbox.h"
#include "vexoexception.h"
#include "vexoimageaccessor.h"
#include "vexoioutil.h"
#include "vexoprogramtesthelpers.h"

using ::testing::HasSubstr;
namespace fs = std::filesystem;
using vexo::pointsetbox::ImageType;

namespace
{
  /** A zero image of n x n x n voxels, origin 0, spacing 1 and the given direction diagonal. */
  ImageType::Pointer Grid(unsigned int n, std::array<double, 3> diagonal = {1, 1, 1}, double spacing = 1.0, long start = 0)
  {
    // The origin stays 0 and belongs to index 0, not to the first voxel, so a grid of 10 voxels
    // starting at -5 covers the world from -5 to 4 at spacing 1. Allocate(true) sets the voxels to
    // 0.
    auto image = ImageType::New();
    image->SetRegions(ImageType::RegionType(ImageType::IndexType{{start, start, start}}, ImageType::SizeType{{n, n, n}}));
    ImageType::DirectionType direction;
    direction.SetIdentity();
    for (unsigned int k = 0; k < 3; ++k)
      direction[k][k] = diagonal[k];
    image->SetDirection(direction);
    image->SetSpacing(spacing);
    image->Allocate(true);
    return image;
  }

  // Numbers the points 0, 1, 2 and so on in the given order. An empty list gives a set without
  // points.
  vexo::PointSet::Pointer Points(const std::vector<std::array<double, 3>> &coordinates)
  {
    auto points = vexo::PointSet::New();
    vexo::PointSet::PointIdentifier id = 0;
    for (const auto &c : coordinates)
      points->InsertPoint(id++, vexo::Point3D(c.data()));
    return points;
  }

  // Counts the voxels that are exactly 1, so a box painted with another value would not be
  // counted.
  std::size_t Ones(const ImageType &image)
  {
    std::size_t count = 0;
    for (itk::ImageRegionConstIterator<ImageType> it(&image, image.GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
      count += it.Get() == 1 ? 1 : 0;
    return count;
  }

  // One point set and grid with the box expected from them. `lower` and `upper` may lie outside
  // the grid, while `ones` counts only voxels that exist, so the two can disagree on the size of
  // the box.
  struct BoxCase
  {
    const char *name;
    std::vector<std::array<double, 3>> points;
    ImageType::Pointer grid;
    std::array<long, 3> lower;
    std::array<long, 3> upper;
    std::size_t ones;
  };

  TEST(PointSetBoxTest, SpansTheRoundedIndicesOfTheWorldBoxCorners)
  {
    // In "halves round up" each axis runs from -2 to 3, which is 6 indices. In "far point" the box
    // ends at 20 but the grid at 19, so 15 indices per axis are painted. In "far on both sides" x
    // runs from -1 to 6 around a grid of 0 to 5, so 6 are painted there and 2 on each other axis.
    const BoxCase cases[] = {
      {"two corners", {{0, 0, 0}, {10, 10, 10}}, Grid(20), {0, 0, 0}, {10, 10, 10}, 11 * 11 * 11},
      // A grid whose indices start at -5, so that -2.5 lies within it.
      {"halves round up", {{-2.5, -2.5, -2.5}, {2.5, 2.5, 2.5}}, Grid(10, {1, 1, 1}, 1.0, -5), {-2, -2, -2}, {3, 3, 3}, 6 * 6 * 6},
      {"single point", {{4.4, 5.6, 7}}, Grid(20), {4, 6, 7}, {4, 6, 7}, 1},
      // y runs against world y: world -10..0 is index 0..10, a box all the same.
      {"flipped axis", {{0, -10, 0}, {10, 0, 10}}, Grid(20, {1, -1, 1}), {0, 0, 0}, {10, 10, 10}, 11 * 11 * 11},
      // The far corner is clamped to one voxel beyond the image before it is rounded.
      {"far point", {{5, 5, 5}, {1e300, 1e300, 1e300}}, Grid(20), {5, 5, 5}, {20, 20, 20}, 15 * 15 * 15},
      {"far on both sides", {{-1e300, 3, 3}, {1e300, 4, 4}}, Grid(6), {-1, 3, 3}, {6, 4, 4}, 6 * 2 * 2},
    };
    for (const BoxCase &c : cases)
    {
      const vexo::pointsetbox::IndexBox box = vexo::pointsetbox::BoxOfPoints(*Points(c.points), *c.grid, "points.mps");
      // An empty box has no bounds to compare, so the test stops here instead of reading them.
      ASSERT_FALSE(box.empty) << c.name;
      for (unsigned int k = 0; k < 3; ++k)
      {
        EXPECT_EQ(box.lower[k], c.lower[k]) << c.name << " axis " << k;
        EXPECT_EQ(box.upper[k], c.upper[k]) << c.name << " axis " << k;
      }
      // Each case brings its own zeroed grid, so the count is not affected by the cases before it.
      vexo::pointsetbox::FillBox(*c.grid, box);
      EXPECT_EQ(Ones(*c.grid), c.ones) << c.name;
    }
  }

  TEST(PointSetBoxTest, NoPointsGiveAnImageOfZeros)
  {
    const ImageType::Pointer grid = Grid(4);
    // The grid starts at 7 so that the zeros checked below can only come from FillBox.
    grid->FillBuffer(7);
    const vexo::pointsetbox::IndexBox box = vexo::pointsetbox::BoxOfPoints(*Points({}), *grid, "none.mps");
    EXPECT_TRUE(box.empty);
    vexo::pointsetbox::FillBox(*grid, box);
    for (itk::ImageRegionConstIterator<ImageType> it(grid, grid->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it)
      ASSERT_EQ(it.Get(), 0);
  }

  TEST(PointSetBoxTest, ACornerWithoutAFiniteIndexIsAnErrorNamingTheFile)
  {
    // Spacing 1e-10 takes 1e300 mm beyond every double.
    try
    {
      // At this spacing 1e300 becomes index 1e310, and the largest double is about 1.8e308, so the
      // index is infinite even though both points are finite.
      vexo::pointsetbox::BoxOfPoints(*Points({{0, 0, 0}, {1e300, 0, 0}}), *Grid(4, {1, 1, 1}, 1e-10), "far.mps");
      FAIL() << "no error";
    }
    catch (const vexo::Exception &error)
    {
      EXPECT_THAT(error.what(), HasSubstr("\"far.mps\""));
    }
  }

  // ---- The program ------------------------------------------------------------------------------

  const vexo::PixelType ShortPixels = vexo::MakePixelType(itk::IOComponentEnum::SHORT, itk::IOPixelEnum::SCALAR, 1);

  // Signed short by default, so the check for an unsigned short output also shows that the program
  // does not take over the reference's pixel type.
  vexo::Image::Pointer Reference(std::vector<unsigned int> sizes, const vexo::PixelType &type = ShortPixels)
  {
    auto image = vexo::Image::New();
    image->InitializeLayout(type, static_cast<unsigned int>(sizes.size()), sizes.data());
    vexo::ImageWriteAccessor write(image);
    return image;
  }

  class PointSetToSegmentationProgram : public ::testing::Test
  {
  protected:
    // The points span 0 to 10 on each axis and the reference 0 to 19, so the whole box lies inside
    // the image.
    PointSetToSegmentationProgram()
    {
      // The stream is a temporary that closes at the end of the statement, so the file is complete
      // before a program reads it.
      std::ofstream(Path("points.mps")) << "<pointset version=\"1\"><timestep>"
                                           "<point id=\"0\" x=\"0\" y=\"0\" z=\"0\"/><point id=\"1\" x=\"10\" y=\"10\" z=\"10\"/>"
                                           "</timestep></pointset>";
      vexo::IOUtil::Save(Reference({20, 20, 20}), Path("reference.nrrd"));
    }
    // As the arguments hold bare file names, the program has to find its files relative to the
    // scratch folder.
    vexotest::ProgramRun Run(const std::vector<std::string> &arguments) const
    {
      return vexotest::RunProgram(m_Folder.Path(), POINT_SET_TO_SEGMENTATION_PROGRAM, arguments);
    }
    std::string Path(const std::string &name) const { return (m_Folder.Path() / name).string(); }

    vexotest::ScratchFolder m_Folder{"vexo-pointsettosegmentation"};
  };

  TEST_F(PointSetToSegmentationProgram, WritesTheBoxOfThePointsOnTheReferenceGrid)
  {
    const vexotest::ProgramRun run = Run({"-p", "points.mps", "-i", "reference.nrrd", "-o", "box.nrrd"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("Save as: box.nrrd\n"));
    auto box = vexo::IOUtil::Load<vexo::Image>(Path("box.nrrd"));
    ASSERT_TRUE(box.IsNotNull());
    // Comes before the buffer is read as unsigned short below.
    EXPECT_EQ(box->GetPixelType(0), vexo::MakePixelType(itk::IOComponentEnum::USHORT, itk::IOPixelEnum::SCALAR, 1));
    vexo::ImageReadAccessor read(box);
    const auto *voxels = static_cast<const unsigned short *>(read.GetData());
    // The sum of the values stands for the count of ones: 11 indices per axis give 1331.
    std::size_t ones = 0;
    for (std::size_t v = 0; v < 20 * 20 * 20; ++v)
      ones += voxels[v];
    EXPECT_EQ(ones, 11u * 11u * 11u);
    // Voxel (10, 10, 10) is the box's last corner and (11, 10, 10) the first voxel past it along
    // x. With 20 voxels per axis they are the elements 4210 and 4211, so together with the sum
    // they pin down where the box ends.
    EXPECT_EQ(voxels[10 + 20 * (10 + 20 * 10)], 1);
    EXPECT_EQ(voxels[11 + 20 * (10 + 20 * 10)], 0);
  }

  // Gives the program one bad input or output at a time and expects an error exit, a message that
  // names the problem and an output file that keeps its content.
  TEST_F(PointSetToSegmentationProgram, FailuresLeaveNoFileAndKeepAnEarlierOne)
  {
    // The box is computed on a 3-D grid only, so a 2-D reference is an error here, just like a 4-D
    // one.
    vexo::IOUtil::Save(Reference({4, 4}), Path("2d.nrrd"));
    vexo::IOUtil::Save(Reference({4, 4, 4, 2}), Path("4d.nrrd"));
    vexo::IOUtil::Save(Reference({4, 4, 4}, vexo::MakePixelType(itk::IOComponentEnum::UCHAR, itk::IOPixelEnum::RGB, 3)), Path("rgb.nrrd"));
    // Text that is no image, so any write to the file would show in the comparison at the end.
    std::ofstream(Path("earlier.nrrd")) << "earlier";
    std::ofstream(Path("surface.vtk")) << "# vtk DataFile Version 5.1\nvtk output\nASCII\nDATASET POLYDATA\nPOINTS 0 float\n";

    struct Case
    {
      const char *name;
      std::vector<std::string> arguments;
      const char *message;
    };
    // The last case has good inputs and fails while saving: on Linux /dev/full refuses writes as a
    // full disk does. The others name earlier.nrrd as their output.
    const Case cases[] = {
      {"missing point set", {"-p", "nothere.mps", "-i", "reference.nrrd", "-o", "earlier.nrrd"}, "nothere.mps\": no such file"},
      {"missing image", {"-p", "points.mps", "-i", "nothere.nrrd", "-o", "earlier.nrrd"}, "nothere.nrrd\": no such file"},
      {"image given as point set", {"-p", "reference.nrrd", "-i", "reference.nrrd", "-o", "earlier.nrrd"},
       "Error: The loaded data is not a point set (option \"pointset\", file \"reference.nrrd\")"},
      {"surface given as point set", {"-p", "surface.vtk", "-i", "reference.nrrd", "-o", "earlier.nrrd"}, "surface.vtk"},
      {"point set given as image", {"-p", "points.mps", "-i", "points.mps", "-o", "earlier.nrrd"}, "The loaded data is not an image"},
      {"RGB reference", {"-p", "points.mps", "-i", "rgb.nrrd", "-o", "earlier.nrrd"}, "Error: Pixel type "},
      {"4-D reference", {"-p", "points.mps", "-i", "4d.nrrd", "-o", "earlier.nrrd"}, "Error: Dimension 4 is not in (3)"},
      {"2-D reference", {"-p", "points.mps", "-i", "2d.nrrd", "-o", "earlier.nrrd"}, "Error: Dimension 2 is not in (3)"},
      {"device as output", {"-p", "points.mps", "-i", "reference.nrrd", "-o", "/dev/full"}, "/dev/full"},
    };
    // A failed expectation does not end the loop; the case's name in the report tells which run it
    // was.
    for (const Case &c : cases)
    {
      const vexotest::ProgramRun run = Run(c.arguments);
      EXPECT_NE(run.exitCode, 0) << c.name;
      EXPECT_THAT(run.err, HasSubstr(c.message)) << c.name;
    }
    // Read once after all runs, which is enough because none of them may have changed it.
    EXPECT_EQ(vexotest::ReadFile(Path("earlier.nrrd")), "earlier");
  }
} // namespace
