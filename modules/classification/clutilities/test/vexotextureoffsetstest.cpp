#include "vexotextureoffsets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
  TEST(HalfNeighborhoodOffsets, ListsTheCellsBeforeTheCentreFirstAxisFastest)
  {
    const auto offsets2 = vexo::HalfNeighborhoodOffsets<2>();
    const int expected2[4][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}};
    ASSERT_EQ(offsets2.size(), 4u);
    for (unsigned int i = 0; i < 4; ++i)
    {
      EXPECT_EQ(offsets2[i][0], expected2[i][0]) << i;
      EXPECT_EQ(offsets2[i][1], expected2[i][1]) << i;
    }

    const auto offsets3 = vexo::HalfNeighborhoodOffsets<3>();
    const int expected3[13][3] = {{-1, -1, -1}, {0, -1, -1}, {1, -1, -1}, {-1, 0, -1}, {0, 0, -1},
                                  {1, 0, -1},   {-1, 1, -1}, {0, 1, -1},  {1, 1, -1},  {-1, -1, 0},
                                  {0, -1, 0},   {1, -1, 0},  {-1, 0, 0}};
    ASSERT_EQ(offsets3.size(), 13u);
    for (unsigned int i = 0; i < 13; ++i)
      for (unsigned int d = 0; d < 3; ++d)
        EXPECT_EQ(offsets3[i][d], expected3[i][d]) << i << "," << d;
  }

  template <unsigned int D>
  std::vector<std::vector<long>> AsLists(const std::vector<itk::Offset<D>> &offsets)
  {
    std::vector<std::vector<long>> lists;
    for (const auto &offset : offsets)
      lists.emplace_back(offset.m_InternalArray, offset.m_InternalArray + D);
    return lists;
  }

  TEST(SelectTextureOffsets, ScalesByTheRangeAndDropsByDirection)
  {
    using Lists = std::vector<std::vector<long>>;
    // Range 2, direction 2: only the offsets with first component 0, doubled.
    EXPECT_EQ(AsLists(vexo::SelectTextureOffsets<3>(2.0, 2)), (Lists{{0, -2, -2}, {0, 0, -2}, {0, 2, -2}, {0, -2, 0}}));
    // Range 1.5 truncates 1.5 and -1.5 toward zero; direction 3 drops a moving second component.
    EXPECT_EQ(AsLists(vexo::SelectTextureOffsets<2>(1.5, 3)), (Lists{{-1, 0}}));
    // Range 0.5 makes every offset zero, and no direction drops a zero offset.
    EXPECT_EQ(AsLists(vexo::SelectTextureOffsets<2>(0.5, 2)), (Lists{{0, 0}, {0, 0}, {0, 0}, {0, 0}}));
    // Direction 1: one unscaled offset along the third axis, or the zero offset in 2-D.
    EXPECT_EQ(AsLists(vexo::SelectTextureOffsets<3>(5.0, 1)), (Lists{{0, 0, 1}}));
    EXPECT_EQ(AsLists(vexo::SelectTextureOffsets<2>(5.0, 1)), (Lists{{0, 0}}));
    // Direction 4 has no axis to drop in 2-D, and 5 none in 3-D; negative directions keep all.
    EXPECT_EQ(vexo::SelectTextureOffsets<2>(1.0, 4).size(), 4u);
    EXPECT_EQ(vexo::SelectTextureOffsets<3>(1.0, 5).size(), 13u);
    EXPECT_EQ(vexo::SelectTextureOffsets<3>(1.0, -2).size(), 13u);
    // Direction 4 in 3-D keeps the in-plane offsets (third component 0).
    EXPECT_EQ(AsLists(vexo::SelectTextureOffsets<3>(1.0, 4)), (Lists{{-1, -1, 0}, {0, -1, 0}, {1, -1, 0}, {-1, 0, 0}}));
  }
} // namespace
