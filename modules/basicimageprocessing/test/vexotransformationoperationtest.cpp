/*
 * Checks LaplacianOfGaussian and MultiResolution on small images whose results can be worked out
 * by hand. Voxels go in through MakeImage and come back through ReadVoxels, which is given the
 * pixel type that the result must have. The last argument of both operations selects a double
 * result when true and the input's own type when false, so several tests run both ways and compare
 * the two. Refused inputs are checked by exception type and, for the dimension check, by the
 * message as well. Each test builds its own images, so their order does not matter.
 */
#include "vexotransformationoperation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "arithmetictesthelpers.h"
#include "vexoaccessbyitkexception.h"

namespace
{
  using vexo::TransformationOperation;
  using vexotest::MakeImage;
  using vexotest::ReadVoxels;

  /** A 9 x 9 image of T, 0 except a bright 3 x 3 block in the middle: the Laplacian is negative on
   *  the block and positive around it. */
  template <typename T>
  vexo::Image::Pointer MakeSpot()
  {
    // Axis 0 runs fastest, so voxel (x, y) is element 9 * y + x. The centre (4, 4) is element 40,
    // the one the unsigned char test looks at.
    std::vector<T> voxels(81, T(0));
    for (unsigned int y = 3; y < 6; ++y)
      for (unsigned int x = 3; x < 6; ++x)
        voxels[9 * y + x] = T(200);
    return MakeImage<T>({9, 9}, voxels);
  }

  TEST(LaplacianOfGaussian, UnsignedCharKeepsTheTruncatedResponseAndZeroForNegativeOnes)
  {
    auto image = MakeSpot<unsigned char>();
    // Taken before any filtering, so that the last check can show the input was not overwritten.
    const std::vector<unsigned char> before = ReadVoxels<unsigned char>(image);
    const auto asDouble = TransformationOperation::LaplacianOfGaussian(image, 1.0, true);
    const auto asUChar = TransformationOperation::LaplacianOfGaussian(image, 1.0, false);
    vexotest::ExpectSameGeometry(asDouble, image);
    vexotest::ExpectSameGeometry(asUChar, image);

    // The filter computes in float either way, so the unsigned char result is the double one
    // truncated, 0 below 0 and 255 above it.
    const std::vector<double> response = ReadVoxels<double>(asDouble);
    const std::vector<unsigned char> stored = ReadVoxels<unsigned char>(asUChar);
    ASSERT_EQ(stored.size(), response.size());
    EXPECT_LT(response[40], -1.0); // the block's centre
    EXPECT_EQ(stored[40], 0);
    // Guards the loop against passing on zeros alone. A response of at least 1.0 is needed because
    // 0.7 would also be stored as 0 after truncation; from 1.0 on, the stored voxel must be
    // nonzero.
    bool positive = false;
    for (std::size_t i = 0; i < response.size(); ++i)
    {
      positive = positive || response[i] >= 1.0;
      EXPECT_EQ(stored[i], vexotest::ExpectedPixel<unsigned char>(response[i])) << "voxel " << i;
    }
    EXPECT_TRUE(positive);
    EXPECT_EQ(ReadVoxels<unsigned char>(image), before);
  }

  TEST(LaplacianOfGaussian, FloatingTypesGiveTheSameResponseWithOrWithoutTheFlag)
  {
    auto doubles = MakeSpot<double>();
    const auto plain = ReadVoxels<double>(TransformationOperation::LaplacianOfGaussian(doubles, 1.5, false));
    EXPECT_EQ(plain, ReadVoxels<double>(TransformationOperation::LaplacianOfGaussian(doubles, 1.5, true)));
    auto floats = MakeSpot<float>();
    const auto floatResult = ReadVoxels<float>(TransformationOperation::LaplacianOfGaussian(floats, 1.5, false));
    // Exact equality can be asked for because a float widened to double and narrowed again keeps
    // its value. It would fail if the double output came from a computation of higher precision.
    const auto floatAsDouble = ReadVoxels<double>(TransformationOperation::LaplacianOfGaussian(floats, 1.5, true));
    for (std::size_t i = 0; i < floatResult.size(); ++i)
      EXPECT_EQ(floatResult[i], static_cast<float>(floatAsDouble[i])) << i;
  }

  TEST(LaplacianOfGaussian, RefusesWhatItCannotFilter)
  {
    vexo::Image::Pointer empty;
    EXPECT_THROW(TransformationOperation::LaplacianOfGaussian(empty, 1.0, false), vexo::Exception);

    auto image = MakeSpot<short>();
    EXPECT_THROW(TransformationOperation::LaplacianOfGaussian(image, 0.0, false), itk::ExceptionObject);

    // Three slices are too few for the recursive filter; four are enough.
    auto threeSlices = MakeImage<short>({4, 4, 3}, std::vector<short>(48, 1));
    // 4 x 4 x 3 is 48 voxels. Only the last axis is short here, so one axis below four samples is
    // enough to be refused.
    EXPECT_THROW(TransformationOperation::LaplacianOfGaussian(threeSlices, 1.0, false), itk::ExceptionObject);
    auto fourSlices = MakeImage<short>({4, 4, 4}, std::vector<short>(64, 1));
    EXPECT_NO_THROW(TransformationOperation::LaplacianOfGaussian(fourSlices, 1.0, false));

    auto fourD = MakeImage<float>({4, 4, 4, 4}, std::vector<float>(256, 1.0f));
    // Caught by hand because EXPECT_THROW cannot look at the message. ADD_FAILURE covers a call
    // that returns normally.
    try
    {
      TransformationOperation::LaplacianOfGaussian(fourD, 1.0, false);
      ADD_FAILURE() << "no exception";
    }
    catch (const vexo::AccessByItkException &e)
    {
      EXPECT_EQ(std::string(e.what()), "Dimension 4 is not in (2)(3)");
    }
  }

  TEST(MultiResolution, ThreeLevelsOfAVolumeShrinkByFourTwoAndOne)
  {
    auto image = MakeImage<short>({16, 16, 8}, std::vector<short>(16 * 16 * 8, 5));
    const vexo::Vector3D spacing = image->GetGeometry(0)->GetSpacing();
    for (const bool asDouble : {false, true})
    {
      const auto levels = TransformationOperation::MultiResolution(image, 3, asDouble);
      ASSERT_EQ(levels.size(), 3u);
      // The coarsest level comes first: level k of 3 is shrunk by 2^(2 - k). The 16 x 16 x 8
      // volume gives 4 x 4 x 2, 8 x 8 x 4 and 16 x 16 x 8, and spacing grows by the same factor,
      // so the extent in space is kept.
      const unsigned int factors[] = {4, 2, 1};
      for (unsigned int k = 0; k < 3; ++k)
      {
        const auto &level = levels[k];
        EXPECT_TRUE(level->GetPixelType(0) ==
                    (asDouble ? vexo::ScalarPixelTypeOf<double>() : vexo::ScalarPixelTypeOf<short>()));
        for (unsigned int axis = 0; axis < 3; ++axis)
        {
          EXPECT_EQ(level->GetDimension(static_cast<int>(axis)), image->GetDimension(static_cast<int>(axis)) / factors[k])
            << "level " << k << ", axis " << axis;
          EXPECT_DOUBLE_EQ(level->GetGeometry(0)->GetSpacing()[axis], spacing[axis] * factors[k]);
        }
        // Levels must be separate image objects, or writing to one would change another.
        for (unsigned int l = 0; l < k; ++l)
          EXPECT_NE(levels[l].GetPointer(), level.GetPointer());
      }
      // A constant image stays constant on every level.
      for (const double value : asDouble ? ReadVoxels<double>(levels[0]) : vexotest::ReadAsDoubles<short>(levels[0]))
        EXPECT_NEAR(value, 5.0, 1e-9);
    }
  }

  TEST(MultiResolution, CountsLevelsFromZeroToThirtyTwo)
  {
    auto image = MakeImage<float>({8, 8}, std::vector<float>(64, 1.0f));
    EXPECT_TRUE(TransformationOperation::MultiResolution(image, 0, false).empty());
    const auto one = TransformationOperation::MultiResolution(image, 1, false);
    ASSERT_EQ(one.size(), 1u);
    vexotest::ExpectSameGeometry(one[0], image);
    EXPECT_THROW(TransformationOperation::MultiResolution(image, 33, false), vexo::Exception);

    // The finest level of a double image is a copy: the input keeps its voxels.
    std::vector<double> ramp(64);
    for (std::size_t i = 0; i < ramp.size(); ++i)
      ramp[i] = static_cast<double>(i);
    // With two levels the finest is levels[1]. The ramp gives each voxel its own value, so a moved
    // or swapped voxel shows, which a constant image would hide.
    auto doubles = MakeImage<double>({8, 8}, ramp);
    const auto levels = TransformationOperation::MultiResolution(doubles, 2, false);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(ReadVoxels<double>(levels[1]), ramp);
    EXPECT_EQ(ReadVoxels<double>(doubles), ramp);
    vexo::Image::Pointer empty;
    EXPECT_THROW(TransformationOperation::MultiResolution(empty, 2, false), vexo::Exception);
  }
} // namespace
