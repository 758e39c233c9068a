#include "vexocooccurencematrixholder.h"

#include <gtest/gtest.h>

#include "vexotestparametername.h"

#include "filtertesthelpers.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "vexoexception.h"

namespace
{
  using vexo::CooccurenceMatrixHolder;
  using vexo::test::MakeImage;
  using Mask2 = itk::Image<unsigned short, 2>;

  const double NaN = std::numeric_limits<double>::quiet_NaN();
  const double Inf = std::numeric_limits<double>::infinity();

  struct BinCase
  {
    double minimum, maximum;
    int bins;
    double value;
    int bin;
  };

  TEST(CooccurenceMatrixHolder, BinOfIntensity)
  {
    const BinCase cases[] = {
      // Frame 0..4 in 4 bins of width 1.
      {0, 4, 4, 0.0, 0},
      {0, 4, 4, 0.999, 0},
      {0, 4, 4, 1.0, 1},  // lower edge of bin 1
      {0, 4, 4, 2.5, 2},
      {0, 4, 4, 3.0, 3},
      {0, 4, 4, 4.0, 3},  // the maximum closes the last bin
      {0, 4, 4, -7.0, 0}, // below the frame
      {0, 4, 4, 100.0, 3},
      {0, 4, 4, Inf, 3},
      {0, 4, 4, -Inf, 0},
      {0, 4, 4, NaN, 0},
      // Frame 10..11 in 4 bins of width 0.25: 10.6 is 2.4 widths up.
      {10, 11, 4, 10.6, 2},
      // Minimum equal to maximum: width 0, so 0 / 0 (bin 0), +inf (last bin) or -inf (bin 0).
      {2, 2, 3, 2.0, 0},
      {2, 2, 3, 2.5, 2},
      {2, 2, 3, 1.5, 0},
      // One bin takes everything.
      {0, 4, 1, 3.5, 0},
    };
    for (const BinCase &c : cases)
      EXPECT_EQ(CooccurenceMatrixHolder(c.minimum, c.maximum, c.bins).BinOfIntensity(c.value), c.bin)
        << c.minimum << ".." << c.maximum << " in " << c.bins << ", value " << c.value;
  }

  TEST(CooccurenceMatrixHolder, StartsAtZeroAndRefusesFewerThanOneBin)
  {
    const CooccurenceMatrixHolder holder(1.0, 7.0, 3);
    EXPECT_EQ(holder.bins, 3);
    EXPECT_DOUBLE_EQ(holder.binWidth, 2.0);
    ASSERT_EQ(holder.matrix.rows(), 3);
    ASSERT_EQ(holder.matrix.cols(), 3);
    EXPECT_EQ(holder.matrix.sum(), 0.0);
    EXPECT_EQ(holder.matrix.cwiseAbs().maxCoeff(), 0.0);

    for (int bins : {0, -1})
    {
      try
      {
        CooccurenceMatrixHolder bad(0.0, 1.0, bins);
        FAIL() << "no exception for " << bins << " bins";
      }
      catch (const vexo::Exception &e)
      {
        EXPECT_EQ(std::string(e.what()), vexo::CooccurenceBinsText + std::to_string(bins));
      }
    }
  }

  // ----- the builder

  // A 3x3 image (x fastest), intensities 0..3 in four bins of width 1:
  //   y=0: 0 1 2
  //   y=1: 3 0 1
  //   y=2: 2 3 0
  const std::vector<double> Grid = {0, 1, 2, 3, 0, 1, 2, 3, 0};
  Eigen::MatrixXd Counts(const std::vector<std::vector<double>> &rows)
  {
    Eigen::MatrixXd m(rows.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
      for (std::size_t j = 0; j < rows.size(); ++j)
        m(i, j) = rows[i][j];
    return m;
  }

  struct FillCase
  {
    const char *label;
    std::vector<double> mask;
    itk::Offset<2> offset;
    Eigen::MatrixXd expected;
  };

  class FillCooccurenceMatrix2D : public testing::TestWithParam<FillCase>
  {
  };

  TEST_P(FillCooccurenceMatrix2D, CountsEveryPairInBothOrders)
  {
    const FillCase &c = GetParam();
    auto image = MakeImage<int, 2>({3, 3}, Grid);
    auto mask = MakeImage<unsigned short, 2>({3, 3}, c.mask);
    CooccurenceMatrixHolder holder(0.0, 4.0, 4);
    vexo::FillCooccurenceMatrix<int, 2>(image, mask, c.offset, 1, holder);
    EXPECT_EQ(holder.matrix, c.expected) << c.label << "\n" << holder.matrix;
  }

  INSTANTIATE_TEST_SUITE_P(
    Pairs,
    FillCooccurenceMatrix2D,
    testing::Values(
      // Along (1,0) every row gives 2 pairs: (0,1),(1,2) / (3,0),(0,1) / (2,3),(3,0).
      FillCase{"full mask along x",
               std::vector<double>(9, 1),
               itk::Offset<2>{{1, 0}},
               Counts({{0, 2, 0, 2}, {2, 0, 1, 0}, {0, 1, 0, 1}, {2, 0, 1, 0}})},
      // Opposite direction counts the same pairs.
      FillCase{"full mask along -x",
               std::vector<double>(9, 1),
               itk::Offset<2>{{-1, 0}},
               Counts({{0, 2, 0, 2}, {2, 0, 1, 0}, {0, 1, 0, 1}, {2, 0, 1, 0}})},
      // Along (1,1): (0,0)->(1,1) 0-0, (1,0)->(2,1) 1-1, (0,1)->(1,2) 3-3, (1,1)->(2,2) 0-0: diagonal only.
      FillCase{"full mask along the diagonal",
               std::vector<double>(9, 1),
               itk::Offset<2>{{1, 1}},
               Counts({{4, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 2}})},
      // Any non-zero mask value is inside; only the top row (values 0 1 2) is: pairs 0-1 and 1-2.
      FillCase{"mask values 1, 2 and 65535",
               {1, 2, 65535, 0, 0, 0, 0, 0, 0},
               itk::Offset<2>{{1, 0}},
               Counts({{0, 1, 0, 0}, {1, 0, 1, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}})},
      // The partner of (2,0) would be (3,0), outside the image: no pair, whatever the border holds.
      FillCase{"partner outside the image",
               {0, 0, 1, 0, 0, 0, 0, 0, 0},
               itk::Offset<2>{{1, 0}},
               Counts({{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}})},
      // A pair needs both voxels inside the mask: (0,0) is in, its partner (1,0) is out.
      FillCase{"partner outside the mask",
               {1, 0, 0, 0, 0, 0, 0, 0, 0},
               itk::Offset<2>{{1, 0}},
               Counts({{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}})},
      FillCase{"all-zero mask",
               std::vector<double>(9, 0),
               itk::Offset<2>{{0, 1}},
               Counts({{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}})},
      // The zero offset pairs each voxel with itself: 2 per voxel on its bin's diagonal (bin 0 holds 3 voxels).
      FillCase{"zero offset",
               std::vector<double>(9, 1),
               itk::Offset<2>{{0, 0}},
               Counts({{6, 0, 0, 0}, {0, 4, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 4}})}),
    [](const testing::TestParamInfo<FillCase> &info) { return vexotest::ParameterName(info.param.label); });

  TEST(FillCooccurenceMatrix, SecondCallAddsToTheFirst)
  {
    auto image = MakeImage<int, 2>({3, 3}, Grid);
    auto mask = MakeImage<unsigned short, 2>({3, 3}, std::vector<double>(9, 1));
    CooccurenceMatrixHolder holder(0.0, 4.0, 4);
    vexo::FillCooccurenceMatrix<int, 2>(image, mask, itk::Offset<2>{{0, 0}}, 1, holder);
    vexo::FillCooccurenceMatrix<int, 2>(image, mask, itk::Offset<2>{{0, 0}}, 1, holder);
    EXPECT_EQ(holder.matrix, Counts({{12, 0, 0, 0}, {0, 8, 0, 0}, {0, 0, 8, 0}, {0, 0, 0, 8}}));
  }

  TEST(FillCooccurenceMatrix, NotANumberKeepsThePairOut)
  {
    // Row 0,1,NaN in 3-D (one slice): only the pair (0,1) along x counts; (1,NaN) does not.
    auto image = MakeImage<float, 3>({3, 1, 1}, {0, 1, NaN});
    auto mask = MakeImage<unsigned short, 3>({3, 1, 1}, {1, 1, 1});
    CooccurenceMatrixHolder holder(0.0, 2.0, 2);
    vexo::FillCooccurenceMatrix<float, 3>(image, mask, itk::Offset<3>{{1, 0, 0}}, 1, holder);
    EXPECT_EQ(holder.matrix, Counts({{0, 1}, {1, 0}}));
  }

  TEST(FillCooccurenceMatrix, UnsignedIntIsBinnedByItsUnsignedValue)
  {
    // 3000000000 read as a signed int would be negative and fall into bin 0.
    auto image = MakeImage<unsigned int, 2>({2, 1}, {0, 3000000000.0});
    auto mask = MakeImage<unsigned short, 2>({2, 1}, {1, 1});
    CooccurenceMatrixHolder holder(0.0, 4000000000.0, 4);
    vexo::FillCooccurenceMatrix<unsigned int, 2>(image, mask, itk::Offset<2>{{1, 0}}, 1, holder);
    EXPECT_EQ(holder.matrix(0, 3), 1.0); // 3e9 lies 3 widths of 1e9 up
    EXPECT_EQ(holder.matrix(3, 0), 1.0);
    EXPECT_EQ(holder.matrix.sum(), 2.0);
  }

  TEST(FillCooccurenceMatrix, RefusesMismatchedRegionsAndFarOffsets)
  {
    auto image = MakeImage<int, 2>({3, 3}, Grid);
    auto mask = MakeImage<unsigned short, 2>({3, 3}, std::vector<double>(9, 1));
    auto smallMask = MakeImage<unsigned short, 2>({3, 2}, std::vector<double>(6, 1));
    CooccurenceMatrixHolder holder(0.0, 4.0, 4);
    const auto fill = [&](const Mask2 *m, itk::Offset<2> offset, int distance) {
      vexo::FillCooccurenceMatrix<int, 2>(image, m, offset, distance, holder);
    };
    EXPECT_THROW(fill(smallMask, {{1, 0}}, 1), vexo::Exception);
    // Distance 1 reaches 2 voxels; distance -1 only the centre.
    EXPECT_THROW(fill(mask, {{0, -3}}, 1), vexo::Exception);
    EXPECT_THROW(fill(mask, {{1, 0}}, -1), vexo::Exception);
    EXPECT_THROW(fill(mask, {{0, 0}}, -2), vexo::Exception);
    EXPECT_EQ(holder.matrix.sum(), 0.0);
    // At the reach's limit the call is fine: (0,2) from row 0 pairs 0-2, 1-3, 2-0.
    vexo::FillCooccurenceMatrix<int, 2>(image, mask, itk::Offset<2>{{0, 2}}, 1, holder);
    EXPECT_EQ(holder.matrix, Counts({{0, 0, 2, 0}, {0, 0, 0, 1}, {2, 0, 0, 0}, {0, 1, 0, 0}}));
  }
} // namespace
