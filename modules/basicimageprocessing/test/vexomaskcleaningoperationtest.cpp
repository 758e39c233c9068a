/*
 * Runs the two mask filters of MaskCleaningOperation on small images with results worked out by
 * hand. One filter drops voxels too far from the mean under the mask, the other drops voxels
 * outside limits the caller gives. MakeImage builds the inputs, and the results are read back as
 * unsigned short, whatever pixel type the mask had. Moments calls the statistics step on its own,
 * so a wrong mean or deviation shows up apart from a wrong mask. The last test covers inputs that
 * must be refused with an exception.
 */
#include "vexomaskcleaningoperation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "arithmetictesthelpers.h"
#include "vexoaccessbyitkexception.h"
#include "vexotransformationkernels.h"

namespace
{
  using vexo::MaskCleaningOperation;
  using vexotest::MakeImage;
  using vexotest::ReadVoxels;
  using Labels = std::vector<unsigned short>;
  constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

  /** Mean and deviation as the outlier filter computes them, through its typed step. */
  template <typename T>
  void Moments(const vexo::Image::Pointer &image, const vexo::Image::Pointer &mask, double &mean, double &deviation)
  {
    // T must be the pixel type the image was made with, and the image must be 2-D. The mask goes
    // in untyped, so masks of unsigned short and unsigned char both work here.
    const auto view = vexo::ToItkImage<itk::Image<T, 2>>(static_cast<const vexo::Image *>(image.GetPointer()));
    vexo::AccumulateMaskedMoments<T, 2>(view, mask, mean, deviation);
  }

  // The variance divides by the number of masked voxels: 11000 / 11 = 1000 in the first case,
  // where dividing by one less would give 1100. Labels other than 0 count alike for the
  // statistics, and a voxel that stays keeps its own label, such as 2 or 3.
  TEST(MaskOutlierFiltering, RemovesVoxelsBeyondThreeDeviations)
  {
    struct Case
    {
      std::vector<short> image;
      Labels mask;
      double mean;
      double deviation;
      Labels expected;
    };
    const Case cases[] = {
      // Ten of 100 and one of 210 under the mask (1000 outside it does not count): mean 110, mean of
      // squares 13100, deviation sqrt(1000); limits 15.13 and 204.87 remove the 210.
      {{100, 100, 100, 100, 100, 210, 100, 100, 100, 100, 100, 1000},
       {1, 1, 2, 2, 1, 1, 1, 1, 3, 1, 1, 0},
       110.0,
       std::sqrt(1000.0),
       {1, 1, 2, 2, 1, 0, 1, 1, 3, 1, 1, 0}},
      // Fifteen of 0 and one of 100: mean 6.25, mean of squares 625, deviation sqrt(585.9375) =
      // 24.206; the upper limit 78.868 removes the 100.
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100},
       Labels(16, 1),
       6.25,
       std::sqrt(585.9375),
       {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0}},
      // One value everywhere: deviation 0, both limits equal it, and every voxel stays.
      {{7, 7, 7, 7}, {1, 0, 2, 1}, 7.0, 0.0, {1, 0, 2, 1}},
    };
    for (const Case &c : cases)
    {
      // Gives 2x2 for 4 voxels, 4x3 for 12 and 4x4 for 16. A new case needs a voxel count that
      // fills such a grid exactly.
      const unsigned int width = c.image.size() == 4 ? 2 : 4;
      const unsigned int rows = static_cast<unsigned int>(c.image.size()) / width;
      auto image = MakeImage<short>({width, rows}, c.image);
      auto mask = MakeImage<unsigned short>({width, rows}, c.mask);
      double mean = 0.0, deviation = 0.0;
      Moments<short>(image, mask, mean, deviation);
      EXPECT_NEAR(mean, c.mean, 1e-12);
      EXPECT_NEAR(deviation, c.deviation, 1e-12);
      EXPECT_EQ(ReadVoxels<unsigned short>(MaskCleaningOperation::MaskOutlierFiltering(image, mask)), c.expected);
    }
    // Ties the rounded limit quoted in the second case to the formula, mean plus three deviations.
    EXPECT_NEAR(6.25 + 3.0 * std::sqrt(585.9375), 78.868, 1e-3);
  }

  TEST(MaskOutlierFiltering, KeepsEqualDoublesAndNaNAndGivesZeroForAnEmptyMask)
  {
    // 22 voxels of 0.1: the deviation is exactly 0, so no rounding in it pushes a voxel outside.
    auto tenths = MakeImage<double>({11, 2}, std::vector<double>(22, 0.1));
    // The sum of 22 times 0.1 is not exact in binary, so a mean or deviation with a rounding error
    // could put equal voxels outside their own limits.
    auto all = MakeImage<unsigned char>({11, 2}, std::vector<unsigned char>(22, 1));
    EXPECT_EQ(ReadVoxels<unsigned short>(MaskCleaningOperation::MaskOutlierFiltering(tenths, all)), Labels(22, 1));

    // A NaN intensity makes both limits NaN, and NaN limits remove nothing.
    auto withNaN = MakeImage<float>({2, 2}, {1.0f, 2.0f, std::numeric_limits<float>::quiet_NaN(), 1000.0f});
    auto mask = MakeImage<unsigned char>({2, 2}, {1, 1, 1, 1});
    // Comparisons with NaN are false, so even the 1000 keeps its label.
    EXPECT_EQ(ReadVoxels<unsigned short>(MaskCleaningOperation::MaskOutlierFiltering(withNaN, mask)), Labels(4, 1));

    auto image = MakeImage<int>({2, 2}, {1, 2, 3, 4});
    auto empty = MakeImage<unsigned char>({2, 2}, {0, 0, 0, 0});
    double mean = 0.0, deviation = 0.0;
    Moments<int>(image, empty, mean, deviation);
    // Both variables start at 0, so NaN here proves that the step wrote them, although no voxel
    // was counted.
    EXPECT_TRUE(std::isnan(mean) && std::isnan(deviation));
    // Labels(4, 0) is four zeros: nothing is removed, but the mask had no label to keep.
    EXPECT_EQ(ReadVoxels<unsigned short>(MaskCleaningOperation::MaskOutlierFiltering(image, empty)), Labels(4, 0));
  }

  // A voxel is removed only if it lies strictly below the lower or strictly above the upper limit.
  // That one rule explains why values equal to a limit stay and why a NaN limit has no effect.
  TEST(RangeBasedMasking, KeepsLabelsWithinTheSwitchedOnLimits)
  {
    // Intensities 8 to 13 under labels 1, 2, 3, 1, 2, 0.
    struct Case
    {
      bool lowerOn;
      double lower;
      bool upperOn;
      double upper;
      Labels expected;
    };
    const Case cases[] = {
      {false, 0.0, false, 0.0, {1, 2, 3, 1, 2, 0}},   // both off: the mask as unsigned short
      {true, 10.0, true, 12.0, {0, 0, 3, 1, 2, 0}},   // limits themselves stay
      {true, 10.5, false, 0.0, {0, 0, 0, 1, 2, 0}},   // 10 is removed, 11 stays
      {true, 12.0, true, 10.0, {0, 0, 0, 0, 0, 0}},   // lower above upper
      {true, NaN, true, 9.0, {1, 2, 0, 0, 0, 0}},     // a NaN limit removes nothing
      {false, 100.0, true, NaN, {1, 2, 3, 1, 2, 0}},  // a switched-off limit is not read
    };
    for (const Case &c : cases)
    {
      auto image = MakeImage<unsigned int>({3, 2}, {8, 9, 10, 11, 12, 13});
      // The mask is char while the result is read as unsigned short, so the labels must survive
      // the change of type.
      auto mask = MakeImage<char>({3, 2}, {1, 2, 3, 1, 2, 0});
      const auto result = MaskCleaningOperation::RangeBasedMasking(image, mask, c.lowerOn, c.lower, c.upperOn, c.upper);
      EXPECT_EQ(ReadVoxels<unsigned short>(result), c.expected) << c.lower << " .. " << c.upper;
      vexotest::ExpectSameGeometry(result, image);
      // The labels are removed in a new image; the caller's mask must still hold all of them.
      EXPECT_EQ(ReadVoxels<char>(mask), (std::vector<char>{1, 2, 3, 1, 2, 0}));
    }
  }

  TEST(MaskCleaning, RefusesMismatchedOrMissingInputs)
  {
    auto image = MakeImage<float>({4, 4}, std::vector<float>(16, 1.0f));
    auto narrow = MakeImage<unsigned char>({4, 3}, std::vector<unsigned char>(12, 1));
    // Has the same 16 voxels as the image but one more dimension, so comparing voxel counts alone
    // would let it pass.
    auto volume = MakeImage<unsigned char>({4, 4, 1}, std::vector<unsigned char>(16, 1));
    vexo::Image::Pointer empty;
    for (auto *mask : {&narrow, &volume})
    {
      try
      {
        MaskCleaningOperation::RangeBasedMasking(image, *mask, true, 0.0, true, 2.0);
        ADD_FAILURE() << "no exception";
      }
      catch (const vexo::Exception &e)
      {
        // Finding the text at position 0 is a prefix test, because the message goes on with the
        // sizes, which differ between the two masks.
        EXPECT_EQ(std::string(e.what()).rfind(vexo::RangeBasedMaskingMaskSizeText, 0), 0u) << e.what();
      }
      try
      {
        MaskCleaningOperation::MaskOutlierFiltering(image, *mask);
        ADD_FAILURE() << "no exception";
      }
      catch (const vexo::Exception &e)
      {
        EXPECT_EQ(std::string(e.what()).rfind(vexo::MaskOutlierFilteringMaskSizeText, 0), 0u) << e.what();
      }
    }
    // Both limits are off here, yet the sizes are still compared. If nothing is thrown the lambda
    // returns an empty string, which fails the comparison.
    EXPECT_EQ(std::string(vexo::RangeBasedMaskingMaskSizeText) + "4x3, image size 4x4",
              [&] {
                try
                {
                  MaskCleaningOperation::RangeBasedMasking(image, narrow, false, 0.0, false, 0.0);
                }
                catch (const vexo::Exception &e)
                {
                  return std::string(e.what());
                }
                return std::string();
              }());

    // This mask fits the image, so the next three calls can only fail because of the null handle.
    auto mask = MakeImage<unsigned char>({4, 4}, std::vector<unsigned char>(16, 1));
    EXPECT_THROW(MaskCleaningOperation::RangeBasedMasking(empty, mask, false, 0.0, false, 0.0), vexo::Exception);
    EXPECT_THROW(MaskCleaningOperation::RangeBasedMasking(image, empty, false, 0.0, false, 0.0), vexo::Exception);
    EXPECT_THROW(MaskCleaningOperation::MaskOutlierFiltering(image, empty), vexo::Exception);

    // Same size, another place: ITK's physical-space check.
    mask->GetGeometry(0)->SetOrigin(vexo::Point3D(100.0));
    EXPECT_THROW(MaskCleaningOperation::RangeBasedMasking(image, mask, false, 0.0, false, 0.0), itk::ExceptionObject);

    // Image and mask agree in size, so the size check passes and it is the choice of the typed
    // filter by dimension that refuses them.
    auto fourD = MakeImage<float>({2, 2, 2, 2}, std::vector<float>(16, 1.0f));
    auto fourDMask = MakeImage<unsigned char>({2, 2, 2, 2}, std::vector<unsigned char>(16, 1));
    EXPECT_THROW(MaskCleaningOperation::MaskOutlierFiltering(fourD, fourDMask), vexo::AccessByItkException);
  }
} // namespace
