#include "vexoshapefeaturesupport.h"

#include <vtkPolyData.h>

#include <gtest/gtest.h>

#include "featuretesthelpers.h"
#include "shapetesthelpers.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "vexoaccessbyitkexception.h"
#include "vexoexception.h"
#include "vexoimagebridgeinstances.h"
#include "vexomasksize.h"

namespace
{
  using shapetest::Block;
  using shapetest::Constant;
  using shapetest::Volume;

  const double NaN = std::numeric_limits<double>::quiet_NaN();

  // A mask that fills its whole image touches every border: without the padding layer marching cubes
  // would find no surface at all. The surface lies half a voxel outside the outer voxel centres.
  TEST(ShapeFeatureSupport, SurfaceOfAFullMaskIsClosedAndInPhysicalUnits)
  {
    const auto mask = Volume<unsigned char>({3, 3, 3}, Constant(1), {1.0, 2.0, 3.0}, {10.0, 20.0, 30.0});
    const vtkSmartPointer<vtkPolyData> surface = vexo::MaskSurface(mask);
    ASSERT_GT(surface->GetNumberOfPolys(), 0);
    double bounds[6];
    surface->GetBounds(bounds);
    const double expected[6] = {9.5, 12.5, 19.0, 25.0, 28.5, 37.5};
    for (int i = 0; i < 6; ++i)
      EXPECT_NEAR(bounds[i], expected[i], 1e-6) << i;

    // A block of n1 x n2 x n3 unit voxels: the box n1 n2 n3 less 1/8 per unit of its 12 edges between
    // outer centres ((n - 1) each, 4 edges per axis) and 5/48 per corner: 27 - 3 - 5/6 for 3 x 3 x 3;
    // every volume scales with the voxel volume 6.
    double volume = 0.0, area = 0.0;
    vexo::MeshVolumeAndSurface(surface, volume, area);
    EXPECT_NEAR(volume, 6 * (27 - 3 - 5.0 / 6), 1e-9);
  }

  // The region's mesh is placed on the whole mask's grid: the same points, bit for bit, and the same
  // triangles as the whole mask's mesh, also when the region touches the image's edge; its voxel
  // walk gives the whole walk's positions and index box.
  TEST(ShapeFeatureSupport, RegionGivesTheWholeMasksMeshAndWalk)
  {
    const std::array<unsigned int, 3> size = {30, 26, 22};
    const std::array<double, 3> spacing = {0.98, 0.98, 3.0}, origin = {-125.3, 17.1, 402.7};
    const auto blob = [](int x0, int y0, int z0) {
      return [=](int x, int y, int z) {
        const int dx = x - x0, dy = y - y0, dz = z - z0;
        return dx * dx + dy * dy + 4 * dz * dz <= 20 + (x + y) % 4 ? 1.0 : 0.0;
      };
    };
    for (const auto &inside : {blob(12, 9, 8), blob(2, 3, 1)})
    {
      const auto image = Volume<short>(size, [](int x, int y, int z) { return x * 3 - y + z; }, spacing, origin);
      const auto mask = Volume<unsigned char>(size, inside, spacing, origin);
      const vexo::FeatureRegion region(image, mask, vexo::ShapeFeatureReach);
      ASSERT_TRUE(region.IsCropped());
      const vtkSmartPointer<vtkPolyData> whole = vexo::MaskSurface(mask), part = vexo::MaskSurface(region);
      ASSERT_GT(whole->GetNumberOfPoints(), 0);
      ASSERT_EQ(part->GetNumberOfPoints(), whole->GetNumberOfPoints());
      ASSERT_EQ(part->GetNumberOfPolys(), whole->GetNumberOfPolys());
      for (vtkIdType i = 0; i < whole->GetNumberOfPoints(); ++i)
      {
        double p[3], q[3];
        whole->GetPoint(i, p);
        part->GetPoint(i, q);
        for (int k = 0; k < 3; ++k)
          ASSERT_EQ(p[k], q[k]) << i;
      }
      const vexo::MaskVoxelPositions wholeWalk = vexo::CollectMaskVoxelPositions(image, mask, true);
      const vexo::MaskVoxelPositions partWalk = vexo::CollectMaskVoxelPositions(region, true);
      EXPECT_EQ(partWalk.all, wholeWalk.all);
      EXPECT_EQ(partWalk.valid, wholeWalk.valid);
      EXPECT_EQ(partWalk.lowest, wholeWalk.lowest);
      EXPECT_EQ(partWalk.highest, wholeWalk.highest);
    }
  }

  TEST(ShapeFeatureSupport, MaskWithoutValuesAboveHalfHasNoSurface)
  {
    const auto mask = Volume<float>({4, 4, 4}, Constant(0.5));
    const vtkSmartPointer<vtkPolyData> surface = vexo::MaskSurface(mask);
    EXPECT_EQ(surface->GetNumberOfPolys(), 0);
    double volume = NaN, area = NaN;
    vexo::MeshVolumeAndSurface(surface, volume, area);
    EXPECT_EQ(volume, 0.0);
    EXPECT_EQ(area, 0.0);
  }

  // Mask values 2, 0.25 and 1 select voxels (above 0); -1, 0 and NaN do not. The NaN image voxel
  // leaves its position out of the valid list only.
  TEST(ShapeFeatureSupport, VoxelWalkCollectsPositionsAndIndexBox)
  {
    const std::vector<double> maskValues = {0, 2, -1, 0.25, 0, NaN, 0, 0, 0, 0, 0, 1};
    const std::vector<double> imageValues = {5, 5, 5, NaN, 5, 5, 5, 5, 5, 5, 5, 5};
    const auto value = [](const std::vector<double> &values) {
      return [&values](int x, int y, int z) { return values[static_cast<std::size_t>(x + 3 * (y + 2 * z))]; };
    };
    const auto image = Volume<double>({3, 2, 2}, value(imageValues), {2.0, 1.0, 0.5});
    const auto mask = Volume<float>({3, 2, 2}, value(maskValues), {0.5, 3.0, 10.0});

    // Selected: index 1 = (1,0,0), 3 = (0,1,0) with a NaN intensity, 11 = (2,1,1); mask spacing.
    const vexo::MaskVoxelPositions positions = vexo::CollectMaskVoxelPositions(image, mask, true);
    EXPECT_EQ(positions.all, (std::vector<double>{0.5, 0, 0, 0, 3, 0, 1.0, 3, 10}));
    EXPECT_EQ(positions.valid, (std::vector<double>{0.5, 0, 0, 1.0, 3, 10}));
    EXPECT_EQ(positions.lowest, (std::array<std::int64_t, 3>{0, 0, 0}));
    EXPECT_EQ(positions.highest, (std::array<std::int64_t, 3>{2, 1, 1}));

    const auto empty = vexo::CollectMaskVoxelPositions(image, Volume<short>({3, 2, 2}, Constant(0)), false);
    EXPECT_TRUE(empty.valid.empty());
    EXPECT_TRUE(empty.all.empty());
    EXPECT_EQ(empty.lowest, (std::array<std::int64_t, 3>{3, 2, 2}));
    EXPECT_EQ(empty.highest, (std::array<std::int64_t, 3>{0, 0, 0}));
  }

  // The corners of a 2 x 1 rectangle: sample variances (1+1+1+1)/3 along x and 4 x 0.25 / 3 along
  // y, none along z.
  TEST(ShapeFeatureSupport, PrincipalAxisVariancesUseTheSampleCovariance)
  {
    const auto variances = vexo::PrincipalAxisVariances({0, 0, 0, 2, 0, 0, 0, 1, 0, 2, 1, 0});
    EXPECT_NEAR(variances[0], 4.0 / 3, 1e-12);
    EXPECT_NEAR(variances[1], 1.0 / 3, 1e-12);
    EXPECT_GE(variances[2], 0.0);
    EXPECT_NEAR(variances[2], 0.0, 1e-12);

    EXPECT_EQ(vexo::PrincipalAxisVariances({1, 2, 3}), (std::array<double, 3>{0, 0, 0}));
    for (const double v : vexo::PrincipalAxisVariances({}))
      EXPECT_TRUE(std::isnan(v));
  }

  TEST(ShapeFeatureSupport, InputChecks)
  {
    const auto image = Volume<short>({3, 3, 3}, Constant(1));
    const auto mask = Volume<unsigned char>({3, 3, 3}, Constant(1));
    EXPECT_NO_THROW(vexo::CheckShapeFeatureInputs("Shape", image, mask));

    try
    {
      vexo::CheckShapeFeatureInputs("Shape", image, Volume<unsigned char>({3, 3, 2}, Constant(1)));
      FAIL() << "no exception for a mask of another size";
    }
    catch (const vexo::Exception &e)
    {
      EXPECT_EQ(std::string(e.GetDescription()),
                std::string("Shape") + vexo::ShapeFeatureMaskSizeText + "3x3x2" + vexo::MaskSizeImageText + "3x3x3");
    }

    const auto fourD = featuretest::MakeImage<short, 4>({3, 3, 3, 2}, std::vector<short>(54, 1));
    const auto longs = shapetest::ZeroImage(vexo::ScalarPixelTypeOf<long>(), {3, 3, 3});
    struct Case
    {
      const char *what;
      vexo::Image::Pointer image, mask;
      std::string message;
    };
    const Case cases[] = {
      {"4-D image", fourD, fourD, "Dimension 4 is not in (2)(3)"},
      {"image of long", longs, mask, "Pixel type scalar (long) is not in"},
      {"mask of long", image, longs, "Pixel type scalar (long) is not in"},
    };
    for (const Case &c : cases)
    {
      try
      {
        vexo::CheckShapeFeatureInputs("Shape", c.image, c.mask);
        ADD_FAILURE() << "no exception for " << c.what;
      }
      catch (const vexo::AccessByItkException &e)
      {
        EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << c.what << ": " << e.what();
      }
    }
    EXPECT_THROW(vexo::CheckShapeFeatureInputs("Shape", nullptr, mask), vexo::Exception);
    EXPECT_THROW(vexo::CheckShapeFeatureInputs("Shape", image, nullptr), vexo::Exception);
  }
} // namespace
