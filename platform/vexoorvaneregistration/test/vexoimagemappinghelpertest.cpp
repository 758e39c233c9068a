/*
 * Maps small images built in code through the identity registration, so that a result depends on
 * nothing but the input, the grid and the interpolator. The voxels read back are compared with
 * known values, and the last test expects exceptions instead. The grid sets the size, spacing and
 * origin of the result, while its pixel type and dimension follow the input image.
 */
#include "vexoimagemappinghelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vexoaccessbyitkexception.h"
#include "vexomappingtesthelpers.h"

namespace
{
  using Interpolator = vexo::ImageMappingInterpolator::Type;

  using vexotest::MakeGrid;
  using vexotest::MakeImage;
  using vexotest::ReadVoxels;

  // Passes false for both throw flags, so a voxel outside the input takes the padding 0.0 instead
  // of raising an exception.
  vexo::Image::Pointer Map(const vexo::Image::Pointer &image, const vexo::BaseGeometry *grid, Interpolator interpolator)
  {
    const auto registration = vexo::GenerateIdentityRegistration3D();
    return vexo::ImageMappingHelper::map(image, registration, false, 0.0, grid, false, 0.0, interpolator);
  }

  TEST(ImageMappingHelper, LinearInterpolationReproducesALinearRamp)
  {
    // Value x + 2y + 3z at each voxel's world point; the finer grid lies inside the input, so every
    // interpolated voxel holds the ramp at its own point.
    const std::vector<double> spacing{2.0, 1.0, 1.0}, origin{10.0, -1.0, 0.0};
    // MakeImage expects the first axis to run fastest, so i has to be the innermost loop.
    std::vector<double> voxels;
    for (unsigned int k = 0; k < 3; ++k)
      for (unsigned int j = 0; j < 3; ++j)
        for (unsigned int i = 0; i < 4; ++i)
          voxels.push_back((10.0 + 2.0 * i) + 2.0 * (-1.0 + j) + 3.0 * k);
    const auto image = MakeImage<double>({4, 3, 3}, voxels, spacing, origin);
    // The last grid point falls exactly on the last input voxel: 10 + 6 * 1.0 = 16 = 10 + 3 * 2.0
    // along x, and -1 + 4 * 0.5 = 1 along y. A larger grid would reach outside and read padding.
    const auto grid = MakeGrid({7, 5, 3}, {1.0, 0.5, 1.0}, origin);

    const auto result = Map(image, grid, vexo::ImageMappingInterpolator::Linear);
    ASSERT_EQ(result->GetDimension(), 3u);
    EXPECT_EQ(result->GetDimension(0), 7u);
    EXPECT_EQ(result->GetDimension(1), 5u);
    EXPECT_EQ(result->GetDimension(2), 3u);
    EXPECT_EQ(result->GetGeometry(0)->GetSpacing(), vexo::Vector3D(std::vector<double>{1.0, 0.5, 1.0}.data()));
    EXPECT_EQ(result->GetGeometry(0)->GetOrigin(), vexo::Point3D(origin.data()));
    const auto mapped = ReadVoxels<double>(result);
    // n follows the buffer order, x fastest. For i = 1, j = 1, k = 0 the point is (11, -0.5, 0):
    // the four neighbours hold 8, 10, 10 and 12, and their mean 10 equals 11 + 2 * (-0.5).
    std::size_t n = 0;
    for (unsigned int k = 0; k < 3; ++k)
      for (unsigned int j = 0; j < 5; ++j)
        for (unsigned int i = 0; i < 7; ++i, ++n)
          EXPECT_NEAR(mapped[n], (10.0 + i) + 2.0 * (-1.0 + 0.5 * j) + 3.0 * k, 1e-12) << i << "," << j << "," << k;
  }

  TEST(ImageMappingHelper, NearestNeighbourKeepsLabelsAndPadsOutsideWithZero)
  {
    // Points 0, 0.5, ..., 3 along x: halves go to the higher index, 2.5 and 3 lie outside the input.
    const auto image = MakeImage<unsigned char>({3, 2}, {1, 2, 3, 3, 2, 1}, {1.0, 1.0}, {0.0, 0.0});
    const auto grid = MakeGrid({7, 2, 1}, {0.5, 1.0, 1.0}, {0.0, 0.0, 0.0});
    const auto result = Map(image, grid, vexo::ImageMappingInterpolator::NearestNeighbour);
    // The result keeps the two dimensions of the input although the grid has three axes.
    ASSERT_EQ(result->GetDimension(), 2u);
    EXPECT_EQ(ReadVoxels<unsigned char>(result), (std::vector<unsigned char>{1, 2, 2, 3, 3, 0, 0, 3, 2, 2, 1, 1, 0, 0}));
  }

  TEST(ImageMappingHelper, EveryInterpolatorReproducesTheInputOnItsOwnGrid)
  {
    const std::vector<double> voxels{4, -1, 7, 2, 9, 0, 3, 5, -6, 8, 1, 2, 6, -3, 4, 7, 2, 5, 1, 0};
    // Uneven spacing and a shifted origin make a mix-up of index and world coordinates, or of the
    // axes, show in the values.
    const auto image = MakeImage<double>({5, 4}, voxels, {0.5, 2.0}, {1.0, 3.0});
    const auto grid = MakeGrid({5, 4, 1}, {0.5, 2.0, 1.0}, {1.0, 3.0, 0.0});
    for (const Interpolator interpolator : {vexo::ImageMappingInterpolator::NearestNeighbour,
                                            vexo::ImageMappingInterpolator::Linear,
                                            vexo::ImageMappingInterpolator::BSpline3,
                                            vexo::ImageMappingInterpolator::WSincHamming,
                                            vexo::ImageMappingInterpolator::WSincWelch})
    {
      const auto mapped = ReadVoxels<double>(Map(image, grid, interpolator));
      // The loop below indexes mapped by the input's size, so a differing size has to end the test
      // here.
      ASSERT_EQ(mapped.size(), voxels.size());
      for (std::size_t i = 0; i < voxels.size(); ++i)
        EXPECT_NEAR(mapped[i], voxels[i], 1e-9) << "interpolator " << interpolator << ", voxel " << i;
    }
  }

  TEST(ImageMappingHelper, BSplineKeepsAConstantImageConstant)
  {
    const auto image = MakeImage<double>({6, 6, 6}, std::vector<double>(216, 7.25), {1.0, 1.0, 1.0}, {0.0, 0.0, 0.0});
    // The points stay inside the input, whose voxel centres run from 0 to 5: the largest
    // coordinate is 0.3 + 6 * 0.7 = 4.5. No padding can therefore mix with the constant.
    const auto grid = MakeGrid({7, 7, 7}, {0.7, 0.7, 0.7}, {0.2, 0.3, 0.1});
    for (const double value : ReadVoxels<double>(Map(image, grid, vexo::ImageMappingInterpolator::BSpline3)))
      EXPECT_NEAR(value, 7.25, 1e-12);
  }

  TEST(ImageMappingHelper, RefusesWhatItCannotMap)
  {
    const auto image = MakeImage<short>({2, 2}, {1, 2, 3, 4}, {1.0, 1.0}, {0.0, 0.0});
    const auto grid = MakeGrid({2, 2, 1}, {1.0, 1.0, 1.0}, {0.0, 0.0, 0.0});
    const auto registration = vexo::GenerateIdentityRegistration3D();
    for (const int interpolator : {0, 6, -1})
      EXPECT_THROW(Map(image, grid, static_cast<Interpolator>(interpolator)), vexo::Exception) << interpolator;
    // Grid and image cover the same points, so no voxel lies outside the input: the call is
    // refused for the flag itself.
    EXPECT_THROW(vexo::ImageMappingHelper::map(image, registration, true, 0.0, grid, false, 0.0, vexo::ImageMappingInterpolator::Linear),
                 vexo::Exception);
    EXPECT_THROW(Map(image, nullptr, vexo::ImageMappingInterpolator::Linear), vexo::Exception);
    EXPECT_THROW(vexo::ImageMappingHelper::map(nullptr, registration, false, 0.0, grid, false, 0.0, vexo::ImageMappingInterpolator::Linear),
                 vexo::Exception);

    // Order-3 B-splines mirror an axis of two voxels to an index outside the image.
    EXPECT_THROW(Map(image, grid, vexo::ImageMappingInterpolator::BSpline3), vexo::Exception);

    auto halfVoxel = MakeGrid({2, 2, 1}, {1.0, 1.0, 1.0}, {0.0, 0.0, 0.0});
    // The bounds are pairs of minimum and maximum per axis in index units; 2.5 voxels along x is
    // no whole size for a result image.
    halfVoxel->SetBounds({0.0, 2.5, 0.0, 2.0, 0.0, 1.0});
    EXPECT_THROW(Map(image, halfVoxel, vexo::ImageMappingInterpolator::Linear), vexo::Exception);

    const unsigned int sizes4[] = {2, 2, 2, 2};
    auto image4 = vexo::Image::New();
    // Only the layout is set and no voxels are imported, since the refusal depends on the four
    // dimensions.
    image4->InitializeLayout(vexo::ScalarPixelTypeOf<short>(), 4, sizes4);
    EXPECT_THROW(Map(image4, grid, vexo::ImageMappingInterpolator::Linear), vexo::AccessByItkException);
  }
} // namespace
