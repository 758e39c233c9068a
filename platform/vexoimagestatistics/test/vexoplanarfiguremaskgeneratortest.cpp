/*
 * Checks a generator that turns a planar figure, a polygon drawn on a plane in world space, into a
 * 2-D mask for one slice of a reference image. Small builders make the figure and the reference;
 * MaskOf then runs the generator and copies axis, slice, size and set voxels into a plain struct.
 * The tests compare that struct with voxel sets worked out by hand. A last group of figures must
 * be refused with a message that names the reason, and for those the generator is driven directly.
 */
#include "vexoexception.h"
#include "vexoimageaccessor.h"
#include "vexoplanarfiguremaskgenerator.h"

#include <gmock/gmock.h>

#include <set>
#include <utility>
#include <vector>

using ::testing::HasSubstr;

namespace
{
  using Voxels = std::set<std::pair<unsigned int, unsigned int>>;

  vexo::Point3D P(double x, double y, double z)
  {
    vexo::Point3D p;
    p[0] = x, p[1] = y, p[2] = z;
    return p;
  }

  vexo::Vector3D V(double x, double y, double z)
  {
    vexo::Vector3D v;
    v[0] = x, v[1] = y, v[2] = z;
    return v;
  }

  // The corners are pairs (u, v) on the plane: u counts along axis0 and v along axis1, both from
  // origin. With origin (0, 3, 0), axis0 along x and axis1 along z, the corner (2.5, 0.5) is the
  // world point (2.5, 3, 0.5).
  vexo::PlanarFigure::Pointer Figure(const vexo::Point3D &origin,
                                     const vexo::Vector3D &axis0,
                                     const vexo::Vector3D &axis1,
                                     const std::vector<std::pair<double, double>> &corners)
  {
    auto figure = vexo::PlanarFigure::New();
    figure->SetPlane(origin, axis0, axis1);
    vexo::PlanarFigure::PolygonType polygon;
    for (const auto &corner : corners)
    {
      vexo::PlanarFigure::Point2D point;
      point[0] = corner.first, point[1] = corner.second;
      polygon.push_back(point);
    }
    figure->SetPolygon(polygon);
    return figure;
  }

  /** A short image of `sizes` whose index-to-world matrix is `matrix` (identity when empty). */
  vexo::Image::Pointer Reference(std::vector<unsigned int> sizes, std::vector<double> matrix = {})
  {
    auto image = vexo::Image::New();
    // No voxel value is written, because the expectations rest on the reference's grid alone.
    image->InitializeLayout(vexo::MakePixelType(itk::IOComponentEnum::SHORT, itk::IOPixelEnum::SCALAR, 1),
                            static_cast<unsigned int>(sizes.size()), sizes.data());
    // The nine numbers are read row by row, entry 3 * r + c going to m[r][c]. A list given here
    // must therefore hold nine values even for a 2-D image.
    if (!matrix.empty())
    {
      auto transform = vexo::BaseGeometry::TransformType::New();
      vexo::BaseGeometry::MatrixType m;
      for (unsigned int r = 0; r < 3; ++r)
        for (unsigned int c = 0; c < 3; ++c)
          m[r][c] = matrix[3 * r + c];
      transform->SetMatrix(m);
      image->GetGeometry(0)->SetIndexToWorldTransform(transform);
    }
    return image;
  }

  struct Mask
  {
    unsigned int axis;
    unsigned int slice;
    unsigned int width;
    unsigned int height;
    // A set of (column, row) pairs, so that comparisons do not depend on the order in which voxels
    // are found.
    Voxels ones;
  };

  // Gives the generator its figure, time step and image before asking for the mask; axis and slice
  // are read only after GetMask. The pixel type is checked first because the voxels are then read
  // as raw unsigned char.
  Mask MaskOf(const vexo::PlanarFigure *figure, const vexo::Image *reference)
  {
    auto generator = vexo::PlanarFigureMaskGenerator::New();
    generator->SetPlanarFigure(figure);
    generator->SetTimeStep(0);
    generator->SetInputImage(reference);
    const vexo::Image::Pointer mask = generator->GetMask();
    EXPECT_EQ(mask->GetDimension(), 2u);
    EXPECT_EQ(mask->GetPixelType(0), vexo::MakePixelType(itk::IOComponentEnum::UCHAR, itk::IOPixelEnum::SCALAR, 1));
    Mask result{generator->GetPlanarFigureAxis(), generator->GetPlanarFigureSlice(), mask->GetDimension(0), mask->GetDimension(1), {}};
    vexo::ImageReadAccessor read(mask);
    const auto *voxels = static_cast<const unsigned char *>(read.GetData());
    for (unsigned int j = 0; j < result.height; ++j)
      for (unsigned int i = 0; i < result.width; ++i)
      {
        // Voxels lie row after row, so in a mask 10 wide the voxel (3, 2) is entry 23. A value
        // above 1 fails here, although the next test would still count it as set.
        EXPECT_LE(voxels[i + result.width * j], 1);
        if (voxels[i + result.width * j] != 0)
          result.ones.insert({i, j});
      }
    return result;
  }

  TEST(PlanarFigureMaskGeneratorTest, FillsATriangleOnItsSliceAcrossAxis2)
  {
    // Hypotenuse x + y = 8.5: the centres with x, y >= 1 and x + y <= 8 lie inside, 7 + 6 + ... + 1.
    const Mask mask = MaskOf(Figure(P(0, 0, 12), V(1, 0, 0), V(0, 1, 0), {{0.5, 0.5}, {8, 0.5}, {0.5, 8}}), Reference({10, 11, 40}));
    // The plane passes through z = 12 with its normal along z. Width 10 and height 11 differ on
    // purpose in the checks below: swapped mask axes would show.
    EXPECT_EQ(mask.axis, 2u);
    EXPECT_EQ(mask.slice, 12u);
    EXPECT_EQ(mask.width, 10u);
    EXPECT_EQ(mask.height, 11u);
    Voxels expected;
    for (unsigned int x = 1; x <= 7; ++x)
      for (unsigned int y = 1; x + y <= 8; ++y)
        expected.insert({x, y});
    EXPECT_EQ(expected.size(), 28u);
    EXPECT_EQ(mask.ones, expected);
  }

  TEST(PlanarFigureMaskGeneratorTest, FindsFiguresAcrossAxes0And1)
  {
    // A plane normal to x at index 7: mask index (y, z); u runs along y, v along z.
    const Mask across0 = MaskOf(Figure(P(7.2, 0, 0), V(0, 1, 0), V(0, 0, 1), {{0.5, 0.5}, {2.5, 0.5}, {2.5, 1.5}, {0.5, 1.5}}), Reference({9, 5, 4}));
    EXPECT_EQ(across0.axis, 0u);
    EXPECT_EQ(across0.slice, 7u);
    EXPECT_EQ(across0.width, 5u);
    EXPECT_EQ(across0.height, 4u);
    EXPECT_EQ(across0.ones, (Voxels{{1, 1}, {2, 1}}));

    // Normal (1,0,0) x (0,0,1) = (0,-1,0): across y at index 3; mask index (x, z).
    const Mask across1 = MaskOf(Figure(P(0, 3, 0), V(1, 0, 0), V(0, 0, 1), {{2.5, 0.5}, {3.5, 0.5}, {3.5, 2.5}, {2.5, 2.5}}), Reference({6, 5, 4}));
    EXPECT_EQ(across1.axis, 1u);
    EXPECT_EQ(across1.slice, 3u);
    EXPECT_EQ(across1.width, 6u);
    EXPECT_EQ(across1.height, 4u);
    EXPECT_EQ(across1.ones, (Voxels{{3, 1}, {3, 2}}));
  }

  TEST(PlanarFigureMaskGeneratorTest, CentresOnEdgesCountByAHalfOpenRule)
  {
    // The square [1, 3] x [1, 3] covers as many centres as its area: those with x and y in [1, 3).
    const Mask mask = MaskOf(Figure(P(0, 0, 0.5), V(1, 0, 0), V(0, 1, 0), {{1, 1}, {3, 1}, {3, 3}, {1, 3}}), Reference({5, 5, 2}));
    EXPECT_EQ(mask.slice, 1u); // index 0.5 rounds up
    EXPECT_EQ(mask.ones, (Voxels{{1, 1}, {2, 1}, {1, 2}, {2, 2}}));
  }

  TEST(PlanarFigureMaskGeneratorTest, WorksInTheIndexFrameOfARotatedReference)
  {
    // Index x runs along world y, index y along world -x, spacing 2 on both: world (-2, 4) is
    // index (2, 1). A tilted figure is projected onto its slice along the axis.
    const std::vector<double> rotated = {0, -2, 0, 2, 0, 0, 0, 0, 1};
    // The matrix carries index (i, j) to world (-2j, 2i), so (2, 1) lands on (-2, 4). At spacing 2
    // the square of about one world unit spans about half an index step, and only that one centre
    // falls inside. The tilt moves z by about 0.05 either way, which still rounds to slice 5.
    const Mask mask = MaskOf(Figure(P(-2, 4, 5), V(1, 0, 0.1), V(0, 1, 0), {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}}),
                             Reference({6, 6, 8}, rotated));
    EXPECT_EQ(mask.axis, 2u);
    EXPECT_EQ(mask.slice, 5u);
    EXPECT_EQ(mask.ones, (Voxels{{2, 1}}));
  }

  TEST(PlanarFigureMaskGeneratorTest, A2DReferenceTakesFiguresAcrossItsThirdAxisAtSlice0)
  {
    // The plane z = 0 is the only one a 2-D image has. Of its 3 x 3 centres just (1, 1) lies
    // between 0.5 and 1.5 on both axes.
    const Mask mask = MaskOf(Figure(P(0, 0, 0), V(1, 0, 0), V(0, 1, 0), {{0.5, 0.5}, {1.5, 0.5}, {1.5, 1.5}, {0.5, 1.5}}), Reference({3, 3}));
    EXPECT_EQ(mask.axis, 2u);
    EXPECT_EQ(mask.slice, 0u);
    EXPECT_EQ(mask.ones, (Voxels{{1, 1}}));
  }

  // One input that must be refused; reason is a part of the expected message, not the whole of it.
  struct RefusedCase
  {
    const char *name;
    vexo::PlanarFigure::Pointer figure;
    vexo::Image::Pointer reference;
    const char *reason;
  };

  TEST(PlanarFigureMaskGeneratorTest, RefusesFiguresItCannotPlace)
  {
    const std::vector<std::pair<double, double>> triangle = {{0, 0}, {1, 0}, {0, 1}};
    // The slice cases sit just past the limits: 40 slices end at index 39, and -0.6 rounds to -1.
    // In the last case the x scale of 1e-10 turns 1.7e308 into 1.7e318 in index units, beyond the
    // largest double, so a corner that is finite in world space has no finite index.
    const RefusedCase cases[] = {
      {"slice beyond the image", Figure(P(0, 0, 40), V(1, 0, 0), V(0, 1, 0), triangle), Reference({4, 4, 40}), "outside the image's 40 slices"},
      {"slice before the image", Figure(P(0, 0, -0.6), V(1, 0, 0), V(0, 1, 0), triangle), Reference({4, 4, 4}), "outside the image's 4 slices"},
      {"2-D image, figure across x", Figure(P(0, 0, 0), V(0, 1, 0), V(0, 0, 1), triangle), Reference({4, 4}), "not drawn on the 2-D image"},
      {"2-D image, figure above it", Figure(P(0, 0, 1), V(1, 0, 0), V(0, 1, 0), triangle), Reference({4, 4}), "outside the image's 1 slices"},
      {"two corners", Figure(P(0, 0, 0), V(1, 0, 0), V(0, 1, 0), {{0, 0}, {1, 1}}), Reference({4, 4, 4}), "has 2 corners"},
      {"corner beyond every index", Figure(P(0, 0, 0), V(1, 0, 0), V(0, 1, 0), {{0, 0}, {1.7e308, 0}, {1.7e308, 1.7e308}, {0, 1e308}}),
       Reference({4, 4, 4}, {1e-10, 0, 0, 0, 1, 0, 0, 0, 1}), "too far from the image"},
    };
    for (const RefusedCase &c : cases)
    {
      auto generator = vexo::PlanarFigureMaskGenerator::New();
      generator->SetPlanarFigure(c.figure);
      generator->SetInputImage(c.reference);
      try
      {
        // Returning at all is the failure. An exception of an unrelated type is not caught below
        // and would end the test before the remaining cases run.
        generator->GetMask();
        ADD_FAILURE() << c.name << ": a mask was made";
      }
      catch (const vexo::Exception &error)
      {
        EXPECT_THAT(error.what(), HasSubstr(c.reason)) << c.name;
      }
    }
  }

  TEST(PlanarFigureMaskGeneratorTest, ClipsAPolygonLargerThanTheSlice)
  {
    // The corners are huge but stay finite under the identity matrix, so unlike the overflowing
    // case above this figure must be accepted. The triangle contains the whole 3 x 2 slice, and
    // all six voxels are expected.
    const Mask mask = MaskOf(Figure(P(0, 0, 1), V(1, 0, 0), V(0, 1, 0), {{-1e300, -1e300}, {1e300, -1e300}, {0, 1e300}}), Reference({3, 2, 2}));
    EXPECT_EQ(mask.ones, (Voxels{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}));
  }
} // namespace
