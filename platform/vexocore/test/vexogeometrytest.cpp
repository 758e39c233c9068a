/*
 * Checks the geometries that map voxel indices to world coordinates: spacing and direction read
 * from the matrix, the round trip between index and world, clones, evenly spaced slices and one
 * geometry per time step. RotatedGeometry supplies a turned grid with a different spacing on each
 * axis, so swapped rows, columns or axes show up in the numbers. Some tests change one geometry
 * and then read another, to show that copies share nothing.
 */
#include "vexoexception.h"
#include "vexogeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
  // A rotation of 30 degrees about z, columns scaled by the spacing (0.5, 2, 3).
  vexo::BaseGeometry::Pointer RotatedGeometry()
  {
    auto geometry = vexo::BaseGeometry::New();
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    vexo::BaseGeometry::MatrixType m;
    // Column 0 is (cos 30 * 0.5, sin 30 * 0.5, 0), about (0.433, 0.25, 0), and its length is the
    // spacing 0.5.
    m[0][0] = c * 0.5; m[0][1] = -s * 2; m[0][2] = 0;
    m[1][0] = s * 0.5; m[1][1] = c * 2;  m[1][2] = 0;
    m[2][0] = 0;       m[2][1] = 0;      m[2][2] = 3;
    geometry->GetIndexToWorldTransform()->SetMatrix(m);
    vexo::Point3D origin;
    origin[0] = 10; origin[1] = -5; origin[2] = 1;
    geometry->SetOrigin(origin);
    return geometry;
  }
} // namespace

TEST(VexoGeometry, SpacingIsTheColumnLengthAndDirectionTheUnitColumns)
{
  auto geometry = RotatedGeometry();
  const auto spacing = geometry->GetSpacing();
  EXPECT_NEAR(spacing[0], 0.5, 1e-12);
  EXPECT_NEAR(spacing[1], 2.0, 1e-12);
  EXPECT_NEAR(spacing[2], 3.0, 1e-12);
  // The y part of the first axis: the matrix holds 0.25 there, and dividing by the spacing 0.5
  // gives 0.5.
  EXPECT_NEAR(geometry->GetDirection()[1][0], 0.5, 1e-12); // sin 30
  EXPECT_EQ(geometry->GetOrigin()[0], 10.0);

  // Rescaling keeps the direction and the origin.
  vexo::Vector3D newSpacing;
  newSpacing[0] = 1; newSpacing[1] = 1; newSpacing[2] = 0.25;
  geometry->SetSpacing(newSpacing);
  EXPECT_NEAR(geometry->GetSpacing()[2], 0.25, 1e-12);
  EXPECT_NEAR(geometry->GetDirection()[1][0], 0.5, 1e-12);
  EXPECT_EQ(geometry->GetOrigin()[1], -5.0);
}

TEST(VexoGeometry, IndexAndWorldAreInverse)
{
  auto geometry = RotatedGeometry();
  vexo::Point3D index;
  index[0] = 2; index[1] = 0; index[2] = 1;
  const vexo::Point3D world = geometry->IndexToWorld(index);
  // x = 10 + 2 * 0.5 * cos30, y = -5 + 2 * 0.5 * sin30, z = 1 + 3.
  EXPECT_NEAR(world[0], 10 + std::cos(M_PI / 6), 1e-12);
  EXPECT_NEAR(world[1], -4.5, 1e-12);
  EXPECT_NEAR(world[2], 4.0, 1e-12);
  const vexo::Point3D back = geometry->WorldToIndex(world);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(back[i], index[i], 1e-12);
}

TEST(VexoGeometry, CloneIsIndependent)
{
  auto geometry = RotatedGeometry();
  auto copy = geometry->Clone();
  copy->SetSpacing(vexo::Vector3D(1.0));
  copy->SetBounds({0, 7, 0, 7, 0, 7});
  EXPECT_NEAR(geometry->GetSpacing()[1], 2.0, 1e-12);
  // The original's x bound still ends at 1, although the copy's was set to 7.
  EXPECT_EQ(geometry->GetBounds()[1], 1.0);
}

TEST(VexoGeometry, UniformSlicesFromOwnSliceGeometry)
{
  auto sliced = vexo::SlicedGeometry3D::New();
  // This pointer refers into sliced itself, so InitializeUniformSlices must take what it needs
  // from it before replacing the slices. The test does not use it afterwards.
  vexo::BaseGeometry *slice = sliced->GetSliceGeometry(0);
  slice->SetBounds({0, 4, 0, 3, 0, 1});
  slice->SetSpacing(vexo::Vector3D(2.0));
  // The slice geometry handed in is one of the sliced geometry's own.
  sliced->InitializeUniformSlices(slice, 6);
  EXPECT_EQ(sliced->GetSlices(), 6u);
  // Bounds count in index units, so 6 slices end at 6 whatever the spacing; the world position of
  // slice 5 below is 5 * 2 = 10.
  EXPECT_EQ(sliced->GetBounds()[5], 6.0);
  EXPECT_EQ(sliced->GetBounds()[1], 4.0);
  EXPECT_NEAR(sliced->GetSpacing()[2], 2.0, 1e-12);
  // Slice 5 starts five slice spacings along z.
  EXPECT_NEAR(sliced->GetSliceGeometry(5)->GetOrigin()[2], 10.0, 1e-12);
  // Valid slices are 0 to 5, and asking beyond them throws, whereas a time geometry answers a step
  // out of range with null.
  EXPECT_THROW(sliced->GetSliceGeometry(6), vexo::Exception);
}

TEST(VexoGeometry, ProportionalTimeGeometryCopiesPerStep)
{
  auto geometry = RotatedGeometry();
  auto time = vexo::ProportionalTimeGeometry::New();
  time->Initialize(geometry, 3);
  EXPECT_EQ(time->CountTimeSteps(), 3u);
  // Rescaling step 0 must leave step 1 at 0.5, which would fail if the steps shared one geometry.
  time->GetGeometryForTimeStep(0)->SetSpacing(vexo::Vector3D(9.0));
  EXPECT_NEAR(time->GetGeometryForTimeStep(1)->GetSpacing()[0], 0.5, 1e-12);
  EXPECT_EQ(time->GetGeometryForTimeStep(3), nullptr);
}
