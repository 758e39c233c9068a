// vexo::CLUtil::Transform: masked voxels to a column and back.

#include "vexoclutil.h"

#include <Eigen/Core>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "clutiltesthelpers.h"
#include "vexoaccessbyitkexception.h"
#include "vexoexception.h"

namespace
{
  using clutiltest::ErrorOf;
  using clutiltest::GridOf;
  using clutiltest::HasPixelType;
  using clutiltest::MakeImage;
  using clutiltest::StartsWith;
  using clutiltest::UnusualGrid;
  using clutiltest::Values;
  using vexo::CLUtil;
  using vexo::Image;

  const double NaN = std::numeric_limits<double>::quiet_NaN();

  // Reads rows() values from the start of the storage. Eigen stores MatrixXd column by column, so
  // these are the first column; a matrix without rows gives an empty vector.
  std::vector<double> ColumnOf(const Eigen::MatrixXd &matrix)
  {
    EXPECT_EQ(matrix.cols(), 1);
    return std::vector<double>(matrix.data(), matrix.data() + matrix.rows());
  }
} // namespace

TEST(CLUtilTransform, TheMaskSelectsVoxelsAboveZeroInItsOwnType)
{
  struct Case
  {
    const char *what;
    Image::Pointer mask;
    // The expected values in scan order, x fastest.
    std::vector<double> column;
  };
  // Each value is 10 plus the voxel's index, so a wrong column tells which voxels were taken: 11,
  // 13, 14 are the indices 1, 3 and 4.
  const std::vector<double> image{10, 11, 12, 13, 14, 15};
  const Case cases[] = {
    // 255 as unsigned char is a label, not -1.
    {"unsigned char 0/255", MakeImage<unsigned char, 3>({3, 2, 1}, {0, 255, 0, 255, 255, 0}), {11, 13, 14}},
    // Only 0.5 is above 0: -1 and NaN are not, although an unsigned cast would make them labels.
    {"float 0.5, -1, NaN", MakeImage<float, 3>({3, 2, 1}, {0.5, -1, NaN, 0, -0.0, 0}), {10}},
    {"short labels", MakeImage<short, 3>({3, 2, 1}, {0, 1, 7, -2, 0, 3}), {11, 12, 15}},
    {"empty", MakeImage<int, 3>({3, 2, 1}), {}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    // The image stays int while the mask type changes from case to case, so the two types have to
    // be resolved independently of each other.
    const Eigen::MatrixXd column = CLUtil::Transform<double>(MakeImage<int, 3>({3, 2, 1}, image), c.mask);
    EXPECT_EQ(ColumnOf(column), c.column);
  }
}

TEST(CLUtilTransform, ValuesAreConvertedAsTheToolkitCastConvertsThem)
{
  // One value for each conversion rule: a positive and a negative fraction, NaN, and a number far
  // beyond int. A plain C++ cast of the last two to int would be undefined.
  const Image::Pointer image = MakeImage<double, 3>({4, 1, 1}, {2.7, -1.5, NaN, 1e12});
  const Image::Pointer mask = MakeImage<unsigned char, 3>({4, 1, 1}, {1, 1, 1, 1});
  const Eigen::MatrixXi column = CLUtil::Transform<int>(image, mask);
  // ASSERT, because the element accesses below need four rows.
  ASSERT_EQ(column.rows(), 4);
  // Toward zero; NaN gives 0 and a value beyond int its largest value.
  EXPECT_EQ(column(0, 0), 2);
  // Rounding down would give -2 here.
  EXPECT_EQ(column(1, 0), -1);
  EXPECT_EQ(column(2, 0), 0);
  EXPECT_EQ(column(3, 0), std::numeric_limits<int>::max());
}

TEST(CLUtilTransform, ARoundTripGivesTheMaskedValuesOnTheMasksGridInTypeT)
{
  const std::vector<double> image{1.25, -2.5, 3.75, 4.0, 5.5, -6.0, 7.0, 8.25};
  const std::vector<double> labels{0, 2, 2, 0, 1, 0, 0, 9};
  // Image and mask share one grid, and the results below are compared with the mask's grid, so
  // geometry lost on the way back would show.
  const Image::Pointer source = MakeImage<float, 3>({2, 2, 2}, image, UnusualGrid);
  const Image::Pointer mask = MakeImage<short, 3>({2, 2, 2}, labels, UnusualGrid);

  // The inner call takes an image and gives a column, the outer one takes that column and gives an
  // image. Labels above 0 stand at indices 1, 2, 4 and 7, so the column is -2.5, 3.75, 5.5, 8.25.
  const Image::Pointer asDouble = CLUtil::Transform<double>(CLUtil::Transform<double>(source, mask), mask);
  ASSERT_TRUE(HasPixelType<double>(asDouble));
  EXPECT_EQ(GridOf(asDouble), GridOf(mask));
  // Voxels outside the mask become 0, and those inside get the column's values, not their labels.
  EXPECT_EQ((Values<double, 3>(asDouble)), (std::vector<double>{0, -2.5, 3.75, 0, 5.5, 0, 0, 8.25}));

  const Image::Pointer asInt = CLUtil::Transform<int>(CLUtil::Transform<int>(source, mask), mask);
  ASSERT_TRUE(HasPixelType<int>(asInt));
  EXPECT_EQ(GridOf(asInt), GridOf(mask));
  // The fractions are already cut off when the int column is made: -2.5 becomes -2 and 8.25
  // becomes 8.
  EXPECT_EQ((Values<int, 3>(asInt)), (std::vector<double>{0, -2, 3, 0, 5, 0, 0, 8}));

  // The label image under itself gives its labels in scan order.
  EXPECT_EQ(ColumnOf(CLUtil::Transform<int>(mask, mask).cast<double>()), (std::vector<double>{2, 2, 1, 9}));
}

TEST(CLUtilTransform, OnlyTheFirstColumnReachesTheImage)
{
  const Image::Pointer mask = MakeImage<unsigned int, 3>({3, 1, 1}, {5, 0, 5});
  Eigen::MatrixXd matrix(2, 2);
  // The comma initialiser fills row by row, so the first column is 0.5, 1.5 and the second holds
  // the 9s that must not appear. Two rows match the two voxels under the mask.
  matrix << 0.5, 9, 1.5, 9;
  EXPECT_EQ((Values<double, 3>(CLUtil::Transform<double>(matrix, mask))), (std::vector<double>{0.5, 0, 1.5}));
}

TEST(CLUtilTransform, AnEmptyMaskGivesNoRowAndAnImageOfZeros)
{
  // No value is above 0; the -3 must not count as a label.
  const Image::Pointer mask = MakeImage<char, 3>({2, 1, 2}, {0, -3, 0, 0});
  const Eigen::MatrixXd column = CLUtil::Transform<double>(MakeImage<double, 3>({2, 1, 2}, {1, 2, 3, 4}), mask);
  EXPECT_EQ(column.rows(), 0);
  EXPECT_EQ(column.cols(), 1);
  EXPECT_EQ((Values<double, 3>(CLUtil::Transform<double>(column, mask))), (std::vector<double>{0, 0, 0, 0}));
  // With no voxel under the mask, even a matrix without a column is accepted, unlike the 3x0
  // matrix in the next test.
  EXPECT_EQ((Values<int, 3>(CLUtil::Transform<int>(Eigen::MatrixXi(0, 0), mask))), (std::vector<double>{0, 0, 0, 0}));
}

TEST(CLUtilTransform, MismatchesFailBeforeAnythingIsMade)
{
  const std::string prefix = "vexo::CLUtil::Transform";
  const Image::Pointer mask = MakeImage<short, 3>({2, 2, 1}, {1, 0, 1, 1});
  // The mask selects three voxels. rows2 and rows4 miss that count by one on either side, while
  // noColumn has the right number of rows and lacks just the column.
  Eigen::MatrixXd rows2 = Eigen::MatrixXd::Ones(2, 1), rows4 = Eigen::MatrixXd::Ones(4, 1), noColumn(3, 0);

  // The sizes agree in x and y and differ in z alone.
  EXPECT_EQ(ErrorOf([&] { CLUtil::Transform<double>(MakeImage<double, 3>({2, 2, 2}), mask); }),
            prefix + CLUtil::MaskSizeMismatchText + "2x2x1, image size 2x2x2");
  EXPECT_EQ(ErrorOf([&] { CLUtil::Transform<double>(rows2, mask); }),
            prefix + CLUtil::SampleCountMismatchText + " (2 rows, 3 voxels under the mask)");
  EXPECT_EQ(ErrorOf([&] { CLUtil::Transform<double>(rows4, mask); }),
            prefix + CLUtil::SampleCountMismatchText + " (4 rows, 3 voxels under the mask)");
  EXPECT_EQ(ErrorOf([&] { CLUtil::Transform<double>(noColumn, mask); }), prefix + CLUtil::NoColumnText);
  EXPECT_EQ(ErrorOf([&] { CLUtil::Transform<int>(MakeImage<int, 3>({2, 2, 1}), Image::Pointer()); }), prefix + CLUtil::NoMaskText);
  EXPECT_EQ(ErrorOf([&] { CLUtil::Transform<int>(Image::Pointer(), mask); }), prefix + CLUtil::NoImageText);
  // Image and mask agree in size, so the dimension is what fails. Only the start of the message is
  // compared.
  EXPECT_TRUE(StartsWith(ErrorOf([&] { CLUtil::Transform<int>(MakeImage<int, 2>({2, 2}), MakeImage<int, 2>({2, 2})); }),
                         "Dimension 2 is not in (3)"));
}
