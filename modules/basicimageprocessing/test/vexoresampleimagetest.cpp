/*
 * Checks how TransformationOperation changes the voxel grid of images and masks. The first tests
 * look at the new grid alone: voxel count, spacing and origin for a requested spacing and
 * position. The later ones compare voxels after interpolation, rounding and thresholding on rows
 * of two voxels, short enough to follow by hand. MakeRowImage supplies most inputs with an origin
 * away from zero, so a lost or wrongly shifted origin is noticed, and AlongX asks for a new
 * spacing on the first axis only.
 */
#include "vexotransformationoperation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "arithmetictesthelpers.h"
#include "vexoaccessbyitkexception.h"

namespace
{
  using vexo::TransformationOperation;
  using vexotest::ReadVoxels;
  constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

  /** A 2-D image of T, `width` x `rows`, spacing (xSpacing, 1), origin (5, -2), no rotation. */
  template <typename T>
  vexo::Image::Pointer MakeRowImage(unsigned int width, unsigned int rows, double xSpacing, const std::vector<T> &voxels)
  {
    auto image = vexo::Image::New();
    const unsigned int sizes[] = {width, rows};
    image->InitializeLayout(vexo::ScalarPixelTypeOf<T>(), 2, sizes);
    // No length is passed along, so the list must hold width * rows values.
    image->ImportBuffer(const_cast<T *>(voxels.data()), vexo::Image::CopyMemory);
    // The geometry takes three components even for a 2-D image. The unnamed vector lives until the
    // end of the statement, long enough for its data to be read.
    image->GetGeometry(0)->SetSpacing(vexo::Vector3D(std::vector<double>{xSpacing, 1.0, 1.0}.data()));
    image->GetGeometry(0)->SetOrigin(vexo::Point3D(std::vector<double>{5.0, -2.0, 0.0}.data()));
    return image;
  }

  // A spacing that is not positive means "keep this axis", so -1 leaves the second and third axes
  // as they are.
  vexo::Vector3D AlongX(double spacing) { return vexo::Vector3D(std::vector<double>{spacing, -1.0, -1.0}.data()); }

  // OriginAligned and CenterAligned keep the requested spacing and round the voxel count up, so
  // the grid may reach past the image. SameSize rounds the count down and stretches the spacing so
  // that the extent stays the same.
  TEST(ResampleImage, ComputesTheGridFromTheSpacingAndThePosition)
  {
    struct Case
    {
      unsigned int voxels;
      double spacing;
      double requested;
      // Held as int so that the table can also carry values such as 3 and -1; the cast happens at
      // the call.
      int position;
      unsigned int expectedVoxels;
      double expectedSpacing;
      // Added to the x origin of 5. In the centred case 4 voxels of 3 cover 12 instead of 10, and
      // half of the extra 2 moves the origin to 4.
      double originShift;
    };
    const Case cases[] = {
      {10, 1.0, 3.0, vexo::OriginAligned, 4, 3.0, 0.0},       // ceil(10 / 3)
      {10, 1.0, 3.0, vexo::CenterAligned, 4, 3.0, -1.0},      // -0.5 * (4 * 3 - 10)
      {10, 1.0, 3.0, vexo::SameSize, 3, 10.0 / 3.0, 0.0},     // floor(10 / 3) voxels span the extent
      {10, 1.0, 0.3, vexo::SameSize, 33, 10.0 / 33.0, 0.0},   // floor(33.3)
      {10, 1.0, 0.0, vexo::SameSize, 10, 1.0, 0.0},           // 0, negative and NaN keep the spacing
      {10, 1.0, -1.0, vexo::CenterAligned, 10, 1.0, 0.0},
      {10, 1.0, NaN, vexo::SameSize, 10, 1.0, 0.0},
      {10, 1.0, 3.0, 3, 4, 3.0, 0.0},                         // unknown positions act as OriginAligned
      {10, 1.0, 3.0, -1, 4, 3.0, 0.0},
      {3, 0.1, -1.0, vexo::OriginAligned, 3, 0.1, 0.0},       // 0.1 * 3 / 0.1 is 3, not a fourth voxel
      {199, 1.25, 2.0, vexo::SameSize, 124, 248.75 / 124.0, 0.0}, // floor(124.375)
      {7, 0.7, 0.1, vexo::SameSize, 49, 7 * 0.7 / 49.0, 0.0}, // 4.9 / 0.1 is 49 within rounding
      {10, 1.0, 20.0, vexo::SameSize, 1, 10.0, 0.0},          // wider than the image: one voxel
    };
    for (const Case &c : cases)
    {
      auto image = MakeRowImage<float>(c.voxels, 2, c.spacing, std::vector<float>(2 * c.voxels, 1.0f));
      const auto result = TransformationOperation::ResampleImage(image,
                                                                 AlongX(c.requested),
                                                                 vexo::ImageMappingInterpolator::Linear,
                                                                 static_cast<vexo::GridInterpolationPositionType>(c.position),
                                                                 false,
                                                                 false);
      const std::string name = std::to_string(c.voxels) + " x " + std::to_string(c.spacing) + " -> " +
                               std::to_string(c.requested) + " at " + std::to_string(c.position);
      // Stops the test here on a wrong dimension, before single axes are read.
      ASSERT_EQ(result->GetDimension(), 2u) << name;
      EXPECT_EQ(result->GetDimension(0), c.expectedVoxels) << name;
      EXPECT_EQ(result->GetDimension(1), 2u) << name;
      const auto *geometry = result->GetGeometry(0);
      EXPECT_NEAR(geometry->GetSpacing()[0], c.expectedSpacing, 1e-12) << name;
      EXPECT_NEAR(geometry->GetSpacing()[1], 1.0, 1e-12) << name;
      EXPECT_NEAR(geometry->GetOrigin()[0], 5.0 + c.originShift, 1e-12) << name;
      EXPECT_NEAR(geometry->GetOrigin()[1], -2.0, 1e-12) << name;
    }
  }

  TEST(ResampleImage, RefitsTheThirdAxisOfAVolume)
  {
    // 10 slices of 1.0 at SameSize 3.0: 3 slices of 10/3; the other axes keep their grid.
    auto image = vexo::Image::New();
    // The voxels are never filled in, because only the grid and the pixel type are checked.
    const unsigned int sizes[] = {2, 3, 10};
    image->InitializeLayout(vexo::ScalarPixelTypeOf<short>(), 3, sizes);
    // Here -1 and 0 both keep their axis; only the third is fitted anew.
    const auto result = TransformationOperation::ResampleImage(image,
                                                               vexo::Vector3D(std::vector<double>{-1.0, 0.0, 3.0}.data()),
                                                               vexo::ImageMappingInterpolator::NearestNeighbour,
                                                               vexo::SameSize,
                                                               false,
                                                               false);
    ASSERT_EQ(result->GetDimension(), 3u);
    EXPECT_EQ(result->GetDimension(0), 2u);
    EXPECT_EQ(result->GetDimension(1), 3u);
    EXPECT_EQ(result->GetDimension(2), 3u);
    EXPECT_NEAR(result->GetGeometry(0)->GetSpacing()[2], 10.0 / 3.0, 1e-12);
    EXPECT_TRUE(result->GetPixelType(0) == vexo::ScalarPixelTypeOf<short>());
  }

  TEST(ResampleImage, RefusesAGridItCannotHold)
  {
    auto image = MakeRowImage<float>(10, 2, 1.0, std::vector<float>(20, 1.0f));
    try
    {
      // Ten voxels at this spacing would need about 1e301 of them, far more than an unsigned int
      // can count.
      TransformationOperation::ResampleImage(
        image, AlongX(1e-300), vexo::ImageMappingInterpolator::Linear, vexo::OriginAligned, false, false);
      ADD_FAILURE() << "no exception";
    }
    catch (const vexo::Exception &e)
    {
      EXPECT_EQ(std::string(e.what()).rfind(vexo::ResampleGridTooLargeText, 0), 0u) << e.what();
    }
    // An image without voxels reaches the mapping, whose dispatch refuses it.
    auto uninitialised = vexo::Image::New();
    EXPECT_THROW(TransformationOperation::ResampleImage(
                   uninitialised, AlongX(2.0), vexo::ImageMappingInterpolator::Linear, vexo::OriginAligned, false, false),
                 vexo::AccessByItkException);
    vexo::Image::Pointer empty;
    EXPECT_THROW(TransformationOperation::ResampleImage(
                   empty, AlongX(2.0), vexo::ImageMappingInterpolator::Linear, vexo::OriginAligned, false, false),
                 vexo::Exception);
    // ResampleMask must refuse a null handle as well.
    EXPECT_THROW(TransformationOperation::ResampleMask(empty, AlongX(2.0), vexo::ImageMappingInterpolator::Linear, vexo::OriginAligned),
                 vexo::Exception);
  }

  // At half spacing a row of 2 voxels becomes ceil(2 / 0.5) = 4, at 0, 0.5, 1 and 1.5 voxels from
  // the start. Two rows of 4 make the 8 expected values.
  TEST(ResampleImage, RoundsHalvesAwayFromZeroInThePixelTypeThatWasMapped)
  {
    // Rows 2, 3 and -2, -3 at half spacing: linear gives 2, 2.5, 3 and -2, -2.5, -3; the fourth
    // voxel lies outside the input and is 0. Mapped into int, 2.5 is already truncated to 2.
    struct Case
    {
      bool asDouble;
      bool round;
      // Tells which pixel type to read. It follows asDouble and not round: rounded values stay in
      // a double image.
      bool doubleResult;
      std::vector<double> expected;
    };
    const Case cases[] = {
      {false, false, false, {2, 2, 3, 0, -2, -2, -3, 0}},
      {true, false, true, {2, 2.5, 3, 0, -2, -2.5, -3, 0}},
      {true, true, true, {2, 3, 3, 0, -2, -3, -3, 0}},
      {false, true, false, {2, 2, 3, 0, -2, -2, -3, 0}},
    };
    for (const Case &c : cases)
    {
      auto image = MakeRowImage<int>(2, 2, 1.0, {2, 3, -2, -3});
      // Rounding comes after the mapping. In the last case the half is already gone when it runs,
      // so 2 stays 2, while the double image turns 2.5 into 3.
      const auto result = TransformationOperation::ResampleImage(
        image, AlongX(0.5), vexo::ImageMappingInterpolator::Linear, vexo::OriginAligned, c.asDouble, c.round);
      const auto values = c.doubleResult ? ReadVoxels<double>(result) : vexotest::ReadAsDoubles<int>(result);
      EXPECT_EQ(values, c.expected) << "asDouble " << c.asDouble << ", round " << c.round;
      // The caller's image keeps its pixel type and voxels.
      EXPECT_EQ(ReadVoxels<int>(image), (std::vector<int>{2, 3, -2, -3}));
    }
  }

  // The fourth voxel of each row lies outside the mask and is 0. For the row 1, 3 linear gives 1,
  // 2, 3, all of which become 1; for 2, 0 it gives 2, 1, 0, and only the last falls below 0.5.
  TEST(ResampleMask, ThresholdsInterpolatedMasksAndKeepsNearestNeighbourLabels)
  {
    struct Case
    {
      std::vector<unsigned char> mask;
      vexo::ImageMappingInterpolator::Type interpolator;
      // An interpolated mask comes back as double, a nearest-neighbour mask in its own type, so
      // the reader has to differ.
      bool doubleResult;
      std::vector<double> expected;
    };
    const Case cases[] = {
      // 0 | 1 interpolates to 0, 0.5, 1: exactly 0.5 becomes 1.
      {{0, 1, 0, 1}, vexo::ImageMappingInterpolator::Linear, true, {0, 1, 1, 0, 0, 1, 1, 0}},
      // Labels 1 to 3 become 1 wherever the interpolated value reaches 0.5.
      {{1, 3, 2, 0}, vexo::ImageMappingInterpolator::Linear, true, {1, 1, 1, 0, 1, 1, 0, 0}},
      // Nearest neighbour keeps the labels (a half goes to the higher index) and the mask's type.
      {{1, 3, 2, 0}, vexo::ImageMappingInterpolator::NearestNeighbour, false, {1, 3, 3, 0, 2, 0, 0, 0}},
    };
    for (const Case &c : cases)
    {
      auto mask = MakeRowImage<unsigned char>(2, 2, 1.0, c.mask);
      const auto result = TransformationOperation::ResampleMask(mask, AlongX(0.5), c.interpolator, vexo::OriginAligned);
      const auto values = c.doubleResult ? ReadVoxels<double>(result) : vexotest::ReadAsDoubles<unsigned char>(result);
      EXPECT_EQ(values, c.expected) << "interpolator " << c.interpolator;
      // The threshold must work on the mapped copy and leave the caller's labels alone.
      EXPECT_EQ(ReadVoxels<unsigned char>(mask), c.mask);
    }

    auto fourD = vexotest::MakeImage<unsigned char>({2, 2, 2, 2}, std::vector<unsigned char>(16, 1));
    try
    {
      TransformationOperation::ResampleMask(fourD, AlongX(0.5), vexo::ImageMappingInterpolator::Linear, vexo::OriginAligned);
      ADD_FAILURE() << "no exception";
    }
    catch (const vexo::AccessByItkException &e)
    {
      // The message lists the dimensions that masks may have, 2 and 3.
      EXPECT_EQ(std::string(e.what()), "Dimension 4 is not in (2)(3)");
    }
  }
} // namespace
